-- The database's accounts, loaded after the procedures (db/procedures/); every statement may
-- run again.
--
-- ravn_owner owns the centre's tables and is the definer of every procedure: the procedures
-- run with its rights. Nobody logs in as it (ACCOUNT LOCK).
CREATE USER IF NOT EXISTS 'ravn_owner'@'localhost' ACCOUNT LOCK;
ALTER USER 'ravn_owner'@'localhost' ACCOUNT LOCK;
GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON ravn.* TO 'ravn_owner'@'localhost';

-- The client's own account. Its name and password are the client's build settings
-- VESK_DB_USER / VESK_DB_PASSWORD (these are their defaults), so every desk holds them: they
-- open the procedures and nothing else: no table, no function, nothing of mysql.*. The server
-- refuses it any connection without TLS.
CREATE USER IF NOT EXISTS 'vesk_desk'@'%' IDENTIFIED BY 'vesk-desk-2026' REQUIRE SSL;
CREATE USER IF NOT EXISTS 'vesk_desk'@'localhost' IDENTIFIED BY 'vesk-desk-2026' REQUIRE SSL;
ALTER USER 'vesk_desk'@'%' REQUIRE SSL;
ALTER USER 'vesk_desk'@'localhost' REQUIRE SSL;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'vesk_desk'@'%', 'vesk_desk'@'localhost';

-- EXECUTE on every procedure of ravn but the internal ones, which run only inside the others:
-- session_account, attempt_of and those named internal_*. The GRANT statements are made from the
-- procedures' names as the server lists them (no other text goes into them), by a procedure that
-- lives only while this file runs.
DROP PROCEDURE IF EXISTS ravn.grant_client_procedures;
DELIMITER //
CREATE PROCEDURE ravn.grant_client_procedures()
BEGIN
  DECLARE done INT DEFAULT 0;
  DECLARE name VARCHAR(64);
  DECLARE client_host VARCHAR(16);
  DECLARE procedures CURSOR FOR
    SELECT r.routine_name, h.host
      FROM information_schema.routines r
      JOIN (SELECT '%' AS host UNION ALL SELECT 'localhost') h
     WHERE r.routine_schema = 'ravn' AND r.routine_type = 'PROCEDURE'
       AND r.routine_name NOT IN ('session_account', 'attempt_of', 'grant_client_procedures')
       AND r.routine_name NOT LIKE 'internal\_%';
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;
  OPEN procedures;
  granting: LOOP
    FETCH procedures INTO name, client_host;
    IF done THEN
      LEAVE granting;
    END IF;
    SET @grant_text = CONCAT('GRANT EXECUTE ON PROCEDURE ravn.`', name, '` TO ''vesk_desk''@''', client_host, '''');
    PREPARE granting_statement FROM @grant_text;
    EXECUTE granting_statement;
    DEALLOCATE PREPARE granting_statement;
  END LOOP;
  CLOSE procedures;
END //
DELIMITER ;
CALL ravn.grant_client_procedures();
DROP PROCEDURE ravn.grant_client_procedures;
FLUSH PRIVILEGES;
