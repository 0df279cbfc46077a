-- Result files: the answers of an attempt whose end did not reach the server, sent by the
-- student and imported by staff. The server scores them as it scores a finish, and says which
-- answers it learns only from the file and when it last heard from the attempt's desk, for staff
-- to judge a file that anyone could have written.

-- result_import(session, account_id, test_to_id, try_num, answer_ids, store_it): the attempt
-- `try_num` of account `account_id` at the test of `test_to_id` with the answers of the file
-- (their ids separated by commas, as the file lists them). The file's answers become the
-- attempt's ticks (those the desk had not sent marked as from the file; ticks of the desk that
-- the file lacks were taken back before the end) and are scored. With store_it the attempt is
-- ended as a finish ends it (internal_end_attempt); without, the caller rolls its transaction
-- back. Checking is for administrators, methodists and directors, storing for administrators and
-- methodists. One row: outcome (0 scored, 1 the attempt never began, 2 its answers are stored
-- already), score, mark, mark_written, kept_mark (the discipline's mark that stays, when the new
-- one was not written), from_file (the file's answers the desk never sent), last_heard (when the
-- server last heard from the attempt's desk, "dd.mm.yyyy hh:mm:ss", NULL when never).
-- An answer that is no number, or not of the attempt's set, fails the call. With answer_ids NULL
-- nothing is written or scored: the row says only whether the attempt began or is stored.
DROP PROCEDURE IF EXISTS result_import;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE result_import(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN account_id INT, IN test_to_id INT, IN attempt_try INT,
    IN answer_ids TEXT CHARACTER SET ascii, IN store_it INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id, log_id, test_id, dis_to_id, answer_id, new_score, new_mark, only_file INT DEFAULT NULL;
  DECLARE acting_role VARCHAR(16);
  DECLARE rest, item TEXT CHARACTER SET ascii;
  DECLARE listed TEXT CHARACTER SET ascii DEFAULT '';
  DECLARE heard DATETIME;
  DECLARE stored INT DEFAULT 0;
  CALL session_account(session_key, IF(store_it <> 0, 'ADM,MET', 'ADM,MET,VESKDIR'), acting_id, acting_role);
  SELECT tt.id_test, tt.id_discipline_to INTO test_id, dis_to_id FROM test_to tt WHERE tt.id = test_to_id;
  SELECT MIN(l.id) INTO log_id FROM log_test_passing l
   WHERE l.id_test = test_id AND l.id_account = account_id AND l.try_num = attempt_try AND attempt_try > 0;
  IF log_id IS NULL THEN
    SELECT 1 AS outcome, 0 AS score, 0 AS mark, 0 AS mark_written, NULL AS kept_mark, 0 AS from_file, NULL AS last_heard;
  ELSE
    SET stored = EXISTS (SELECT 1 FROM attempt_results r WHERE r.id_log = log_id)
                 OR EXISTS (SELECT 1 FROM test_answers_from a JOIN test_to a_tt ON a_tt.id = a.id_test_to
                             WHERE a.id_account = account_id AND a.try_num = attempt_try AND a_tt.id_test = test_id);
  END IF;
  IF log_id IS NOT NULL AND stored <> 0 THEN
    SELECT 2 AS outcome, 0 AS score, 0 AS mark, 0 AS mark_written, NULL AS kept_mark, 0 AS from_file, NULL AS last_heard;
  ELSEIF log_id IS NOT NULL AND answer_ids IS NULL THEN
    SELECT 0 AS outcome, 0 AS score, 0 AS mark, 0 AS mark_written, NULL AS kept_mark, 0 AS from_file, NULL AS last_heard;
  ELSEIF log_id IS NOT NULL THEN
    SELECT GREATEST(IFNULL((SELECT MAX(k.changed_at) FROM attempt_ticks k WHERE k.id_log = log_id AND k.from_file = 0),
                           '1000-01-01'),
                    IFNULL((SELECT s.clock_started FROM attempt_starts s WHERE s.id_log = log_id), '1000-01-01'))
      INTO heard;
    SET only_file = 0, rest = answer_ids;
    WHILE rest <> '' DO
      SET item = TRIM(SUBSTRING_INDEX(rest, ',', 1));
      SET rest = IF(LOCATE(',', rest) > 0, SUBSTRING(rest, LOCATE(',', rest) + 1), '');
      IF item NOT REGEXP '^[0-9]{1,9}$' THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Список ответов файла повреждён.';
      END IF;
      SET answer_id = CAST(item AS UNSIGNED);
      IF NOT EXISTS (SELECT 1 FROM tq_answers a JOIN test_quests_to tqt ON tqt.id_test_quests = a.id_quest
                      JOIN test_quests tq ON tq.id = a.id_quest
                      WHERE a.id = answer_id AND tq.id_test = test_id AND tqt.id_account = account_id
                        AND tqt.try_num = attempt_try) THEN
        SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Ответ файла не относится к вопросам этой попытки.';
      END IF;
      IF FIND_IN_SET(answer_id, listed) = 0 THEN
        SET listed = CONCAT(listed, IF(listed = '', '', ','), answer_id);
        IF NOT EXISTS (SELECT 1 FROM attempt_ticks k WHERE k.id_log = log_id AND k.id_answer = answer_id
                                                        AND k.checked = 1 AND k.from_file = 0) THEN
          SET only_file = only_file + 1;
        END IF;
        INSERT INTO attempt_ticks(id_log, id_answer, checked, changed_at, from_file)
          VALUES (log_id, answer_id, 1, NOW(6), 1)
          ON DUPLICATE KEY UPDATE from_file = IF(checked = 1, from_file, 1), changed_at = IF(checked = 1, changed_at, NOW(6)),
                                  checked = 1;
      END IF;
    END WHILE;
    UPDATE attempt_ticks SET checked = 0
     WHERE id_log = log_id AND checked = 1 AND FIND_IN_SET(id_answer, listed) = 0;
    IF store_it <> 0 THEN
      CALL internal_end_attempt(log_id, account_id, test_id, dis_to_id, test_to_id, attempt_try, 'file');
      SELECT 0 AS outcome, r.score, r.mark, r.mark_written,
             IF(r.mark_written = 0 AND r.mark >= 3,
                (SELECT m.mark FROM marks m WHERE m.id_account = account_id AND m.id_discipline_to = dis_to_id), NULL) AS kept_mark,
             only_file AS from_file,
             IF(heard > '1000-01-01', DATE_FORMAT(heard, '%d.%m.%Y %H:%i:%s'), NULL) AS last_heard
        FROM attempt_results r WHERE r.id_log = log_id;
    ELSE
      CALL internal_score_attempt(log_id, account_id, test_id, attempt_try, new_score, new_mark);
      SELECT 0 AS outcome, new_score AS score, new_mark AS mark, 0 AS mark_written,
             (SELECT m.mark FROM marks m WHERE m.id_account = account_id AND m.id_discipline_to = dis_to_id) AS kept_mark,
             only_file AS from_file,
             IF(heard > '1000-01-01', DATE_FORMAT(heard, '%d.%m.%Y %H:%i:%s'), NULL) AS last_heard;
    END IF;
  END IF;
END //
DELIMITER ;
