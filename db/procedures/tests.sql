-- The tests: the list of every test with the number of questions it holds, and deleting one
-- (its questions, answers and pictures go with it by the schema's cascades).

-- Every test by name: its row and question_count.
DROP PROCEDURE IF EXISTS test_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE test_rows(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  select t.*, (select Count(*) from ravn.test_quests where id_test=t.id) as question_count
    from ravn.tests t order by t.test_name;
END //
DELIMITER ;

-- Every test for a listing, by name: id, name, discipline (name), discipline_id, questions.
DROP PROCEDURE IF EXISTS test_table;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE test_table(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  SELECT t.id, t.test_name as name, d.dname as discipline, t.id_discipline as discipline_id,
         (select count(*) from ravn.test_quests q where q.id_test = t.id) as questions
    FROM ravn.tests t left join ravn.disciplines d on d.id = t.id_discipline ORDER BY t.test_name, t.id;
END //
DELIMITER ;

-- Whether the test exists: one row when it does.
DROP PROCEDURE IF EXISTS test_exists;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE test_exists(IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  select id from ravn.tests where id=test_id;
END //
DELIMITER ;

-- Deletes a test unless students' attempts of it are logged: they keep their log rows and
-- stored answers, which name the test and its questions and answers, and an attempt's sheet
-- (for an appeal) must still be made; cleared attempts (number 0) count too. One row:
-- attempts, the attempts logged (0: the test was deleted).
DROP PROCEDURE IF EXISTS delete_test;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE delete_test(IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE logged INT DEFAULT 0;
  CALL session_account(session_key, 'TEACHING', acting_id, acting_role);
  select count(*) into logged from ravn.log_test_passing where id_test=test_id lock in share mode;
  IF logged = 0 THEN
    DELETE FROM ravn.tests WHERE id=test_id;
  END IF;
  SELECT logged AS attempts;
END //
DELIMITER ;
