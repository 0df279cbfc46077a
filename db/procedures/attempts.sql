-- A student's attempt at a test, run by the server: the start claims the attempt and draws the
-- question sets, the questions go to the student without their key, every tick is saved here
-- with the server's time, and the finish scores the saved answers and writes the mark. The
-- student's computer decides nothing it could change to its advantage. Every procedure acts on
-- the session's own student.

-- attempt_of(session, test_to_id, try_num, ...): the session's student's attempt `try_num` at the
-- test of `test_to_id`, when the attempt was started from that plan row (or, for an attempt
-- started before the server kept starts, when that test is in the plan of the student's group up
-- to the current session): its log row, test, plan row, deadline and the server's
-- time now (Unix seconds; the deadline counts the minutes staff added), and whether the server
-- finished it. Fails otherwise, with the error number 45102 that the client tells apart.
DROP PROCEDURE IF EXISTS attempt_of;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_of(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT, IN attempt_try INT,
    OUT log_id INT, OUT student_id INT, OUT test_id INT, OUT dis_to_id INT,
    OUT deadline BIGINT, OUT now_unix BIGINT, OUT finished INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STU', student_id, acting_role);
  SET log_id = NULL;
  -- An attempt started by attempt_begin is found by its start's row, along keys only: the start
  -- checked the plan, and the attempt stays the student's. Every save and look of a running test
  -- comes here, so this is the way most calls go.
  SELECT l.id, l.id_test, tt.id_discipline_to,
         UNIX_TIMESTAMP(l.tdate) + 60 * (t.test_time + s.extra_minutes), UNIX_TIMESTAMP(NOW())
    INTO log_id, test_id, dis_to_id, deadline, now_unix
    FROM test_to tt
    JOIN tests t ON t.id = tt.id_test
    JOIN log_test_passing l ON l.id_test = tt.id_test AND l.id_account = student_id AND l.try_num = attempt_try
    JOIN attempt_starts s ON s.id_log = l.id AND s.id_test_to = tt.id
   WHERE tt.id = test_to_id AND attempt_try > 0
   ORDER BY l.id
   LIMIT 1;
  -- Attempts started otherwise (by programs before this server kept starts) need the plan's check.
  IF log_id IS NULL THEN
    SELECT MIN(l.id), tt.id_test, tt.id_discipline_to,
           UNIX_TIMESTAMP(MIN(l.tdate)) + 60 * (t.test_time + IFNULL(MAX(s.extra_minutes), 0)), UNIX_TIMESTAMP(NOW())
      INTO log_id, test_id, dis_to_id, deadline, now_unix
      FROM test_to tt
      JOIN tests t ON t.id = tt.id_test
      JOIN discipline_to dt ON dt.id = tt.id_discipline_to
      JOIN log_test_passing l ON l.id_test = tt.id_test AND l.id_account = student_id AND l.try_num = attempt_try
      LEFT JOIN attempt_starts s ON s.id_log = l.id
     WHERE tt.id = test_to_id AND attempt_try > 0
       AND EXISTS (SELECT 1 FROM group_struct gs JOIN `groups` g ON g.id = gs.id_group
                    WHERE gs.id_account = student_id AND g.id_faculty = dt.id_faculty
                      AND dt.session <= ses_num(student_id))
     GROUP BY tt.id_test, tt.id_discipline_to, t.test_time;
  END IF;
  IF log_id IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Попытка не найдена: тест не начат или не входит в Ваш учебный план.',
      MYSQL_ERRNO = 45102;
  END IF;
  SET finished = EXISTS (SELECT 1 FROM attempt_results r WHERE r.id_log = log_id)
                 OR EXISTS (SELECT 1 FROM test_answers_from a JOIN test_to a_tt ON a_tt.id = a.id_test_to
                             WHERE a.id_account = student_id AND a.try_num = attempt_try AND a_tt.id_test = test_id);
END //
DELIMITER ;

-- attempt_begin(session, test_to_id, expected_try): starts the next attempt of the session's
-- student at the test of `test_to_id`. Under the lock of the student's account row it checks
-- that the discipline has no mark, that attempts are left and that the next attempt is the one
-- the student was asked about (`expected_try`: a second desk that asked about the same attempt
-- is refused, so an attempt never runs twice); draws the student's question sets on the first
-- start; logs the start (which counts the attempt) with this desk's session as the one that runs
-- it. The student's attempts left past their time are ended first. Returns the attempt as the
-- window shows it (internal_attempt_rows, without the key), so that a start is one call.
-- The draw: every group's questions shuffled, then the Q x T slots filled from the groups in
-- turn (groups by gr_num), each group from where it stopped, starting over when used up;
-- attempt t takes the slots t*Q-Q+1 .. t*Q. WITH RECURSIVE counts the slots (MySQL 8 stops at
-- cte_max_recursion_depth, 1000 by default: raise it there for bigger tests).
-- expected_try 0 is a rehearsal, which attempt_next_try runs before the student is asked to
-- start: the sets are drawn and kept, as at a first start; the other checks and writes of a start
-- run, whatever they find, and are rolled back; nothing comes back and no attempt is counted or
-- ended. So the start itself does not draw, and its statements have run once on the connection:
-- a statement's first run costs the server more than the runs after it, and a whole group's
-- first runs and draws would otherwise all come at the start's instant.
DROP PROCEDURE IF EXISTS attempt_begin;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_begin(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT, IN expected_try INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE student_id, test_id, dis_to_id, per_set, sets, minutes, next_try, stored, this_set, has_mark, has_open, locked INT DEFAULT NULL;
  DECLARE rehearsal INT DEFAULT expected_try <=> 0;
  DECLARE acting_role VARCHAR(16);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    RESIGNAL;
  END;
  CALL session_account(session_key, 'STU', student_id, acting_role);
  -- The plan row, and whether the student has an attempt left open (nearly never, as a start is
  -- asked for), in one read. The session's check stands inside EXISTS: beside it, on the plan
  -- row read by its key, MariaDB 10.11 dropped the condition on ses_num and let a test of a later
  -- session start.
  SELECT tt.id_test, tt.id_discipline_to, t.qcount, t.try_count, t.test_time,
         EXISTS (SELECT 1 FROM log_test_passing l JOIN attempt_starts s ON s.id_log = l.id
                  WHERE l.id_account = student_id AND l.try_num > 0
                    AND NOT EXISTS (SELECT 1 FROM attempt_results r WHERE r.id_log = l.id))
    INTO test_id, dis_to_id, per_set, sets, minutes, has_open
    FROM test_to tt
    JOIN tests t ON t.id = tt.id_test
    JOIN discipline_to dt ON dt.id = tt.id_discipline_to
   WHERE tt.id = test_to_id
     AND EXISTS (SELECT 1 FROM group_struct gs JOIN `groups` g ON g.id = gs.id_group
                  WHERE gs.id_account = student_id AND g.id_faculty = dt.id_faculty
                    AND dt.session <= ses_num(student_id))
   LIMIT 1;
  IF test_id IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Тест не входит в Ваш учебный план.';
  END IF;
  -- An attempt of the student left past its time is ended first: its mark may decide this one.
  -- Not by a rehearsal, which leaves everything as it was.
  IF has_open AND NOT rehearsal THEN
    CALL internal_end_overdue(student_id);
  END IF;

  -- Inside the transaction the checks read into variables (a condition of IF that reads a table
  -- takes shared locks on what it reads, and students starting at once deadlocked on them).
  -- The student's account row is locked by a locking read: an update of it, even of nothing,
  -- would make the server open every table whose rows refer to accounts, at each start.
  START TRANSACTION;
  SELECT id INTO locked FROM accounts_list WHERE id = student_id FOR UPDATE;
  SELECT (SELECT COUNT(*) FROM marks m
           WHERE m.id_account = student_id AND m.id_discipline_to = dis_to_id AND m.mark IS NOT NULL),
         (SELECT IFNULL(MAX(try_num), 0) + 1 FROM log_test_passing WHERE id_test = test_id AND id_account = student_id)
    INTO has_mark, next_try;
  IF has_mark > 0 AND NOT rehearsal THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'У Вас уже есть оценка по данному предмету.\rДля пересдачи обратитесь в ВЕСК.';
  END IF;
  IF next_try > 3 AND NOT rehearsal THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Вы использовали все попытки. Обратитесь в ВЕСК.';
  END IF;
  IF NOT (next_try <=> expected_try) AND NOT rehearsal THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Эта попытка уже начата, возможно на другом компьютере.\rОбновите список тестов и начните тест снова.';
  END IF;

  -- The sets are drawn once, at the rehearsal or the first start; an attempt finds its set among
  -- them.
  SELECT COUNT(*), IFNULL(SUM(tqt.try_num = next_try), 0) INTO stored, this_set
    FROM test_quests_to tqt JOIN test_quests tq ON tqt.id_test_quests = tq.id
   WHERE tq.id_test = test_id AND tqt.id_account = student_id;
  IF stored = 0 AND per_set > 0 AND sets > 0 THEN
    INSERT INTO test_quests_to(id_test_quests, id_account, try_num)
      WITH RECURSIVE slot(n) AS (
             SELECT 0 UNION ALL SELECT n + 1 FROM slot WHERE n + 1 < per_set * sets),
           shuffled AS (
             SELECT q.id, DENSE_RANK() OVER (ORDER BY q.gr_num) - 1 AS grp,
                    ROW_NUMBER() OVER (PARTITION BY q.gr_num ORDER BY RAND()) - 1 AS pos,
                    COUNT(*) OVER (PARTITION BY q.gr_num) AS size
               FROM test_quests q WHERE q.id_test = test_id),
           grouping_ AS (SELECT COUNT(DISTINCT gr_num) AS groups_ FROM test_quests WHERE id_test = test_id)
      SELECT s.id, student_id, slot.n DIV per_set + 1
        FROM slot JOIN grouping_ JOIN shuffled s ON s.grp = slot.n MOD grouping_.groups_
                                                AND s.pos = (slot.n DIV grouping_.groups_) MOD s.size
       ORDER BY slot.n;
    -- Every slot gets a question (no group is empty), so each set is full.
    SET this_set = IF(ROW_COUNT() > 0 AND next_try <= sets, per_set, 0);
  END IF;
  SAVEPOINT drawn;
  IF this_set = 0 AND NOT rehearsal THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Возникла ошибка при формировании набора вопросов.\n\rПопробуйте загрузить тест ещё раз.';
  END IF;
  INSERT INTO log_test_passing(id_test, id_account, try_num, tdate) VALUES (test_id, student_id, next_try, NOW());
  INSERT INTO attempt_starts(id_log, id_test_to, id_session, last_seen)
    VALUES (LAST_INSERT_ID(), test_to_id, internal_session_id(session_key), NOW());
  IF rehearsal THEN
    ROLLBACK TO SAVEPOINT drawn;
    COMMIT;
  ELSE
    COMMIT;
    CALL internal_attempt_rows(student_id, test_id, next_try, 0);
  END IF;
END //
DELIMITER ;

-- attempt_clock(session, test_to_id, try_num): starts the attempt's time now, once: the student
-- has seen that the test is loaded and pressed OK. A later call changes nothing. One row: the
-- deadline and the server's time now (Unix seconds).
DROP PROCEDURE IF EXISTS attempt_clock;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_clock(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT, IN attempt_try INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE log_id, student_id, test_id, dis_to_id, finished INT;
  DECLARE deadline, now_unix BIGINT;
  CALL attempt_of(session_key, test_to_id, attempt_try, log_id, student_id, test_id, dis_to_id, deadline, now_unix, finished);
  IF finished = 0 THEN
    UPDATE attempt_starts SET clock_started = NOW() WHERE id_log = log_id AND clock_started IS NULL;
    IF ROW_COUNT() = 1 THEN
      UPDATE log_test_passing SET tdate = NOW() WHERE id = log_id;
      CALL attempt_of(session_key, test_to_id, attempt_try, log_id, student_id, test_id, dis_to_id, deadline, now_unix, finished);
    END IF;
  END IF;
  SELECT deadline, now_unix AS now_;
END //
DELIMITER ;

-- attempt_state(session, test_to_id, try_num): one row: id_test, id_discipline_to, deadline,
-- now_ (Unix seconds), finished (1 when the server finished the attempt or holds its answers).
DROP PROCEDURE IF EXISTS attempt_state;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_state(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT, IN attempt_try INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE log_id, student_id, test_id, dis_to_id, finished INT;
  DECLARE deadline, now_unix BIGINT;
  CALL attempt_of(session_key, test_to_id, attempt_try, log_id, student_id, test_id, dis_to_id, deadline, now_unix, finished);
  SELECT test_id AS id_test, dis_to_id AS id_discipline_to, deadline, now_unix AS now_, finished;
END //
DELIMITER ;

-- attempt_running(session): the session's student's attempts started at a desk of this client
-- and not finished, newest first: id_test_to, try_num, deadline, now_. A student may go on with
-- one from any desk, and ends one whose time is over (attempt_finish) telling the student so.
DROP PROCEDURE IF EXISTS attempt_running;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_running(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE student_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STU', student_id, acting_role);
  SELECT s.id_test_to, l.try_num, UNIX_TIMESTAMP(l.tdate) + 60 * (t.test_time + s.extra_minutes) AS deadline,
         UNIX_TIMESTAMP(NOW()) AS now_
    FROM attempt_starts s
    JOIN log_test_passing l ON l.id = s.id_log
    JOIN tests t ON t.id = l.id_test
   WHERE l.id_account = student_id AND l.try_num > 0
     AND NOT EXISTS (SELECT 1 FROM attempt_results r WHERE r.id_log = s.id_log)
   ORDER BY l.id DESC;
END //
DELIMITER ;

-- internal_attempt_rows(student_id, test_id, try_num, finished): the attempt as the window shows
-- it, in one result (part says which rows a row is of): part 0, the test's row (head 1: id, the
-- name as qtext, test_note, qcount, test_time); part 1, the attempt's questions in the order
-- drawn (id, qtext, and several = 1 when more than one of its answers is right, which the window
-- says); part 2, their answers (kind 0: id, owner = the question, atext; is_true NULL unless
-- `finished`) and the pictures of the questions (kind 1) and of the answers (kind 2: id, owner,
-- img, letter). The login's preparation reads it for no test (0), which gives no row.
-- Internal: the client's account may not call it (db/accounts.sql).
DROP PROCEDURE IF EXISTS internal_attempt_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE internal_attempt_rows(
    IN student_id INT, IN test_id INT, IN attempt_try INT, IN finished INT)
  READS SQL DATA
BEGIN
  SELECT 0 AS part, 1 AS head, t.id, t.test_name AS qtext, t.test_note, t.qcount, t.test_time, 0 AS several,
         NULL AS kind, NULL AS owner, NULL AS atext, NULL AS is_true, NULL AS img, NULL AS letter
    FROM tests t WHERE t.id = test_id
  UNION ALL
  SELECT 1, 0, tq.id, tq.qtext, NULL, NULL, NULL,
         (SELECT COUNT(*) FROM tq_answers a WHERE a.id_quest = tq.id AND a.is_true = 1) > 1,
         NULL, NULL, NULL, NULL, NULL, NULL
    FROM test_quests_to tqt JOIN test_quests tq ON tqt.id_test_quests = tq.id
   WHERE tq.id_test = test_id AND tqt.id_account = student_id AND tqt.try_num = attempt_try
  UNION ALL
  SELECT 2, 0, a.id, NULL, NULL, NULL, NULL, 0, 0, a.id_quest, a.atext, IF(finished, a.is_true, NULL), NULL, NULL
    FROM tq_answers a
   WHERE a.id_quest IN (SELECT tqt.id_test_quests FROM test_quests_to tqt
                          JOIN test_quests tq ON tq.id = tqt.id_test_quests
                         WHERE tq.id_test = test_id AND tqt.id_account = student_id AND tqt.try_num = attempt_try)
  UNION ALL
  SELECT 2, 0, qi.id, NULL, NULL, NULL, NULL, 0, 1, qi.id_quest, NULL, NULL, qi.img, qi.letter
    FROM test_quests_img qi
   WHERE qi.id_quest IN (SELECT tqt.id_test_quests FROM test_quests_to tqt
                          JOIN test_quests tq ON tq.id = tqt.id_test_quests
                         WHERE tq.id_test = test_id AND tqt.id_account = student_id AND tqt.try_num = attempt_try)
  UNION ALL
  SELECT 2, 0, ai.id, NULL, NULL, NULL, NULL, 0, 2, ai.id_answer, NULL, NULL, ai.img, ai.letter
    FROM tq_answers_img ai
    JOIN tq_answers a ON ai.id_answer = a.id
   WHERE a.id_quest IN (SELECT tqt.id_test_quests FROM test_quests_to tqt
                         JOIN test_quests tq ON tq.id = tqt.id_test_quests
                        WHERE tq.id_test = test_id AND tqt.id_account = student_id AND tqt.try_num = attempt_try);
END //
DELIMITER ;

-- attempt_load(session, test_to_id, try_num): the attempt as the window shows it
-- (internal_attempt_rows), after a restart or on another desk; the key comes with it once the
-- attempt is finished. The desk that loads a running attempt runs it from now on: another desk's
-- next save or check is refused (internal_desk_seen).
DROP PROCEDURE IF EXISTS attempt_load;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_load(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT, IN attempt_try INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE log_id, student_id, test_id, dis_to_id, finished INT;
  DECLARE deadline, now_unix BIGINT;
  CALL attempt_of(session_key, test_to_id, attempt_try, log_id, student_id, test_id, dis_to_id, deadline, now_unix, finished);
  IF finished = 0 THEN
    UPDATE attempt_starts SET id_session = internal_session_id(session_key), last_seen = NOW() WHERE id_log = log_id;
  END IF;
  CALL internal_attempt_rows(student_id, test_id, attempt_try, finished);
END //
DELIMITER ;

-- attempt_ticks_of(session, test_to_id, try_num): the answers the server holds as ticked for
-- the attempt (id_answer), in the order they were ticked.
DROP PROCEDURE IF EXISTS attempt_ticks_of;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_ticks_of(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT, IN attempt_try INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE log_id, student_id, test_id, dis_to_id, finished INT;
  DECLARE deadline, now_unix BIGINT;
  CALL attempt_of(session_key, test_to_id, attempt_try, log_id, student_id, test_id, dis_to_id, deadline, now_unix, finished);
  SELECT id_answer FROM attempt_ticks WHERE id_log = log_id AND checked = 1 ORDER BY changed_at, id_answer;
END //
DELIMITER ;

-- attempt_save(session, test_to_id, try_num, answer_id, checked): the student ticked (1) or
-- unticked (0) an answer of the attempt's set; the server's clock dates it. Saving the same
-- state again changes nothing, so a retry is harmless. Refused once the attempt is finished and
-- after its deadline plus the setting answer_grace_seconds (60 by default), and when another
-- desk took the attempt over.
DROP PROCEDURE IF EXISTS attempt_save;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_save(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT, IN attempt_try INT,
    IN answer_id INT, IN is_checked INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE log_id, student_id, test_id, dis_to_id, finished, grace INT;
  DECLARE deadline, now_unix BIGINT;
  CALL attempt_of(session_key, test_to_id, attempt_try, log_id, student_id, test_id, dis_to_id, deadline, now_unix, finished);
  IF finished <> 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Тест уже завершён: ответ не принят.';
  END IF;
  SET grace = IFNULL((SELECT value FROM server_settings WHERE name = 'answer_grace_seconds'), 60);
  IF now_unix > deadline + grace THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Время теста истекло: ответ не принят.';
  END IF;
  CALL internal_desk_seen(log_id, session_key);
  IF NOT EXISTS (SELECT 1 FROM tq_answers a JOIN test_quests_to tqt ON tqt.id_test_quests = a.id_quest
                  WHERE a.id = answer_id AND tqt.id_account = student_id AND tqt.try_num = attempt_try) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Такого ответа нет среди вопросов попытки.';
  END IF;
  INSERT INTO attempt_ticks(id_log, id_answer, checked, changed_at)
    VALUES (log_id, answer_id, IF(is_checked <> 0, 1, 0), NOW(6))
    ON DUPLICATE KEY UPDATE changed_at = IF(checked = VALUES(checked), changed_at, VALUES(changed_at)),
                            from_file = IF(checked = VALUES(checked), from_file, 0),
                            checked = VALUES(checked);
END //
DELIMITER ;

-- internal_score_attempt(log_id, student_id, test_id, try_num, score, mark): the score and the
-- mark of the answers the server holds as ticked for the attempt. A question's credit is
-- right / (right answers + wrong ticks) of its ticks (0 without a tick); the score is the mean
-- credit out of 100, a half going to the even neighbour; the mark 2 below 50, 3 below 70, 4
-- below 90, else 5. A question drawn twice into the set counts twice, with the same ticks.
-- Internal: the client's account may not call it (db/accounts.sql).
DROP PROCEDURE IF EXISTS internal_score_attempt;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE internal_score_attempt(
    IN log_id INT, IN student_id INT, IN test_id INT, IN attempt_try INT, OUT new_score INT, OUT new_mark INT)
  READS SQL DATA
BEGIN
  DECLARE slots INT DEFAULT 0;
  DECLARE total, exact DOUBLE DEFAULT 0;
  DECLARE whole INT;
  -- Each slot of the set is one row (a question drawn twice counts twice); its credit is read
  -- along the question's answers and the attempt's ticks by their keys.
  SELECT COUNT(*), IFNULL(SUM((
           SELECT IF(IFNULL(SUM(k.checked), 0) = 0, 0,
                     SUM(a.is_true = 1 AND k.checked = 1)
                       / CAST(SUM(a.is_true = 1) + SUM(a.is_true <> 1 AND k.checked = 1) AS DOUBLE))
             FROM tq_answers a LEFT JOIN attempt_ticks k ON k.id_log = log_id AND k.id_answer = a.id
            WHERE a.id_quest = tqt.id_test_quests)), 0)
    INTO slots, total
    FROM test_quests_to tqt JOIN test_quests tq ON tq.id = tqt.id_test_quests
   WHERE tq.id_test = test_id AND tqt.id_account = student_id AND tqt.try_num = attempt_try;
  SET new_score = 0;
  IF slots > 0 THEN
    SET exact = total / slots * 100, whole = FLOOR(exact);
    SET new_score = CASE WHEN exact - whole > 0.5 THEN whole + 1
                         WHEN exact - whole < 0.5 THEN whole
                         WHEN whole MOD 2 = 0 THEN whole ELSE whole + 1 END;
    SET new_score = LEAST(100, GREATEST(0, new_score));
  END IF;
  SET new_mark = CASE WHEN new_score < 50 THEN 2 WHEN new_score < 70 THEN 3 WHEN new_score < 90 THEN 4 ELSE 5 END;
END //
DELIMITER ;

-- internal_end_attempt(log_id, student_id, test_id, dis_to_id, test_to_id, try_num, ended_by): ends the
-- attempt inside the caller's transaction: scores it (internal_score_attempt); a mark from 3 up
-- fills the discipline's mark when it has none (a mark it has stays); the ticked answers go to
-- test_answers_from as the centre's programs read them; the result is kept in attempt_results
-- with who ended it ('student', 'file', 'deadline', 'staff'). Without an attempt (NULL) it does
-- nothing: the login's preparation reads it so.
-- Internal: the client's account may not call it (db/accounts.sql).
DROP PROCEDURE IF EXISTS internal_end_attempt;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE internal_end_attempt(
    IN log_id INT, IN student_id INT, IN test_id INT, IN dis_to_id INT, IN test_to_id INT, IN attempt_try INT,
    IN ended_by VARCHAR(8) CHARACTER SET ascii)
  MODIFIES SQL DATA
whole: BEGIN
  DECLARE new_score, new_mark INT;
  DECLARE written INT DEFAULT 0;
  IF log_id IS NULL THEN
    LEAVE whole;
  END IF;
  CALL internal_score_attempt(log_id, student_id, test_id, attempt_try, new_score, new_mark);
  -- A new pair's row is inserted without looking first: a locking look for a row that is not
  -- there locks the gap where it would go, and students finishing at once, whose rows go into
  -- the same gap, then deadlocked on each other's locks. A pair that has a row (its mark
  -- emptied by staff, or a mark) gets the mark only when it has none.
  IF new_mark >= 3 THEN
    INSERT IGNORE INTO marks(mark, id_account, id_discipline_to) VALUES (new_mark, student_id, dis_to_id);
    SET written = ROW_COUNT() > 0;
    IF written = 0 THEN
      UPDATE marks SET mark = new_mark WHERE id_account = student_id AND id_discipline_to = dis_to_id AND mark IS NULL;
      SET written = ROW_COUNT() > 0;
    END IF;
  END IF;
  -- Read from the attempt's few ticks, each with the slots of the set its question fills (a
  -- question drawn twice gives its answers twice, as the set shows them).
  INSERT INTO test_answers_from(id_answer, try_num, id_account, id_test_to)
    SELECT a.id, attempt_try, student_id, test_to_id
      FROM attempt_ticks k
      JOIN tq_answers a ON a.id = k.id_answer
      JOIN test_quests tq ON tq.id = a.id_quest AND tq.id_test = test_id
      JOIN test_quests_to tqt ON tqt.id_test_quests = a.id_quest AND tqt.id_account = student_id
                             AND tqt.try_num = attempt_try
     WHERE k.id_log = log_id AND k.checked = 1
     ORDER BY a.id;
  INSERT INTO attempt_results(id_log, score, mark, mark_written, finished_at, ended_by)
    VALUES (log_id, new_score, new_mark, written, NOW(), ended_by);
  UPDATE attempt_starts SET focus_lost_seconds = focus_lost_seconds + IFNULL(TIMESTAMPDIFF(SECOND, focus_lost_since, NOW()), 0),
                            focus_lost_since = NULL
   WHERE id_log = log_id AND focus_lost_since IS NOT NULL;
END //
DELIMITER ;

-- attempt_finish(session, test_to_id, try_num): ends the session's student's attempt and scores
-- it from the answers the server holds (internal_end_attempt). Finishing again returns the first
-- result. Returns the result and the key the review needs, one call for the moment a whole
-- group's time runs out at once: a first row (head 1) with score, mark, mark_written; then a row
-- (head 0) for every answer of the set: id_quest, id_answer, is_true. The window holds the
-- questions' texts and pictures already, so they are not sent again.
DROP PROCEDURE IF EXISTS attempt_finish;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_finish(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT, IN attempt_try INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE log_id, student_id, test_id, dis_to_id, finished, ended INT DEFAULT 0;
  DECLARE deadline, now_unix BIGINT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    RESIGNAL;
  END;
  CALL attempt_of(session_key, test_to_id, attempt_try, log_id, student_id, test_id, dis_to_id, deadline, now_unix, finished);
  IF finished <> 0 AND NOT EXISTS (SELECT 1 FROM attempt_results WHERE id_log = log_id) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Результат этой попытки уже сохранён.';
  END IF;
  -- Inside the transaction the checks read into variables: a condition of IF that reads a table
  -- takes shared locks on the rows and the gaps it reads, and students finishing at once then
  -- deadlocked inserting their results into each other's locked gaps.
  START TRANSACTION;
  SELECT id INTO log_id FROM log_test_passing WHERE id = log_id FOR UPDATE;
  SELECT COUNT(*) INTO ended FROM attempt_results WHERE id_log = log_id;
  IF ended = 0 THEN
    -- A finish after the time and its grace is the server's end at the deadline.
    CALL internal_end_attempt(log_id, student_id, test_id, dis_to_id, test_to_id, attempt_try,
                              IF(now_unix > deadline + IFNULL((SELECT value FROM server_settings
                                                               WHERE name = 'answer_grace_seconds'), 60),
                                 'deadline', 'student'));
  END IF;
  COMMIT;
  CALL internal_attempt_key(log_id, student_id, test_id, attempt_try);
END //
DELIMITER ;

-- internal_attempt_key(log_id, student_id, test_id, try_num): the result of the attempt whose log
-- row is `log_id` (head 1: score, mark, mark_written), then a row (head 0) for every answer of its
-- set, once even for a question drawn twice: id_quest, id_answer, is_true. The login's preparation reads it for no attempt (0), which
-- gives no row.
-- Internal: the client's account may not call it (db/accounts.sql).
DROP PROCEDURE IF EXISTS internal_attempt_key;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE internal_attempt_key(
    IN log_id INT, IN student_id INT, IN test_id INT, IN attempt_try INT)
  READS SQL DATA
BEGIN
  SELECT 1 AS head, NULL AS id_quest, NULL AS id_answer, NULL AS is_true, r.score, r.mark, r.mark_written
    FROM attempt_results r WHERE r.id_log = log_id
  UNION ALL
  SELECT 0, a.id_quest, a.id, a.is_true, NULL, NULL, NULL
    FROM tq_answers a
   WHERE a.id_quest IN (SELECT tqt.id_test_quests FROM test_quests_to tqt
                          JOIN test_quests tq ON tq.id = tqt.id_test_quests
                         WHERE tq.id_test = test_id AND tqt.id_account = student_id AND tqt.try_num = attempt_try);
END //
DELIMITER ;

-- attempt_next_try(session, test_to_id): one row, try_num: the number of the attempt the
-- session's student would start now at the test of `test_to_id` (1 before the first). The
-- program asks it before it asks the student whether to start, so the start is rehearsed here
-- (attempt_begin with attempt 0): the student's question sets are drawn, once, for a test of
-- the student's plan, and the start's statements run once on this connection; the start then
-- only claims the attempt, at the moment a whole group may start at once. The sets stay on the
-- server; the student sees an attempt's questions only when it starts. A refusal of the
-- rehearsal is let pass: the start will say it.
DROP PROCEDURE IF EXISTS attempt_next_try;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_next_try(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE student_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STU', student_id, acting_role);
  CALL internal_end_overdue(student_id);
  rehearse: BEGIN
    DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END;
    CALL attempt_begin(session_key, test_to_id, 0);
  END rehearse;
  SELECT IFNULL(MAX(l.try_num), 0) + 1 AS try_num
    FROM log_test_passing l
   WHERE l.id_account = student_id AND l.id_test = (SELECT tt.id_test FROM test_to tt WHERE tt.id = test_to_id);
END //
DELIMITER ;

-- internal_session_id(session): the id of the session row whose token this is (NULL for none).
-- Internal: the client's account may not call it (db/accounts.sql).
DROP FUNCTION IF EXISTS internal_session_id;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' FUNCTION internal_session_id(session_key VARCHAR(64) CHARACTER SET ascii)
  RETURNS INT
  READS SQL DATA
BEGIN
  RETURN (SELECT id FROM sessions WHERE token_hash = UNHEX(SHA2(UNHEX(session_key), 256)));
END //
DELIMITER ;

-- internal_desk_seen(log_id, session): the desk of `session` was heard from in the attempt: its
-- time is written for the staff's view. When another session's desk loaded the attempt since,
-- this desk no longer runs it and is told so (error number 45101, which the client tells apart). Attempts started before the server kept desks
-- (no id_session) are taken by the first desk heard from.
-- Internal: the client's account may not call it (db/accounts.sql).
DROP PROCEDURE IF EXISTS internal_desk_seen;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE internal_desk_seen(IN log_id INT, IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE holder, caller INT DEFAULT NULL;
  SET caller = internal_session_id(session_key);
  SELECT id_session INTO holder FROM attempt_starts WHERE id_log = log_id;
  IF holder IS NOT NULL AND holder <> caller THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Тест продолжен на другом компьютере.', MYSQL_ERRNO = 45101;
  END IF;
  UPDATE attempt_starts SET id_session = caller, last_seen = NOW() WHERE id_log = log_id;
END //
DELIMITER ;

-- internal_end_overdue(student_id): ends every started attempt whose deadline and its grace
-- (answer_grace_seconds) are over without a finish, as a finish ends it, from the answers the
-- server holds (ended_by 'deadline'): of the student `student_id`, or of everyone for 0. Each in
-- a transaction of its own, so the caller must not be inside one. An attempt whose answers
-- reached the centre otherwise (test_answers_from) is left alone.
-- Internal: the client's account may not call it (db/accounts.sql).
DROP PROCEDURE IF EXISTS internal_end_overdue;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE internal_end_overdue(IN student_id INT)
  MODIFIES SQL DATA
whole: BEGIN
  DECLARE done INT DEFAULT 0;
  DECLARE log_id, account_id, test_id, dis_to_id, test_to_id, attempt_try, ended, grace INT;
  DECLARE overdue CURSOR FOR
    SELECT s.id_log, l.id_account, l.id_test, tt.id_discipline_to, s.id_test_to, l.try_num
      FROM attempt_starts s
      JOIN log_test_passing l ON l.id = s.id_log
      JOIN tests t ON t.id = l.id_test
      JOIN test_to tt ON tt.id = s.id_test_to
      LEFT JOIN attempt_results r ON r.id_log = s.id_log
     WHERE r.id_log IS NULL AND l.try_num > 0 AND (student_id = 0 OR l.id_account = student_id)
       AND l.tdate + INTERVAL (t.test_time + s.extra_minutes) MINUTE + INTERVAL grace SECOND < NOW()
       AND NOT EXISTS (SELECT 1 FROM test_answers_from a JOIN test_to a_tt ON a_tt.id = a.id_test_to
                        WHERE a.id_account = l.id_account AND a.try_num = l.try_num AND a_tt.id_test = l.id_test);
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    RESIGNAL;
  END;
  -- A student with no attempt left open (nearly always, as a start is asked for) costs one look
  -- along the student's own rows instead of the cursor's pass over every open attempt.
  IF student_id <> 0 AND NOT EXISTS (
       SELECT 1 FROM log_test_passing l JOIN attempt_starts s ON s.id_log = l.id
        WHERE l.id_account = student_id AND l.try_num > 0
          AND NOT EXISTS (SELECT 1 FROM attempt_results r WHERE r.id_log = l.id)) THEN
    LEAVE whole;
  END IF;
  SET grace = IFNULL((SELECT value FROM server_settings WHERE name = 'answer_grace_seconds'), 60);
  OPEN overdue;
  ending: LOOP
    FETCH overdue INTO log_id, account_id, test_id, dis_to_id, test_to_id, attempt_try;
    IF done THEN
      LEAVE ending;
    END IF;
    START TRANSACTION;
    SELECT id INTO log_id FROM log_test_passing WHERE id = log_id FOR UPDATE;
    SELECT COUNT(*) INTO ended FROM attempt_results WHERE id_log = log_id;
    IF ended = 0 THEN
      CALL internal_end_attempt(log_id, account_id, test_id, dis_to_id, test_to_id, attempt_try, 'deadline');
    END IF;
    COMMIT;
    -- Only the FETCH may say the rows are over (a statement of the ending could say so too).
    SET done = 0;
  END LOOP;
  CLOSE overdue;
END //
DELIMITER ;

-- attempt_check(session, test_to_id, try_num): the window's look at its running attempt every
-- few seconds: the desk is heard from (refused when another desk took the attempt over) and one
-- row comes back: the deadline (with the minutes staff added), now_ and finished (1 when the
-- attempt was ended elsewhere, by staff or the server).
DROP PROCEDURE IF EXISTS attempt_check;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_check(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT, IN attempt_try INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE log_id, student_id, test_id, dis_to_id, finished INT;
  DECLARE deadline, now_unix BIGINT;
  CALL attempt_of(session_key, test_to_id, attempt_try, log_id, student_id, test_id, dis_to_id, deadline, now_unix, finished);
  IF finished = 0 THEN
    CALL internal_desk_seen(log_id, session_key);
  END IF;
  SELECT deadline, now_unix AS now_, finished;
END //
DELIMITER ;

-- attempt_focus(session, test_to_id, try_num, lost): the test window lost (1) or got back (0) the
-- keyboard; the server counts the losses and adds up their time by its own clock. A second loss
-- without a return in between changes nothing, nor does a return without a loss, nor a report
-- from a desk that no longer runs the attempt.
DROP PROCEDURE IF EXISTS attempt_focus;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_focus(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN test_to_id INT, IN attempt_try INT, IN is_lost INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE log_id, student_id, test_id, dis_to_id, finished INT;
  DECLARE deadline, now_unix BIGINT;
  CALL attempt_of(session_key, test_to_id, attempt_try, log_id, student_id, test_id, dis_to_id, deadline, now_unix, finished);
  IF finished = 0 THEN
    IF is_lost <> 0 THEN
      UPDATE attempt_starts SET focus_losses = focus_losses + 1, focus_lost_since = NOW()
       WHERE id_log = log_id AND focus_lost_since IS NULL AND IFNULL(id_session = internal_session_id(session_key), 1);
    ELSE
      UPDATE attempt_starts SET focus_lost_seconds = focus_lost_seconds + TIMESTAMPDIFF(SECOND, focus_lost_since, NOW()),
                                focus_lost_since = NULL
       WHERE id_log = log_id AND focus_lost_since IS NOT NULL AND IFNULL(id_session = internal_session_id(session_key), 1);
    END IF;
  END IF;
END //
DELIMITER ;

-- attempt_prepare(session): called by the student's program once at login. MariaDB reads (parses)
-- a stored procedure the first time a connection calls it, and on exam day every student's
-- connection is new: the start's and the finish's procedures are called here with ids that match
-- nothing, so that this work is done while students log in, minutes before the start, and not
-- all at the start's instant. Each of them refuses at once and changes nothing. The attempt's
-- rows and its key are read for no attempt: a statement's first run on a connection takes memory
-- the connection keeps, and a thousand first runs at the start's instant cost the server a good
-- part of its time in fresh memory. Gives those two empty results, or a refusal of the session.
DROP PROCEDURE IF EXISTS attempt_prepare;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE attempt_prepare(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE student_id, no_score, no_mark INT;
  DECLARE acting_role VARCHAR(16);
  -- The session is checked as everywhere: its refusal reaches the caller.
  CALL session_account(session_key, 'STU', student_id, acting_role);
  quiet: BEGIN
    DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END;
    -- No account has the id -1: read, it ends nothing. The student's own attempts left past
    -- their time are ended at this login by the program, which tells the student so.
    CALL internal_end_overdue(-1);
    CALL attempt_begin(session_key, 0, 0);
    CALL attempt_load(session_key, 0, 0);
    CALL internal_attempt_rows(student_id, 0, 0, 0);
    CALL internal_attempt_key(0, student_id, 0, 0);
    CALL attempt_clock(session_key, 0, 0);
    CALL attempt_save(session_key, 0, 0, 0, 0);
    CALL attempt_check(session_key, 0, 0);
    CALL attempt_ticks_of(session_key, 0, 0);
    CALL attempt_finish(session_key, 0, 0);
    CALL internal_desk_seen(0, session_key);
    CALL internal_score_attempt(0, student_id, 0, 0, no_score, no_mark);
    CALL internal_end_attempt(NULL, student_id, 0, 0, 0, 0, 'student');
  END quiet;
END //
DELIMITER ;
