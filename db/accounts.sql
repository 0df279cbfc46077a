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
-- open the procedures and nothing else. The server refuses it any connection without TLS.
CREATE USER IF NOT EXISTS 'vesk_desk'@'%' IDENTIFIED BY 'vesk-desk-2026' REQUIRE SSL;
CREATE USER IF NOT EXISTS 'vesk_desk'@'localhost' IDENTIFIED BY 'vesk-desk-2026' REQUIRE SSL;
ALTER USER 'vesk_desk'@'%' REQUIRE SSL;
ALTER USER 'vesk_desk'@'localhost' REQUIRE SSL;
GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON ravn.* TO 'vesk_desk'@'%';
GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON ravn.* TO 'vesk_desk'@'localhost';
FLUSH PRIVILEGES;
