-- The plan: the disciplines of a speciality by session (discipline_to, a "plan row"), the files
-- and tests attached to a plan row, and the disciplines themselves.

-- The plan of a speciality, by session and discipline.
DROP PROCEDURE IF EXISTS plan_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE plan_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN faculty_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  SELECT dt.id, dt.id_faculty, dt.id_discipline, f.fname, d.dname, dt.`session`, mt.mname as mname,
         dt.project as project, dt.id_mark_type
    FROM ravn.discipline_to dt left join ravn.faculties f on dt.id_faculty = f.id
    left join ravn.disciplines d on dt.id_discipline = d.id left join ravn.mark_types mt on dt.id_mark_type = mt.id
   WHERE dt.id_faculty=faculty_id ORDER BY f.fname, dt.`session`, d.dname;
END //
DELIMITER ;

-- The files attached to a plan row (attach_size in KB). A student sees those of the plan of
-- the speciality of the student's own group only.
DROP PROCEDURE IF EXISTS attachment_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attachment_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN plan_row_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STU,TEACHING', acting_id, acting_role);
  SELECT id, attach_name, attach_fname, Round(attach_size/1024, 2) as attach_size, attach_date
    FROM ravn.discipline_attach
   WHERE id_discipline_to=plan_row_id
     AND (acting_role <> 'STU' OR id_discipline_to IN (
            SELECT dt.id FROM ravn.discipline_to dt join ravn.groups g on g.id_faculty = dt.id_faculty
              join ravn.group_struct gs on gs.id_group = g.id WHERE gs.id_account = acting_id));
END //
DELIMITER ;

-- The tests attached to a plan row, with question_count (the questions the test holds).
DROP PROCEDURE IF EXISTS plan_test_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE plan_test_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN plan_row_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  SELECT tt.`id`,tt.`id_discipline_to`,tt.`id_test`,t.`test_name`,t.`test_note`,t.`qcount`,
         t.`test_time`,t.`try_count`, (select Count(*) from ravn.test_quests where id_test=t.id) as question_count
    FROM `ravn`.`test_to` tt left join `ravn`.`tests` t on tt.id_test = t.id
   WHERE tt.`id_discipline_to`=plan_row_id;
END //
DELIMITER ;

