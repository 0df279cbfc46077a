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

-- Correcting a test by hand (administrators and methodists): its settings, a question's and an
-- answer's text, which answers are right, and answers and questions added or removed. A
-- question is used once an attempt's set drew it; an answer is used when its question is or a
-- student chose it. What was used keeps its row and id, because the stored attempts and their
-- sheets name it: its text may be corrected (changed_at says when, for the attempt sheet), it
-- is never removed, and its question takes no new answer.

-- The test's settings for the editor: id, test_name, test_note, qcount, test_time, try_count,
-- question_count (questions the test holds) and attempts (logged attempts of it).
DROP PROCEDURE IF EXISTS test_settings;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE test_settings(IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  SELECT t.id, t.test_name, t.test_note, t.qcount, t.test_time, t.try_count,
         (select count(*) from ravn.test_quests q where q.id_test = t.id) as question_count,
         (select count(*) from ravn.log_test_passing l where l.id_test = t.id) as attempts
    FROM ravn.tests t WHERE t.id = test_id;
END //
DELIMITER ;

-- Stores the test's name, description, questions per set, minutes and attempts. Refused with
-- the limit named when a value is out of it (the editor checks the same before it writes).
DROP PROCEDURE IF EXISTS save_test_settings;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE save_test_settings(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT, IN new_name TEXT CHARACTER SET utf8mb4, IN new_note TEXT CHARACTER SET utf8mb4, IN new_qcount INT,
    IN new_time INT, IN new_tries INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  IF new_name IS NULL OR TRIM(new_name) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Название теста не может быть пустым.';
  END IF;
  IF CHAR_LENGTH(new_name) > 255 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Название теста длиннее 255 знаков.';
  END IF;
  IF new_qcount IS NULL OR new_qcount < 1 OR new_qcount > 1000 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Вопросов в варианте: от 1 до 1000.';
  END IF;
  IF new_time IS NULL OR new_time < 1 OR new_time > 1440 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Длительность теста: от 1 до 1440 минут.';
  END IF;
  IF new_tries IS NULL OR new_tries < 1 OR new_tries > 100 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Число попыток: от 1 до 100.';
  END IF;
  UPDATE ravn.tests SET test_name = new_name, test_note = new_note, qcount = new_qcount, test_time = new_time,
         try_count = new_tries
   WHERE id = test_id;
END //
DELIMITER ;

-- The questions of a test for the editor, in id order: id, qtext, gr_num, answers, right (how
-- many answers are right), pictures and used (the attempts' sets that drew it).
DROP PROCEDURE IF EXISTS test_question_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE test_question_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  SELECT q.id, q.qtext, REPLACE(q.qtext, CHAR(1 USING utf8mb4), '[рис.]') as shown, q.gr_num,
         (select count(*) from ravn.tq_answers a where a.id_quest = q.id) as answers,
         (select count(*) from ravn.tq_answers a where a.id_quest = q.id and a.is_true = 1) as `right`,
         (select count(*) from ravn.test_quests_img i where i.id_quest = q.id) as pictures,
         (select count(*) from ravn.test_quests_to s where s.id_test_quests = q.id) as used
    FROM ravn.test_quests q WHERE q.id_test = test_id ORDER BY q.id;
END //
DELIMITER ;

-- The answers of a question for the editor, in id order: id, atext, is_true, pictures and used
-- (1 when its question was drawn or a student chose it).
DROP PROCEDURE IF EXISTS test_answer_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE test_answer_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN question_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  SELECT a.id, a.atext, REPLACE(a.atext, CHAR(1 USING utf8mb4), '[рис.]') as shown, a.is_true,
         (select count(*) from ravn.tq_answers_img i where i.id_answer = a.id) as pictures,
         (EXISTS (select 1 from ravn.test_quests_to s where s.id_test_quests = a.id_quest)
          OR EXISTS (select 1 from ravn.test_answers_from f where f.id_answer = a.id)
          OR EXISTS (select 1 from ravn.attempt_ticks k where k.id_answer = a.id)) as used
    FROM ravn.tq_answers a WHERE a.id_quest = question_id ORDER BY a.id;
END //
DELIMITER ;

-- Stores a question's text. The text keeps one placeholder character (code 1) per picture of the
-- question, and the pictures move to the placeholders in their order; refused otherwise, and
-- when the text is empty or longer than the column holds. changed_at is set when the text
-- changes.
DROP PROCEDURE IF EXISTS save_question_text;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE save_question_text(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN question_id INT, IN new_text TEXT CHARACTER SET utf8mb4)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE pictures INT DEFAULT 0;
  DECLARE done INT DEFAULT 0;
  DECLARE picture_id INT;
  DECLARE at_char INT DEFAULT 0;
  DECLARE placed CURSOR FOR SELECT id FROM ravn.test_quests_img WHERE id_quest = question_id ORDER BY letter, id;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  SELECT count(*) INTO pictures FROM ravn.test_quests_img WHERE id_quest = question_id;
  CALL internal_check_item_text(new_text, pictures, 'Текст вопроса');
  UPDATE ravn.test_quests SET changed_at = IF(qtext <> new_text, NOW(), changed_at), qtext = new_text
   WHERE id = question_id;
  OPEN placed;
  places: LOOP
    FETCH placed INTO picture_id;
    IF done THEN LEAVE places; END IF;
    SET at_char = LOCATE(CHAR(1 USING utf8mb4), new_text, at_char + 1);
    UPDATE ravn.test_quests_img SET letter = at_char WHERE id = picture_id;
  END LOOP;
  CLOSE placed;
END //
DELIMITER ;

-- Stores an answer's text and whether it is right, with its pictures as save_question_text
-- places them. One row: key_changed, 1 when the answer's key changed (the regrade names it).
DROP PROCEDURE IF EXISTS save_answer;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE save_answer(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN answer_id INT, IN new_text TEXT CHARACTER SET utf8mb4, IN new_right INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE pictures INT DEFAULT 0;
  DECLARE old_right INT DEFAULT NULL;
  DECLARE done INT DEFAULT 0;
  DECLARE picture_id INT;
  DECLARE at_char INT DEFAULT 0;
  DECLARE placed CURSOR FOR SELECT id FROM ravn.tq_answers_img WHERE id_answer = answer_id ORDER BY letter, id;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  SELECT is_true INTO old_right FROM ravn.tq_answers WHERE id = answer_id FOR UPDATE;
  IF old_right IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Ответ не найден: его удалили. Обновите список.';
  END IF;
  SET done = 0;
  SELECT count(*) INTO pictures FROM ravn.tq_answers_img WHERE id_answer = answer_id;
  CALL internal_check_item_text(new_text, pictures, 'Текст ответа');
  UPDATE ravn.tq_answers SET changed_at = IF(atext <> new_text, NOW(), changed_at), atext = new_text,
         is_true = IF(new_right <> 0, 1, 0)
   WHERE id = answer_id;
  OPEN placed;
  places: LOOP
    FETCH placed INTO picture_id;
    IF done THEN LEAVE places; END IF;
    SET at_char = LOCATE(CHAR(1 USING utf8mb4), new_text, at_char + 1);
    UPDATE ravn.tq_answers_img SET letter = at_char WHERE id = picture_id;
  END LOOP;
  CLOSE placed;
  SELECT IF(old_right <> IF(new_right <> 0, 1, 0), 1, 0) AS key_changed;
END //
DELIMITER ;

-- A new answer of a question no attempt drew. One row: id, the new answer's.
DROP PROCEDURE IF EXISTS add_answer;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE add_answer(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN question_id INT, IN new_text TEXT CHARACTER SET utf8mb4, IN new_right INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  IF NOT EXISTS (select 1 from ravn.test_quests where id = question_id) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Вопрос не найден: его удалили. Обновите список.';
  END IF;
  IF EXISTS (select 1 from ravn.test_quests_to where id_test_quests = question_id) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Ответ не добавлен: вопрос уже попадал в попытки студентов, и их листы должны остаться как были.';
  END IF;
  CALL internal_check_item_text(new_text, 0, 'Текст ответа');
  INSERT INTO ravn.tq_answers(id_quest, atext, is_true) VALUES (question_id, new_text, IF(new_right <> 0, 1, 0));
  SELECT LAST_INSERT_ID() AS id;
END //
DELIMITER ;

-- A new question of the test in group gr_num (0 to 1000; one question per group goes into a
-- set), without answers yet. One row: id, the new question's.
DROP PROCEDURE IF EXISTS add_question;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE add_question(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT, IN new_text TEXT CHARACTER SET utf8mb4, IN group_number INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  IF NOT EXISTS (select 1 from ravn.tests where id = test_id) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Тест не найден: его удалили. Обновите список.';
  END IF;
  IF group_number IS NULL OR group_number < 0 OR group_number > 1000 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Номер группы вопроса: от 0 до 1000.';
  END IF;
  CALL internal_check_item_text(new_text, 0, 'Текст вопроса');
  INSERT INTO ravn.test_quests(id_test, qtext, gr_num) VALUES (test_id, new_text, group_number);
  SELECT LAST_INSERT_ID() AS id;
END //
DELIMITER ;

-- Whether a question (item_kind 0) or an answer (1) was used by attempts, as the editor counts
-- it: a question drawn into a set; an answer of such a question or chosen by a student.
-- Internal: the client's account may not call it.
DROP PROCEDURE IF EXISTS internal_item_used;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE internal_item_used(IN item_kind INT, IN item_id INT, OUT used INT)
  READS SQL DATA
BEGIN
  IF item_kind = 0 THEN
    SET used = EXISTS (select 1 from ravn.test_quests_to where id_test_quests = item_id);
  ELSE
    SET used = EXISTS (select 1 from ravn.tq_answers a join ravn.test_quests_to s on s.id_test_quests = a.id_quest
                        where a.id = item_id)
            OR EXISTS (select 1 from ravn.test_answers_from where id_answer = item_id)
            OR EXISTS (select 1 from ravn.attempt_ticks where id_answer = item_id);
  END IF;
END //
DELIMITER ;

-- Adds a picture at the end of the text of a question (item_kind 0) or an answer (1) no attempt
-- used: a placeholder character goes to the end of the text and the picture stands there.
-- Refused, with the reason, for an item attempts used and for no picture.
DROP PROCEDURE IF EXISTS add_item_picture;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE add_item_picture(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN item_kind INT, IN item_id INT, IN picture LONGBLOB)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE used INT DEFAULT 0;
  DECLARE placed INT DEFAULT 0;
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  IF picture IS NULL OR LENGTH(picture) = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Рисунок пуст: добавлять нечего.';
  END IF;
  CALL internal_item_used(item_kind, item_id, used);
  IF used THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Рисунок не добавлен: вопрос или ответ уже был в попытках студентов, и их листы должны остаться как были.';
  END IF;
  IF item_kind = 0 THEN
    UPDATE ravn.test_quests SET qtext = CONCAT(qtext, CHAR(1 USING utf8mb4)) WHERE id = item_id;
    SELECT CHAR_LENGTH(qtext) INTO placed FROM ravn.test_quests WHERE id = item_id;
    INSERT INTO ravn.test_quests_img(id_quest, img, letter) VALUES (item_id, picture, placed);
  ELSE
    UPDATE ravn.tq_answers SET atext = CONCAT(atext, CHAR(1 USING utf8mb4)) WHERE id = item_id;
    SELECT CHAR_LENGTH(atext) INTO placed FROM ravn.tq_answers WHERE id = item_id;
    INSERT INTO ravn.tq_answers_img(id_answer, img, letter) VALUES (item_id, picture, placed);
  END IF;
  IF placed = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Вопрос или ответ не найден: его удалили. Обновите список.';
  END IF;
END //
DELIMITER ;

-- Removes every picture of a question (item_kind 0) or an answer (1) no attempt used, with their
-- placeholders. Refused, with the reason, for an item attempts used and when no text would be left.
DROP PROCEDURE IF EXISTS remove_item_pictures;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE remove_item_pictures(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN item_kind INT, IN item_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE used INT DEFAULT 0;
  DECLARE left_text TEXT CHARACTER SET utf8mb4 DEFAULT NULL;
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  CALL internal_item_used(item_kind, item_id, used);
  IF used THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Рисунки не убраны: вопрос или ответ уже был в попытках студентов, и их листы должны остаться как были.';
  END IF;
  IF item_kind = 0 THEN
    SELECT REPLACE(qtext, CHAR(1 USING utf8mb4), '') INTO left_text FROM ravn.test_quests WHERE id = item_id;
  ELSE
    SELECT REPLACE(atext, CHAR(1 USING utf8mb4), '') INTO left_text FROM ravn.tq_answers WHERE id = item_id;
  END IF;
  IF TRIM(IFNULL(left_text, '')) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Рисунки не убраны: без них не останется текста. Сначала введите текст.';
  END IF;
  IF item_kind = 0 THEN
    DELETE FROM ravn.test_quests_img WHERE id_quest = item_id;
    UPDATE ravn.test_quests SET qtext = left_text WHERE id = item_id;
  ELSE
    DELETE FROM ravn.tq_answers_img WHERE id_answer = item_id;
    UPDATE ravn.tq_answers SET atext = left_text WHERE id = item_id;
  END IF;
END //
DELIMITER ;

-- Removes an answer no attempt used (with its pictures); refused, with the reason, otherwise.
DROP PROCEDURE IF EXISTS delete_answer;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE delete_answer(IN session_key VARCHAR(64) CHARACTER SET ascii, IN answer_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  IF EXISTS (select 1 from ravn.tq_answers a join ravn.test_quests_to s on s.id_test_quests = a.id_quest where a.id = answer_id)
     OR EXISTS (select 1 from ravn.test_answers_from where id_answer = answer_id)
     OR EXISTS (select 1 from ravn.attempt_ticks where id_answer = answer_id) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Ответ не удалён: он уже был в попытках студентов. Исправьте его текст или ключ.';
  END IF;
  DELETE FROM ravn.tq_answers WHERE id = answer_id;
END //
DELIMITER ;

-- Removes a question no attempt drew (with its answers and pictures); refused, with the
-- reason, otherwise.
DROP PROCEDURE IF EXISTS delete_question;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE delete_question(IN session_key VARCHAR(64) CHARACTER SET ascii, IN question_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  IF EXISTS (select 1 from ravn.test_quests_to where id_test_quests = question_id) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Вопрос не удалён: он уже был в попытках студентов. Исправьте его текст или ключ.';
  END IF;
  DELETE FROM ravn.test_quests WHERE id = question_id;
END //
DELIMITER ;

-- Refuses a question's or an answer's text (`what` names it in the message) that is empty, too
-- long for its column (65,535 bytes), or whose placeholder characters (code 1) are not one per
-- picture. Internal: the client's account may not call it.
DROP PROCEDURE IF EXISTS internal_check_item_text;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE internal_check_item_text(IN item_text TEXT CHARACTER SET utf8mb4,
    IN pictures INT, IN what VARCHAR(40) CHARACTER SET utf8mb4)
  NO SQL
BEGIN
  DECLARE message VARCHAR(200) CHARACTER SET utf8mb4;
  IF item_text IS NULL OR TRIM(item_text) = '' THEN
    SET message = CONCAT(what, ' не может быть пустым.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = message;
  END IF;
  IF LENGTH(item_text) > 65535 THEN
    SET message = CONCAT(what, ' длиннее 65535 байт.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = message;
  END IF;
  IF CHAR_LENGTH(item_text) - CHAR_LENGTH(REPLACE(item_text, CHAR(1 USING utf8mb4), '')) <> pictures THEN
    SET message = CONCAT(what, ': рисунков в тексте должно остаться ', pictures, '.');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = message;
  END IF;
END //
DELIMITER ;

-- The questions (kind 0) and answers (kind 1) of the test whose text staff corrected after the
-- student started the attempt (id): what the attempt's sheet marks as changed since.
DROP PROCEDURE IF EXISTS texts_changed_since_attempt;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE texts_changed_since_attempt(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT, IN test_id INT, IN try_number INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE started DATETIME;
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  SELECT MIN(tdate) INTO started FROM ravn.log_test_passing
   WHERE id_test = test_id AND id_account = account_id AND try_num = try_number;
  SELECT 0 AS kind, q.id FROM ravn.test_quests q WHERE q.id_test = test_id AND q.changed_at > started
  UNION ALL
  SELECT 1, a.id FROM ravn.tq_answers a JOIN ravn.test_quests q ON q.id = a.id_quest
   WHERE q.id_test = test_id AND a.changed_at > started;
END //
DELIMITER ;
