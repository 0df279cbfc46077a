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

-- A test as staff see it: with account_id and try_num 0 the whole test (the staff pages), else
-- the question set of that student's attempt (the attempt sheet, a result file's check), each
-- with the key. test_questions: the test's row (head 1: id, the name as qtext, test_note,
-- qcount, test_time), then the questions in the server's order (head 0: id, qtext).
-- test_details: their answers (kind 0: id, owner = the question, atext, is_true) and the
-- pictures of the questions (kind 1) and of the answers (kind 2: id, owner, img, letter).
DROP PROCEDURE IF EXISTS test_questions;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE test_questions(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT, IN account_id INT, IN attempt_try INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE whole INT DEFAULT (account_id < 1 OR attempt_try < 1);
  CALL session_account(session_key, IF(whole, 'TEACHING', 'ADM,MET,VESKDIR'), acting_id, acting_role);
  SELECT 1 as head, t.id, t.test_name as qtext, t.test_note, t.qcount, t.test_time FROM ravn.tests t WHERE t.id=test_id
  UNION ALL
  SELECT 0, id, qtext, NULL, NULL, NULL FROM ravn.test_quests WHERE id_test=test_id AND whole
  UNION ALL
  SELECT 0, tq.id, tq.qtext, NULL, NULL, NULL FROM ravn.test_quests_to tqt
    left join ravn.test_quests tq on tqt.id_test_quests=tq.id
   WHERE NOT whole AND tq.id_test=test_id and tqt.id_account=account_id and tqt.try_num=attempt_try;
END //
DELIMITER ;

DROP PROCEDURE IF EXISTS test_details;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE test_details(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT, IN account_id INT, IN attempt_try INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE whole INT DEFAULT (account_id < 1 OR attempt_try < 1);
  CALL session_account(session_key, IF(whole, 'TEACHING', 'ADM,MET,VESKDIR'), acting_id, acting_role);
  SELECT 0 as kind, a.id, a.id_quest as owner, a.atext, a.is_true, NULL as img, NULL as letter
    FROM ravn.tq_answers a JOIN ravn.test_quests q ON q.id = a.id_quest
   WHERE q.id_test = test_id
     AND (whole OR q.id IN (SELECT tqt.id_test_quests FROM ravn.test_quests_to tqt
                             WHERE tqt.id_account = account_id AND tqt.try_num = attempt_try))
  UNION ALL
  SELECT 1, qi.id, qi.id_quest, NULL, NULL, qi.img, qi.letter
    FROM ravn.test_quests_img qi JOIN ravn.test_quests q ON q.id = qi.id_quest
   WHERE q.id_test = test_id
     AND (whole OR q.id IN (SELECT tqt.id_test_quests FROM ravn.test_quests_to tqt
                             WHERE tqt.id_account = account_id AND tqt.try_num = attempt_try))
  UNION ALL
  SELECT 2, ai.id, ai.id_answer, NULL, NULL, ai.img, ai.letter
    FROM ravn.tq_answers_img ai JOIN ravn.tq_answers a ON ai.id_answer = a.id JOIN ravn.test_quests q ON q.id = a.id_quest
   WHERE q.id_test = test_id
     AND (whole OR q.id IN (SELECT tqt.id_test_quests FROM ravn.test_quests_to tqt
                             WHERE tqt.id_account = account_id AND tqt.try_num = attempt_try));
END //
DELIMITER ;
