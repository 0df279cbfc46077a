-- Brings a database made by an earlier db/schema.sql up to the current one. Every step may run
-- again: scripts/db applies this file at every start, and a centre's administrator runs it once
-- on its server after installing a new version (mariadb ravn < db/upgrade.sql).
USE ravn;

-- The draw's slots carry their test and their place in the draw, and the attempt's key is
-- unique over them (see test_quests_to in schema.sql). The new key is added before the old one
-- goes, so the account's foreign key always has a key to use.
ALTER TABLE test_quests_to
  ADD COLUMN IF NOT EXISTS id_test INT NULL,
  ADD COLUMN IF NOT EXISTS slot INT NULL;
ALTER TABLE test_quests_to
  ADD UNIQUE KEY IF NOT EXISTS uq_test_quests_to_attempt (id_account, try_num, id_test, slot);
ALTER TABLE test_quests_to DROP KEY IF EXISTS ix_test_quests_to_attempt;
