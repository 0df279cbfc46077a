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