-- The tests of a plan row as the student sees them, each with status: "оценка уже получена"
-- when the discipline's mark is there (a mark emptied by the staff, NULL, is none), "попытки
-- исчерпаны" when the attempts used (the largest attempt number logged, as the next attempt's
-- number counts from it) reach max_tries, else "попытка N из max_tries". The student is the
-- session's own account, whatever account_id says. results: each finished attempt's number, score and
-- mark, "№1 — 45 из 100, оценка 2; №2 — 80 из 100, оценка 4" (NULL before the first).
DROP PROCEDURE IF EXISTS student_test_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE student_test_rows(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT, IN plan_row_id INT, IN max_tries INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STU', acting_id, acting_role);
  SELECT tt.`id`,tt.`id_discipline_to`,tt.`id_test`,t.`test_name`,t.`qcount`,t.`test_time`,
         CASE WHEN exists(select 1 from ravn.marks m where m.id_account=acting_id and
                          m.id_discipline_to=tt.id_discipline_to and m.mark is not null) THEN 'оценка уже получена'
              WHEN (select coalesce(max(l.try_num), 0) from ravn.log_test_passing l
                     where l.id_test=tt.id_test and l.id_account=acting_id) >= max_tries THEN 'попытки исчерпаны'
              ELSE concat('попытка ', (select coalesce(max(l.try_num), 0) from ravn.log_test_passing l
                                        where l.id_test=tt.id_test and l.id_account=acting_id) + 1,
                          ' из ', max_tries) END as status,
         (select group_concat(concat('№', l.try_num, ' — ', r.score, ' из 100, оценка ', r.mark)
                              order by l.try_num separator '; ')
            from ravn.log_test_passing l join ravn.attempt_results r on r.id_log = l.id
           where l.id_test=tt.id_test and l.id_account=acting_id and l.try_num > 0) as results
    FROM `ravn`.`test_to` tt left join `ravn`.`tests` t on tt.id_test = t.id
   WHERE tt.`id_discipline_to`=plan_row_id;
END //
DELIMITER ;

-- Every discipline by name.
DROP PROCEDURE IF EXISTS discipline_list;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE discipline_list(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  select id, dname from ravn.disciplines order by dname;
END //
DELIMITER ;

-- Every discipline for a listing, by name: id, name, tests (how many are made for it).
DROP PROCEDURE IF EXISTS discipline_table;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE discipline_table(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  SELECT d.id, d.dname as name, (select count(*) from ravn.tests t where t.id_discipline = d.id) as tests
    FROM ravn.disciplines d ORDER BY d.dname, d.id;
END //
DELIMITER ;

-- Whether the discipline exists: one row when it does.
DROP PROCEDURE IF EXISTS discipline_exists;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE discipline_exists(IN session_key VARCHAR(64) CHARACTER SET ascii, IN discipline_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  select id from ravn.disciplines where id=discipline_id;
END //
DELIMITER ;

-- The tests made for a discipline: id, test_name.
DROP PROCEDURE IF EXISTS discipline_tests;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE discipline_tests(IN session_key VARCHAR(64) CHARACTER SET ascii, IN discipline_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  select id, test_name from ravn.tests where id_discipline=discipline_id;
END //
DELIMITER ;

-- A file attached to a plan row, dated today (attach_size in bytes).
DROP PROCEDURE IF EXISTS add_attachment;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE add_attachment(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN plan_row_id INT, IN file_name TEXT CHARACTER SET utf8mb4, IN file_size BIGINT, IN body LONGBLOB)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  -- An empty file gives a student nothing to read, and a second copy of one a list of doubles.
  IF body IS NULL OR LENGTH(body) = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Файл пуст: прикреплять нечего. Файл не добавлен.';
  END IF;
  IF EXISTS (select 1 from ravn.discipline_attach where id_discipline_to = plan_row_id
              and attach_fname = file_name) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Файл с таким именем уже прикреплён к дисциплине. Файл не добавлен.';
  END IF;
  INSERT INTO `ravn`.`discipline_attach`(`id_discipline_to`,`attach_name`,`attach_fname`,`attach_size`,
                                         `attach_body`,`attach_date`)
    VALUES(plan_row_id, '', file_name, file_size, body, curdate());
END //
DELIMITER ;

-- An attached file's bytes (attach_body): no row when there is none. A student gets the files of
-- the plan of the speciality of the student's own group only.
DROP PROCEDURE IF EXISTS attachment_body;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attachment_body(IN session_key VARCHAR(64) CHARACTER SET ascii, IN attachment_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STU,TEACHING', acting_id, acting_role);
  select attach_body from ravn.discipline_attach
   where id=attachment_id
     AND (acting_role <> 'STU' OR id_discipline_to IN (
            SELECT dt.id FROM ravn.discipline_to dt join ravn.groups g on g.id_faculty = dt.id_faculty
              join ravn.group_struct gs on gs.id_group = g.id WHERE gs.id_account = acting_id));
END //
DELIMITER ;

-- Removes an attached file.
DROP PROCEDURE IF EXISTS delete_attachment;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE delete_attachment(IN session_key VARCHAR(64) CHARACTER SET ascii, IN attachment_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  DELETE FROM `ravn`.`discipline_attach` WHERE id=attachment_id;
END //
DELIMITER ;

-- Whether the plan row has the test attached: one row when it has.
DROP PROCEDURE IF EXISTS test_attached;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE test_attached(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN plan_row_id INT, IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  SELECT id FROM ravn.test_to WHERE id_discipline_to=plan_row_id AND id_test=test_id;
END //
DELIMITER ;

-- Attaches a test to a plan row unless the row has it: one statement, so a second attach sent
-- at the same time adds nothing either. One row: added, the rows added (0 or 1).
DROP PROCEDURE IF EXISTS attach_test;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attach_test(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN plan_row_id INT, IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  INSERT INTO ravn.test_to(id_discipline_to, id_test) SELECT plan_row_id, test_id FROM DUAL
   WHERE NOT EXISTS (SELECT id FROM ravn.test_to WHERE id_discipline_to=plan_row_id AND id_test=test_id);
  SELECT ROW_COUNT() AS added;
END //
DELIMITER ;

-- Detaches a test from a plan row (the test_to row).
DROP PROCEDURE IF EXISTS detach_test;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE detach_test(IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  DELETE FROM `ravn`.`test_to` WHERE id=test_to_id;
END //
DELIMITER ;

-- The kinds of assessment (id, mname), by id.
DROP PROCEDURE IF EXISTS mark_type_list;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE mark_type_list(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  SELECT id, mname FROM ravn.mark_types ORDER BY id;
END //
DELIMITER ;

-- Stores a plan row (row_id 0: a new one, with no group number): the speciality, the session
-- (1 to 20), the discipline, the kind of assessment and the course work mark ("+" or empty, at
-- most 32 characters). Refused, with the reason, when one of them does not exist or is out of
-- its limit. One row: id, the row's.
DROP PROCEDURE IF EXISTS save_plan_row;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE save_plan_row(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN row_id INT, IN faculty_id INT, IN session_number INT, IN discipline_id INT, IN mark_type_id INT,
    IN project_text TEXT CHARACTER SET utf8mb4)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  IF NOT EXISTS (select 1 from ravn.faculties where id = faculty_id and id_parent is not null) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Специальность не найдена: выберите её из списка.';
  END IF;
  IF NOT EXISTS (select 1 from ravn.disciplines where id = discipline_id) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Дисциплина не найдена: выберите её из списка.';
  END IF;
  IF NOT EXISTS (select 1 from ravn.mark_types where id = mark_type_id) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Вид оценки не найден: выберите его из списка.';
  END IF;
  IF session_number IS NULL OR session_number < 1 OR session_number > 20 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Номер сессии: от 1 до 20.';
  END IF;
  IF CHAR_LENGTH(IFNULL(project_text, '')) > 32 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Курсовая работа: не длиннее 32 знаков.';
  END IF;
  IF row_id = 0 THEN
    INSERT INTO ravn.discipline_to(id_faculty, `session`, gr_num, id_discipline, project, id_mark_type)
      VALUES (faculty_id, session_number, NULL, discipline_id, NULLIF(project_text, ''), mark_type_id);
    SELECT LAST_INSERT_ID() AS id;
  ELSE
    IF NOT EXISTS (select 1 from ravn.discipline_to where id = row_id) THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Строка плана не найдена: её удалили. Обновите список.';
    END IF;
    UPDATE ravn.discipline_to SET id_faculty = faculty_id, `session` = session_number, id_discipline = discipline_id,
           id_mark_type = mark_type_id, project = NULLIF(project_text, '')
     WHERE id = row_id;
    SELECT row_id AS id;
  END IF;
END //
DELIMITER ;

-- Removes a plan row with its files, its tests and its emptied marks; refused, saying how many,
-- while students have marks or attempts of its tests there (they would lose their record).
DROP PROCEDURE IF EXISTS delete_plan_row;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE delete_plan_row(IN session_key VARCHAR(64) CHARACTER SET ascii, IN row_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE marked INT DEFAULT 0;
  DECLARE attempted INT DEFAULT 0;
  DECLARE message VARCHAR(300) CHARACTER SET utf8mb4;
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  SELECT count(*) INTO marked FROM ravn.marks WHERE id_discipline_to = row_id AND mark IS NOT NULL FOR UPDATE;
  -- Attempts started on the server know their plan row; older ones only by their stored answers.
  SELECT count(*) INTO attempted FROM ravn.attempt_starts s JOIN ravn.test_to t ON t.id = s.id_test_to
   WHERE t.id_discipline_to = row_id;
  IF attempted = 0 THEN
    SELECT count(DISTINCT f.id_account, f.try_num, f.id_test_to) INTO attempted FROM ravn.test_answers_from f
      JOIN ravn.test_to t ON t.id = f.id_test_to WHERE t.id_discipline_to = row_id;
  END IF;
  IF marked > 0 OR attempted > 0 THEN
    SET message = CONCAT('Строка плана не удалена: по ней есть оценки студентов (', marked, ') и попытки тестов (',
                         attempted, '). Исправьте строку вместо удаления.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = message;
  END IF;
  DELETE FROM ravn.marks WHERE id_discipline_to = row_id;
  DELETE FROM ravn.discipline_attach WHERE id_discipline_to = row_id;
  DELETE FROM ravn.test_to WHERE id_discipline_to = row_id;
  DELETE FROM ravn.discipline_to WHERE id = row_id;
END //
DELIMITER ;
