-- The server's procedures: the only way the client reads or changes the centre's data. The
-- client's account may run them and nothing else; each runs with the rights of the account
-- ravn_owner, which owns the tables and cannot log in (db/accounts.sql). Every procedure but
-- log_in takes the session key that log_in handed out as its first argument and begins with
-- session_account, which refuses an unknown or expired session and a role the operation is not
-- for. A student's procedures act on the session's own account, whatever ids they are given.
--
-- The files of this folder are loaded in the order of their names, after db/schema.sql on a
-- new database and after db/upgrade.sql on an existing one; each drops and creates its
-- procedures, so loading them again is harmless. Plain procedure syntax that MySQL 8 also
-- takes; where a MariaDB-only construct is used, a comment says so. No statement is built
-- from an argument's text.

-- session_account(session, roles, account, role): the account the session acts for (the
-- substituted one for an administrator's "/id=") and the role it acts in, when the session is
-- known, not idle for longer than the setting session_idle_hours (12 by default) and its role
-- is one of `roles`. `roles` is a list of role codes separated by commas; two words stand for
-- groups of them: STAFF is every role but a student's, TEACHING every role but a student's and
-- a consultant's. Anything else fails with a message the program shows as it is. The session's
-- last use is written at most once a minute, so a busy exam does not write it on every call.
DROP PROCEDURE IF EXISTS session_account;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE session_account(
    IN session_key VARCHAR(64) CHARACTER SET ascii, IN roles VARCHAR(100) CHARACTER SET ascii,
    OUT acting_id INT, OUT acting_role VARCHAR(16) CHARACTER SET utf8mb4)
  MODIFIES SQL DATA
BEGIN
  DECLARE found_id INT DEFAULT NULL;
  DECLARE found_used DATETIME;
  DECLARE idle_hours INT;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET found_id = NULL;

  SET acting_id = NULL, acting_role = NULL;
  -- 32 hexadecimal digits (UNHEX gives NULL for anything else); every call of the program
  -- passes here, so the checks are few statements: the session and the setting in one read.
  IF session_key IS NULL OR LENGTH(session_key) <> 32 OR UNHEX(session_key) IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Сеанс работы не открыт. Войдите в программу заново.';
  END IF;
  SELECT s.id, IFNULL(s.id_substitute, s.id_account), s.priv_name, s.last_used,
         IFNULL((SELECT value FROM server_settings WHERE name = 'session_idle_hours'), 12)
    INTO found_id, acting_id, acting_role, found_used, idle_hours
    FROM sessions s WHERE s.token_hash = UNHEX(SHA2(UNHEX(session_key), 256));
  IF found_id IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Сеанс работы не открыт. Войдите в программу заново.';
  END IF;
  IF found_used < UTC_TIMESTAMP() - INTERVAL idle_hours HOUR THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Сеанс работы завершён: программа долго не обращалась к серверу. Войдите в программу заново.';
  END IF;
  IF NOT (FIND_IN_SET(acting_role, roles) > 0
          OR (FIND_IN_SET('STAFF', roles) > 0 AND acting_role <> 'STU')
          OR (FIND_IN_SET('TEACHING', roles) > 0 AND acting_role NOT IN ('STU', 'CON'))) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Недостаточно прав для этого действия.';
  END IF;
  IF found_used < UTC_TIMESTAMP() - INTERVAL 1 MINUTE THEN
    UPDATE sessions SET last_used = UTC_TIMESTAMP() WHERE id = found_id;
  END IF;
END //
DELIMITER ;

-- internal_staff_first(): the statements of this connection go before the students' in the
-- server's pool of threads from now on. Staff connections ask for it (at login, and the exam
-- page at each read, for a connection opened again since), so that the exam page and staff's
-- actions are not kept waiting behind a thousand students starting or finishing at once.
-- thread_pool_priority is MariaDB's; a server without it (MySQL) refuses the setting,
-- and the refusal is let pass.
-- Internal: the client's account may not call it (db/accounts.sql).
DROP PROCEDURE IF EXISTS internal_staff_first;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE internal_staff_first()
  NO SQL
BEGIN
  DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END;
  SET SESSION thread_pool_priority = 'high';
END //
DELIMITER ;

