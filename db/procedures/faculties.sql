-- Faculties, specialities and groups.

-- Every faculty and speciality with its parent's name (pname): the faculties page.
DROP PROCEDURE IF EXISTS faculty_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE faculty_rows(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  SELECT f1.*, f2.fname as pname FROM ravn.faculties f1 left join ravn.faculties f2 on f1.id_parent=f2.id;
END //
DELIMITER ;

-- The specialities (faculties that have a parent), by parent, then by name.
DROP PROCEDURE IF EXISTS speciality_list;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE speciality_list(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  SELECT id, fname FROM ravn.faculties where id_parent is not null order by id_parent, fname;
END //
DELIMITER ;

-- Every group by name.
DROP PROCEDURE IF EXISTS group_list;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE group_list(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  SELECT id, gname FROM ravn.groups order by gname;
END //
DELIMITER ;

-- Every group for a listing: id, name, speciality, students (how many).
DROP PROCEDURE IF EXISTS group_table;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE group_table(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  SELECT g.id, g.gname as name, f.fname as speciality,
         (select count(*) from ravn.group_struct gs where gs.id_group = g.id) as students
    FROM ravn.groups g left join ravn.faculties f on f.id = g.id_faculty
   order by g.gname, g.id;
END //
DELIMITER ;

-- A group of a speciality created on a date given as text "dd.mm.yyyy".
DROP PROCEDURE IF EXISTS create_group;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE create_group(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN group_name TEXT CHARACTER SET utf8mb4, IN faculty_id INT, IN created_text TEXT CHARACTER SET utf8mb4)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  INSERT INTO ravn.groups(gname, id_faculty, cdate) values(group_name, faculty_id, STR_TO_DATE(created_text,'%d.%m.%Y'));
END //
DELIMITER ;

-- Whether the group exists: one row when it does.
DROP PROCEDURE IF EXISTS group_exists;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE group_exists(IN session_key VARCHAR(64) CHARACTER SET ascii, IN group_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  select id from ravn.`groups` where id=group_id;
END //
DELIMITER ;

-- The faculties (those without a parent), by name: id, fname.
DROP PROCEDURE IF EXISTS faculty_list;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE faculty_list(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  SELECT id, fname FROM ravn.faculties WHERE id_parent IS NULL ORDER BY fname;
END //
DELIMITER ;

-- Stores a faculty (parent_id 0) or a speciality of the faculty parent_id under new_name, as a
-- new row (row_id 0) or renaming row row_id (its parent stays). Refused, with the reason, for a
-- name that is empty, longer than 255 characters or that another row of the same parent has
-- (letter case aside), and for a parent that is no faculty. One row: id, the row's.
DROP PROCEDURE IF EXISTS save_faculty;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE save_faculty(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN row_id INT, IN new_name TEXT CHARACTER SET utf8mb4, IN parent_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE parent INT DEFAULT NULL;
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  IF new_name IS NULL OR TRIM(new_name) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Введите название.';
  END IF;
  IF CHAR_LENGTH(new_name) > 255 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Название: не длиннее 255 знаков.';
  END IF;
  IF row_id = 0 THEN
    IF parent_id <> 0 AND NOT EXISTS (select 1 from ravn.faculties where id = parent_id and id_parent is null) THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Факультет не найден: выберите его из списка.';
    END IF;
    SET parent = NULLIF(parent_id, 0);
  ELSE
    IF NOT EXISTS (select 1 from ravn.faculties where id = row_id) THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Запись не найдена: её удалили. Обновите список.';
    END IF;
    SELECT id_parent INTO parent FROM ravn.faculties WHERE id = row_id;
  END IF;
  IF EXISTS (select 1 from ravn.faculties where id <> row_id and LOWER(TRIM(fname)) = LOWER(TRIM(new_name))
              and (id_parent = parent or (id_parent is null and parent is null))) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Такое название уже есть.';
  END IF;
  IF row_id = 0 THEN
    INSERT INTO ravn.faculties(fname, id_parent) VALUES (TRIM(new_name), parent);
    SELECT LAST_INSERT_ID() AS id;
  ELSE
    UPDATE ravn.faculties SET fname = TRIM(new_name) WHERE id = row_id;
    SELECT row_id AS id;
  END IF;
END //
DELIMITER ;
