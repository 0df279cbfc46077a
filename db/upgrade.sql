-- Brings a running centre database made by an older db/schema.sql up to the present one. Every
-- step may be run again and changes no stored row: run it with
--   mariadb -uroot ravn < db/upgrade.sql
-- Steps are appended, oldest first.

-- The client's account connects over TLS only. Accounts of another name (a client built with
-- its own VESK_DB_USER) need the same statement with their name.
ALTER USER IF EXISTS 'vesk'@'%' REQUIRE SSL;
ALTER USER IF EXISTS 'vesk'@'localhost' REQUIRE SSL;
