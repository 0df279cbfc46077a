-- Brings a running centre database made by an older db/schema.sql up to the present one. Every
-- step may be run again and changes no stored row: run it with
--   mariadb -uroot ravn < db/upgrade.sql
-- Steps are appended, oldest first.

-- The client's account connects over TLS only. Accounts of another name (a client built with
-- its own VESK_DB_USER) need the same statement with their name.
ALTER USER IF EXISTS 'vesk'@'%' REQUIRE SSL;
ALTER USER IF EXISTS 'vesk'@'localhost' REQUIRE SSL;

-- The login on the server: wrong passwords counted per account, the sessions it opens, and
-- the procedure log_in, as db/schema.sql has them.

-- Wrong passwords in a row per account, counted by log_in; last_failure is the server's clock
-- in UTC. A successful login sets failures back to 0.
CREATE TABLE IF NOT EXISTS login_failures (
  id_account INT NOT NULL PRIMARY KEY,
  failures INT NOT NULL DEFAULT 0,
  last_failure DATETIME(6) NULL,
  CONSTRAINT fk_login_failures_account FOREIGN KEY (id_account) REFERENCES accounts_list(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

-- The sessions log_in opens. The client holds the token (128 random bits); the server keeps
-- only its SHA-256, so whoever reads this table cannot act in a session. id_account is the
-- account that logged in, priv_name the role the session acts in, id_substitute the account
-- an administrator opened with "/id=" (NULL otherwise). Times are UTC.
CREATE TABLE IF NOT EXISTS sessions (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  token_hash BINARY(32) NOT NULL,
  id_account INT NOT NULL,
  priv_name VARCHAR(16) NOT NULL,
  id_substitute INT NULL,
  created DATETIME NOT NULL,
  last_used DATETIME NOT NULL,
  UNIQUE KEY uq_sessions_token (token_hash),
  CONSTRAINT fk_sessions_account FOREIGN KEY (id_account) REFERENCES accounts_list(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

-- log_in: what it checks and returns is said in db/schema.sql; the body is the same.
DROP PROCEDURE IF EXISTS log_in;
DELIMITER //
CREATE PROCEDURE log_in(IN typed_login TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci,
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
    SET new_token = RANDOM_BYTES(16);
    INSERT INTO sessions(token_hash, id_account, priv_name, id_substitute, created, last_used)
      VALUES (UNHEX(SHA2(new_token, 256)), found_id, found_role, substitute_id, now_utc, now_utc);
  END checks;
  COMMIT;

  SELECT outcome, wait_seconds,
         IF(outcome = 0, HEX(new_token), NULL) AS token,
         IF(outcome = 0, acting_id, NULL) AS id_account,
         IF(outcome = 0, found_role, NULL) AS priv_name,
         IF(outcome = 0, found_info, NULL) AS user_info,
         IF(outcome = 3, IFNULL(found_cause, ''), NULL) AS lock_cause;
END //
DELIMITER ;