-- log_in(typed_login, password_hash): the login check, decided by the server alone, and a new
-- session for the account. typed_login is the login as typed: it is trimmed, and the account
-- is found by its name in any case. An administrator may append "/id=<number>" (decimal, or
-- hexadecimal after $, x or 0x, as the client has always read it) to work as a student in the
-- cabinet of that account; for any other role the text after "/id=" is ignored.
-- password_hash is the client's PasswordHash of the typed password, compared with apsw exactly.
--
-- Wrong passwords are counted per account in login_failures, whichever client asks: after
-- three in a row every further try waits 2 s longer than the one before (2, 4, 6 ... at most
-- 30 s) from the last failure, by the server's clock. A try inside the wait is answered with
-- the seconds left and neither checked nor counted; a successful login starts the count over.
-- The account's row of login_failures stays locked for the whole check, so tries sent at
-- once are taken one after the other and cannot slip past the wait together.
--
-- One row comes back:
--   outcome       0 logged in, 1 no such account, 2 wrong password, 3 blocked, 4 the stored
--                 hash is the all-zero one that many passwords share (no login by it),
--                 5 too early (nothing checked), 6 the text after "/id=" is no number
--   wait_seconds  for 5 the seconds left; for 2 the wait before the next try (0: none)
--   token         the new session's token, 32 hexadecimal digits      } only for 0
--   id_account    the account the program acts for, priv_name the     }
--   user_info     role it acts in, user_info the main screen's line    }
--   lock_cause    why the account is blocked (only for 3)
-- The session keeps only the SHA-256 of the token's 16 bytes; a successful login also removes
-- up to 20 sessions that are long over (idle a day past session_idle_hours). The procedure commits its own
-- transaction, so it is called outside one.
DROP PROCEDURE IF EXISTS log_in;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE log_in(IN typed_login TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci,
                        IN password_hash VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci)
  MODIFIES SQL DATA
