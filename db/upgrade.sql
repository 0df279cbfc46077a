-- Brings a running centre database made by an older db/schema.sql up to the present one. Every
-- step may be run again and changes no stored row. The procedures and the accounts follow it:
--   cat db/upgrade.sql db/procedures/*.sql db/accounts.sql | mariadb -uroot ravn
-- Steps are appended, oldest first.

-- The shared account 'vesk' of older clients, which opened every table, is left as it is for
-- the centre's other programs; this client has an account of its own (db/accounts.sql). Once
-- every desk runs this client, drop it (see the end of this file).

-- The login on the server: wrong passwords counted per account and the sessions log_in opens,
-- as db/schema.sql has them.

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

-- Settings of the server's procedures, as db/schema.sql has them; stored values are kept.
CREATE TABLE IF NOT EXISTS server_settings (
  name VARCHAR(64) NOT NULL PRIMARY KEY,
  value INT NOT NULL
) ENGINE=InnoDB;
INSERT IGNORE INTO server_settings(name, value) VALUES ('session_idle_hours', 12), ('answer_grace_seconds', 60),
  ('silent_seconds', 120);

-- The attempt on the server, as db/schema.sql has it.
-- The attempts started through attempt_begin: the test-in-discipline the attempt was started
-- from (log_test_passing knows only the test) and whether its clock was started (once: the
-- start of the clock moves the log row's time to that moment, and cannot move it again).
-- For the staff's view of a running exam: the session whose desk runs the attempt now (a desk
-- that loads the attempt takes it over; the other desk's next save is refused), when that desk
-- was last heard from (a save or its window's check every few seconds), the minutes staff added
-- to the test's time, and how often and how long the test window lost the keyboard to another
-- program (focus_lost_since: lost now, since then).
CREATE TABLE IF NOT EXISTS attempt_starts (
  id_log INT NOT NULL PRIMARY KEY,
  id_test_to INT NOT NULL,
  clock_started DATETIME NULL,
  id_session INT NULL,
  last_seen DATETIME NULL,
  extra_minutes INT NOT NULL DEFAULT 0,
  focus_losses INT NOT NULL DEFAULT 0,
  focus_lost_seconds INT NOT NULL DEFAULT 0,
  focus_lost_since DATETIME NULL,
  CONSTRAINT fk_attempt_starts_log FOREIGN KEY (id_log) REFERENCES log_test_passing(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

-- The answers of running attempts as the server holds them, a row per answer of the attempt's
-- set that the student ticked or unticked, with the server's time of the last change; from_file
-- is 1 for a tick that reached the server only through a result file staff imported. The
-- attempt is its start's row of log_test_passing (id_log): a retake's attempt 1 is another
-- row than the cleared attempt 1 was.
CREATE TABLE IF NOT EXISTS attempt_ticks (
  id_log INT NOT NULL,
  id_answer INT NOT NULL,
  checked TINYINT NOT NULL,
  changed_at DATETIME(6) NOT NULL,
  from_file TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (id_log, id_answer),
  CONSTRAINT fk_attempt_ticks_log FOREIGN KEY (id_log) REFERENCES log_test_passing(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

-- Attempts the server finished: the score (0..100) and the mark it gave, when, whether the
-- mark was written (a discipline that had a mark keeps it) and who ended it: 'student' (the
-- finish), 'deadline' (the server, once the time was over without a finish) or 'staff'.
CREATE TABLE IF NOT EXISTS attempt_results (
  id_log INT NOT NULL PRIMARY KEY,
  score TINYINT NOT NULL,
  mark TINYINT NOT NULL,
  mark_written TINYINT NOT NULL,
  finished_at DATETIME NOT NULL,
  ended_by VARCHAR(8) NOT NULL DEFAULT 'student',
  CONSTRAINT fk_attempt_results_log FOREIGN KEY (id_log) REFERENCES log_test_passing(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

-- What staff did to running attempts from the exam page or vesk-admin: 'extend' (minutes
-- added), 'finish' (ended now) or 'new_try' (the test cleared for a new try), by whom (the
-- session's account and role) and when (server time).
CREATE TABLE IF NOT EXISTS exam_actions (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_log INT NOT NULL,
  action VARCHAR(16) NOT NULL,
  minutes INT NULL,
  id_account INT NOT NULL,
  priv_name VARCHAR(16) NOT NULL,
  done_at DATETIME NOT NULL,
  KEY ix_exam_actions_log (id_log)
) ENGINE=InnoDB;

-- A database upgraded before the exam page came has these tables without its columns.
-- ADD COLUMN IF NOT EXISTS is MariaDB's; MySQL 8 refuses it (its upgrades add them by hand).
ALTER TABLE attempt_starts
  ADD COLUMN IF NOT EXISTS id_session INT NULL,
  ADD COLUMN IF NOT EXISTS last_seen DATETIME NULL,
  ADD COLUMN IF NOT EXISTS extra_minutes INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS focus_losses INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS focus_lost_seconds INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS focus_lost_since DATETIME NULL;
ALTER TABLE attempt_results ADD COLUMN IF NOT EXISTS ended_by VARCHAR(8) NOT NULL DEFAULT 'student';

-- When staff last corrected a question's or an answer's text, as db/schema.sql has it (the
-- attempt sheet marks a text corrected after the attempt). ADD COLUMN IF NOT EXISTS is MariaDB's.
ALTER TABLE test_quests ADD COLUMN IF NOT EXISTS changed_at DATETIME NULL;
ALTER TABLE tq_answers ADD COLUMN IF NOT EXISTS changed_at DATETIME NULL;

-- The procedures (db/procedures/) and the accounts (db/accounts.sql) are loaded after this
-- file, as on a new database.

-- What is left to do by hand, printed for whoever runs the upgrade.
SELECT IF(EXISTS (SELECT 1 FROM mysql.user WHERE user = 'vesk'),
          'The old shared account vesk still opens every table. Once every desk runs the new client, drop it: DROP USER ''vesk''@''%'', ''vesk''@''localhost'';',
          'The old shared account vesk is gone.') AS upgrade_note;
