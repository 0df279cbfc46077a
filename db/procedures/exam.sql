-- The exam as staff watch it: every started attempt with its time left by the server's clock,
-- the questions answered, when its desk was last heard from and its state; and what staff may
-- do to an attempt (more minutes, finish now, a new try), each written to exam_actions.

-- exam_status(session, group_id, test_id, running_only): the attempts started at a desk of this
-- client, of the group `group_id` and the test `test_id` (0: any), only those not ended when
-- running_only is 1; the newest first, at most 3000. Attempts left past their time are ended
-- first (internal_end_overdue), so that every row that could have a mark has it. Columns:
--   id_log, id_account, student, gname, id_test, test_name, try_num, started (text),
--   seconds_left (0 once over), answered (questions with a tick), set_size (questions per set: the
--   draw fills every set, repeating questions of a small test),
--   last_seen (text, the desk's last save or check), silent (seconds since then),
--   state ('идёт', 'нет связи', 'завершена', 'время вышло', 'прервана'), score, mark (NULL
--   until ended), focus_losses, focus_seconds (the losses of the keyboard so far, the current
--   one included), ended (1 when ended); and as the page shows them: answers ("3 из 10"),
--   time_left ("12:05", empty once ended), result ("85 / 4"), focus ("2 (1:30)", empty for none).
-- A running attempt whose desk was not heard from for the setting silent_seconds (120 by
-- default) is "нет связи"; an ended one is "время вышло" when the server ended it at its
-- deadline, "прервана" when staff did, else "завершена".
DROP PROCEDURE IF EXISTS exam_status;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE exam_status(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN group_id INT, IN test_id INT, IN running_only INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id, silent_after INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  -- The page is read while a whole group starts or finishes at once: its connection goes
  -- before the students' (the login asked for it too; a connection opened again since has not).
  CALL internal_staff_first();
  CALL internal_end_overdue(0);
  SET silent_after = IFNULL((SELECT value FROM server_settings WHERE name = 'silent_seconds'), 120);
  SELECT rows_.*,
         CONCAT(rows_.answered, ' из ', rows_.set_size) AS answers,
         IF(rows_.ended_by IS NULL, CONCAT(rows_.seconds_left DIV 60, ':', LPAD(rows_.seconds_left MOD 60, 2, '0')), '')
           AS time_left,
         IF(rows_.focus_losses = 0, '',
            CONCAT(rows_.focus_losses, ' (', rows_.focus_seconds DIV 60, ':', LPAD(rows_.focus_seconds MOD 60, 2, '0'), ')'))
           AS focus,
         CASE WHEN rows_.ended_by IS NULL THEN IF(rows_.silent >= silent_after, 'нет связи', 'идёт')
              WHEN rows_.ended_by = 'deadline' THEN 'время вышло'
              WHEN rows_.ended_by = 'staff' THEN 'прервана'
              ELSE 'завершена' END AS state,
         rows_.ended_by IS NOT NULL AS ended
    FROM (
      SELECT s.id_log, l.id_account,
             CONCAT_WS(' ', ai.last_name, ai.first_name, NULLIF(ai.middle_name, '')) AS student,
             g.gname, l.id_test, t.test_name, l.try_num,
             DATE_FORMAT(l.tdate, '%d.%m.%Y %H:%i') AS started,
             IF(r.id_log IS NULL,
                GREATEST(0, TIMESTAMPDIFF(SECOND, NOW(), l.tdate + INTERVAL (t.test_time + s.extra_minutes) MINUTE)),
                0) AS seconds_left,
             (SELECT COUNT(DISTINCT a.id_quest) FROM attempt_ticks k JOIN tq_answers a ON a.id = k.id_answer
               WHERE k.id_log = s.id_log AND k.checked = 1) AS answered,
             t.qcount AS set_size,
             DATE_FORMAT(s.last_seen, '%H:%i:%s') AS last_seen,
             IFNULL(TIMESTAMPDIFF(SECOND, s.last_seen, NOW()), 0) AS silent,
             r.score, r.mark, r.ended_by, s.focus_losses,
             s.focus_lost_seconds + IFNULL(TIMESTAMPDIFF(SECOND, s.focus_lost_since, NOW()), 0) AS focus_seconds,
             IF(r.id_log IS NULL, NULL, CONCAT(r.score, ' / ', r.mark)) AS result
        FROM attempt_starts s
        JOIN log_test_passing l ON l.id = s.id_log
        JOIN tests t ON t.id = l.id_test
        LEFT JOIN attempt_results r ON r.id_log = s.id_log
        LEFT JOIN accounts_info ai ON ai.id_account = l.id_account
        LEFT JOIN group_struct gs ON gs.id_account = l.id_account
        LEFT JOIN `groups` g ON g.id = gs.id_group
       WHERE l.try_num > 0
         AND (group_id = 0 OR gs.id_group = group_id)
         AND (test_id = 0 OR l.id_test = test_id)
         AND (running_only = 0 OR r.id_log IS NULL)
       ORDER BY s.id_log DESC
       LIMIT 3000) rows_
   ORDER BY rows_.id_log DESC;
END //
DELIMITER ;

-- internal_exam_attempt(log_id, ...): the started attempt of exam_status's row `log_id` (its
-- student, test, plan row, test_to and number) and whether it has ended. Fails for an attempt
-- that is not there (cleared for a retake or never started here). Locks the attempt's log row
-- for the caller's transaction, so two staff actions on one attempt go one after the other.
-- Internal: the client's account may not call it (db/accounts.sql).
DROP PROCEDURE IF EXISTS internal_exam_attempt;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE internal_exam_attempt(
    IN log_id INT, OUT student_id INT, OUT test_id INT, OUT dis_to_id INT, OUT test_to_id INT,
    OUT attempt_try INT, OUT ended INT)
  READS SQL DATA
BEGIN
  SET student_id = NULL;
  SELECT l.id INTO log_id FROM log_test_passing l WHERE l.id = log_id FOR UPDATE;
  SELECT l.id_account, l.id_test, tt.id_discipline_to, s.id_test_to, l.try_num,
         EXISTS (SELECT 1 FROM attempt_results r WHERE r.id_log = s.id_log)
    INTO student_id, test_id, dis_to_id, test_to_id, attempt_try, ended
    FROM attempt_starts s
    JOIN log_test_passing l ON l.id = s.id_log
    JOIN test_to tt ON tt.id = s.id_test_to
   WHERE s.id_log = log_id AND l.try_num > 0;
  IF student_id IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Попытка не найдена: возможно, тестирование очищено для пересдачи.';
  END IF;
END //
DELIMITER ;

-- exam_extend(session, log_id, minutes): adds 1 to 240 minutes to a running attempt's time; the
-- student's window learns the new deadline at its next check. Refused for an ended attempt.
-- One row: the attempt's new seconds_left.
DROP PROCEDURE IF EXISTS exam_extend;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE exam_extend(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN log_id INT, IN added_minutes INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id, student_id, test_id, dis_to_id, test_to_id, attempt_try, ended INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    RESIGNAL;
  END;
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  IF added_minutes IS NULL OR added_minutes < 1 OR added_minutes > 240 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Добавить можно от 1 до 240 минут.';
  END IF;
  START TRANSACTION;
  CALL internal_exam_attempt(log_id, student_id, test_id, dis_to_id, test_to_id, attempt_try, ended);
  IF ended <> 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Попытка уже завершена: время не добавлено.';
  END IF;
  UPDATE attempt_starts SET extra_minutes = extra_minutes + added_minutes WHERE id_log = log_id;
  INSERT INTO exam_actions(id_log, action, minutes, id_account, priv_name, done_at)
    VALUES (log_id, 'extend', added_minutes, acting_id, acting_role, NOW());
  COMMIT;
  SELECT GREATEST(0, TIMESTAMPDIFF(SECOND, NOW(), l.tdate + INTERVAL (t.test_time + s.extra_minutes) MINUTE)) AS seconds_left
    FROM attempt_starts s JOIN log_test_passing l ON l.id = s.id_log JOIN tests t ON t.id = l.id_test
   WHERE s.id_log = log_id;
END //
DELIMITER ;

-- exam_finish(session, log_id): ends a running attempt now, scored from the answers the server
-- holds, as a finish ends it (ended_by 'staff'); the student's window learns it at its next
-- check. Refused for an ended attempt. One row: score, mark, mark_written.
DROP PROCEDURE IF EXISTS exam_finish;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE exam_finish(IN session_key VARCHAR(64) CHARACTER SET ascii, IN log_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id, student_id, test_id, dis_to_id, test_to_id, attempt_try, ended INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    RESIGNAL;
  END;
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  START TRANSACTION;
  CALL internal_exam_attempt(log_id, student_id, test_id, dis_to_id, test_to_id, attempt_try, ended);
  IF ended <> 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Попытка уже завершена.';
  END IF;
  CALL internal_end_attempt(log_id, student_id, test_id, dis_to_id, test_to_id, attempt_try, 'staff');
  INSERT INTO exam_actions(id_log, action, minutes, id_account, priv_name, done_at)
    VALUES (log_id, 'finish', NULL, acting_id, acting_role, NOW());
  COMMIT;
  SELECT score, mark, mark_written FROM attempt_results WHERE id_log = log_id;
END //
DELIMITER ;

-- exam_new_try(session, log_id): lets the student of an ended attempt take the test again, as
-- the retake action does (clear_testing of the attempt's test and discipline, its mark
-- included). Refused while the attempt runs.
DROP PROCEDURE IF EXISTS exam_new_try;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE exam_new_try(IN session_key VARCHAR(64) CHARACTER SET ascii, IN log_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id, student_id, test_id, dis_to_id, test_to_id, attempt_try, ended INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    RESIGNAL;
  END;
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  START TRANSACTION;
  CALL internal_exam_attempt(log_id, student_id, test_id, dis_to_id, test_to_id, attempt_try, ended);
  IF ended = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Попытка ещё идёт: сначала завершите её.';
  END IF;
  CALL clear_testing(session_key, student_id, test_id, dis_to_id);
  INSERT INTO exam_actions(id_log, action, minutes, id_account, priv_name, done_at)
    VALUES (log_id, 'new_try', NULL, acting_id, acting_role, NOW());
  COMMIT;
END //
DELIMITER ;

-- exam_tests(session): the tests that attempts were started at from a desk of this client, for
-- the exam page's choice: id, test_name, by name.
DROP PROCEDURE IF EXISTS exam_tests;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE exam_tests(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  SELECT t.id, t.test_name FROM tests t
   WHERE EXISTS (SELECT 1 FROM log_test_passing l JOIN attempt_starts s ON s.id_log = l.id WHERE l.id_test = t.id)
   ORDER BY t.test_name, t.id;
END //
DELIMITER ;