BEGIN
  DECLARE login_name, substitute, digits TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
  DECLARE mark_at INT;
  DECLARE found_id, found_active, found_session INT DEFAULT NULL;
  DECLARE found_hash, found_role, found_group VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
  DECLARE found_cause, found_note, found_info VARCHAR(400) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
  DECLARE failed_tries INT DEFAULT 0;
  DECLARE failed_at, now_utc DATETIME(6);
  DECLARE wait_after INT;
  DECLARE acting_number DECIMAL(65, 0);
  DECLARE acting_id, substitute_id INT DEFAULT NULL;
  DECLARE new_token VARBINARY(16);
  DECLARE outcome, wait_seconds INT DEFAULT 0;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET found_id = NULL;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    RESIGNAL;
  END;

  SET login_name = TRIM(typed_login), substitute = '';
  SET mark_at = LOCATE('/id=', login_name);
  IF mark_at > 0 THEN
    SET substitute = TRIM(SUBSTRING(login_name, mark_at + 4));
    SET login_name = TRIM(LEFT(login_name, mark_at - 1));
  END IF;

  SELECT al.id, al.apsw, al.is_active, al.lock_cause, p.priv_name, p.priv_note,
         CONCAT(ai.last_name, ' ', ai.first_name, ' ', ai.middle_name, ', ', p.priv_note),
         g.gname, ses_num(al.id)
    INTO found_id, found_hash, found_active, found_cause, found_role, found_note, found_info,
         found_group, found_session
    FROM accounts_list al
    LEFT JOIN privileges p ON p.id = al.id_priv
    LEFT JOIN accounts_info ai ON ai.id_account = al.id
    LEFT JOIN group_struct gs ON gs.id_account = al.id
    LEFT JOIN `groups` g ON g.id = gs.id_group
   WHERE LOWER(al.aname) = LOWER(login_name)
   LIMIT 1;

  checks: BEGIN
    IF found_id IS NULL THEN
      SET outcome = 1;
      LEAVE checks;
    END IF;

    START TRANSACTION;
    INSERT INTO login_failures(id_account, failures) VALUES (found_id, 0)
      ON DUPLICATE KEY UPDATE failures = failures;
    SELECT lf.failures, lf.last_failure INTO failed_tries, failed_at
      FROM login_failures lf WHERE lf.id_account = found_id FOR UPDATE;
    SET now_utc = UTC_TIMESTAMP(6);
    IF failed_tries >= 3 THEN
      SET wait_after = LEAST(2 * (failed_tries - 2), 30);
      -- Whole seconds rounded up, and never more than the wait itself should the clock have
      -- been set back.
      SET wait_seconds = GREATEST(0, LEAST(wait_after,
          (wait_after * 1000000 - TIMESTAMPDIFF(MICROSECOND, failed_at, now_utc) + 999999) DIV 1000000));
      IF wait_seconds > 0 THEN
        SET outcome = 5;
        LEAVE checks;
      END IF;
    END IF;

    IF found_hash = '0000000000000000' THEN
      SET outcome = 4;
      LEAVE checks;
    END IF;
    IF CAST(found_hash AS BINARY) <> CAST(password_hash AS BINARY) OR password_hash IS NULL THEN
      SET failed_tries = failed_tries + 1;
      UPDATE login_failures SET failures = failed_tries, last_failure = now_utc
       WHERE id_account = found_id;
      SET wait_seconds = IF(failed_tries < 3, 0, LEAST(2 * (failed_tries - 2), 30));
      SET outcome = 2;
      LEAVE checks;
    END IF;
    IF IFNULL(found_active, 0) <> 1 THEN
      SET outcome = 3;
      LEAVE checks;
    END IF;

    SET acting_id = found_id;
    IF substitute <> '' AND found_role = 'ADM' THEN
      SET digits = substitute, acting_number = NULL;
      IF LEFT(digits, 1) IN ('-', '+') THEN
        SET digits = SUBSTRING(digits, 2);
      END IF;
      IF digits REGEXP '^[0-9]{1,60}$' THEN
        SET acting_number = CAST(digits AS DECIMAL(65, 0));
      ELSEIF digits REGEXP '^([$]|0?[xX])[0-9a-fA-F]+$' THEN
        SET digits = TRIM(LEADING '0' FROM SUBSTRING(digits, IF(LEFT(digits, 1) = '0', 3, 2)));
        IF CHAR_LENGTH(digits) <= 15 THEN
          SET acting_number = CAST(CONV(IF(digits = '', '0', digits), 16, 10) AS DECIMAL(65, 0));
        END IF;
      END IF;
      IF LEFT(substitute, 1) = '-' THEN
        SET acting_number = -acting_number;
      END IF;
      IF acting_number IS NULL OR acting_number NOT BETWEEN -2147483648 AND 2147483647 THEN
        SET outcome = 6;
        LEAVE checks;
      END IF;
      SET acting_id = acting_number, substitute_id = acting_number, found_role = 'STU';
    END IF;

    -- The main screen's line: name and role, for a student with group and session number; an
    -- account without personal data shows its role's note.
    IF found_info IS NULL THEN
      SET found_info = found_note;
    ELSEIF UPPER(found_role) = 'STU' THEN
      SET found_info = CONCAT(found_info, ' (гр.', IFNULL(found_group, ''), ', сессия №',
                              IFNULL(found_session, ''), ')');
    END IF;
    UPDATE login_failures SET failures = 0, last_failure = NULL WHERE id_account = found_id;
    -- Sessions idle past the setting can never be used again: each login clears a few of them,
    -- so the table does not grow for ever. A day more than the setting, so that a desk coming
    -- back after the setting is still told that its session ended rather than that it has none.
    DELETE FROM sessions
     WHERE last_used < now_utc - INTERVAL IFNULL((SELECT value FROM server_settings WHERE name = 'session_idle_hours'), 12) HOUR
                               - INTERVAL 1 DAY
     LIMIT 20;
    SET new_token = RANDOM_BYTES(16);
    INSERT INTO sessions(token_hash, id_account, priv_name, id_substitute, created, last_used)
      VALUES (UNHEX(SHA2(new_token, 256)), found_id, found_role, substitute_id, now_utc, now_utc);
  END checks;
  COMMIT;
  IF outcome = 0 AND UPPER(found_role) <> 'STU' THEN
    CALL internal_staff_first();
  END IF;

  SELECT outcome, wait_seconds,
         IF(outcome = 0, HEX(new_token), NULL) AS token,
         IF(outcome = 0, acting_id, NULL) AS id_account,
         IF(outcome = 0, found_role, NULL) AS priv_name,
         IF(outcome = 0, found_info, NULL) AS user_info,
         IF(outcome = 3, IFNULL(found_cause, ''), NULL) AS lock_cause;
END //
DELIMITER ;
