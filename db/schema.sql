-- Schema `ravn` of the distance-education centre's client: every table the client's SQL uses,
-- the reference rows it relies on (role ids, the pass/fail mark type), the stored function
-- ses_num and the client's own database account. Text is utf8mb4 throughout; the client reads
-- and writes it through the Unicode ODBC functions and keeps it as CP1251 inside.
--
-- Foreign keys join rows that must exist together. Three columns are deliberately left without
-- one because the client writes 0 there to mean "none": group_struct.id_group (a student whose
-- group the import did not find), tests.id_discipline (a test imported without a discipline)
-- and discipline_to.id_mark_type (a plan row whose kind of assessment is unknown). The history
-- of attempts (log_test_passing, test_answers_from) keeps its rows when a test is detached
-- or deleted, so it refers to tests only by value as well.

CREATE DATABASE IF NOT EXISTS ravn CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE ravn;

-- Roles. The client relies on id 4 being the student role.
CREATE TABLE privileges (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  priv_name VARCHAR(16) NOT NULL,
  priv_note VARCHAR(100) NOT NULL DEFAULT '',
  UNIQUE KEY uq_privileges_name (priv_name)
) ENGINE=InnoDB;

INSERT INTO privileges(id, priv_name, priv_note) VALUES
  (1, 'ADM', 'Администратор'),
  (2, 'MET', 'Методист'),
  (3, 'VESKDIR', 'Директор ВЕСК'),
  (4, 'STU', 'Студент'),
  (5, 'CON', 'Консультант');

-- Login accounts. apsw is the 16-hex-digit password hash the client computes.
CREATE TABLE accounts_list (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  aname VARCHAR(64) NOT NULL,
  apsw CHAR(16) NOT NULL,
  is_active TINYINT NOT NULL DEFAULT 1,
  id_priv INT NOT NULL,
  lock_cause VARCHAR(255) NULL,
  UNIQUE KEY uq_accounts_list_aname (aname),
  CONSTRAINT fk_accounts_list_priv FOREIGN KEY (id_priv) REFERENCES privileges(id)
) ENGINE=InnoDB;

-- Regional representative offices.
CREATE TABLE dealership (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  city VARCHAR(100) NOT NULL
) ENGINE=InnoDB;

-- Personal data of an account (students and, optionally, staff).
CREATE TABLE accounts_info (
  ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_account INT NOT NULL,
  last_name VARCHAR(64) NOT NULL DEFAULT '',
  first_name VARCHAR(64) NOT NULL DEFAULT '',
  middle_name VARCHAR(64) NOT NULL DEFAULT '',
  email VARCHAR(128) NULL,
  phones VARCHAR(128) NULL,
  home_address VARCHAR(255) NULL,
  id_dealership INT NULL,
  contract VARCHAR(64) NULL,
  KEY ix_accounts_info_name (last_name, first_name, middle_name),
  CONSTRAINT fk_accounts_info_account FOREIGN KEY (id_account) REFERENCES accounts_list(id)
    ON DELETE CASCADE,
  CONSTRAINT fk_accounts_info_dealership FOREIGN KEY (id_dealership) REFERENCES dealership(id)
    ON DELETE SET NULL
) ENGINE=InnoDB;

-- Faculties (id_parent NULL) and their specialities (id_parent = the faculty).
CREATE TABLE faculties (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  fname VARCHAR(255) NOT NULL,
  id_parent INT NULL,
  CONSTRAINT fk_faculties_parent FOREIGN KEY (id_parent) REFERENCES faculties(id)
) ENGINE=InnoDB;

-- Study groups of a speciality; cdate is the first day of study.
CREATE TABLE `groups` (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  gname VARCHAR(64) NOT NULL,
  id_faculty INT NOT NULL,
  cdate DATE NOT NULL,
  KEY ix_groups_gname (gname),
  CONSTRAINT fk_groups_faculty FOREIGN KEY (id_faculty) REFERENCES faculties(id)
) ENGINE=InnoDB;

-- A student's group (one row per student; id_group 0 = not found by the import).
CREATE TABLE group_struct (
  id_account INT NOT NULL,
  id_group INT NOT NULL,
  KEY ix_group_struct_account (id_account),
  KEY ix_group_struct_group (id_group),
  CONSTRAINT fk_group_struct_account FOREIGN KEY (id_account) REFERENCES accounts_list(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE disciplines (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  dname VARCHAR(255) NOT NULL,
  KEY ix_disciplines_dname (dname)
) ENGINE=InnoDB;

-- Kinds of assessment. The client relies on id 1 being the pass/fail kind.
CREATE TABLE mark_types (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  mname VARCHAR(64) NOT NULL
) ENGINE=InnoDB;

INSERT INTO mark_types(id, mname) VALUES (1, 'зачет'), (2, 'экзамен');

-- The plan: a discipline of a speciality in one session.
CREATE TABLE discipline_to (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_faculty INT NOT NULL,
  session INT NOT NULL,
  gr_num INT NULL,
  id_discipline INT NOT NULL,
  project VARCHAR(32) NULL,
  id_mark_type INT NOT NULL DEFAULT 0,
  KEY ix_discipline_to_plan (id_faculty, session),
  KEY ix_discipline_to_mark_type (id_mark_type),
  CONSTRAINT fk_discipline_to_faculty FOREIGN KEY (id_faculty) REFERENCES faculties(id),
  CONSTRAINT fk_discipline_to_discipline FOREIGN KEY (id_discipline) REFERENCES disciplines(id)
) ENGINE=InnoDB;

-- Files attached to a discipline-in-session; attach_size in bytes.
CREATE TABLE discipline_attach (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_discipline_to INT NOT NULL,
  attach_name VARCHAR(255) NOT NULL DEFAULT '',
  attach_fname VARCHAR(255) NOT NULL,
  attach_size BIGINT NOT NULL DEFAULT 0,
  attach_body LONGBLOB NULL,
  attach_date DATE NULL,
  CONSTRAINT fk_discipline_attach_to FOREIGN KEY (id_discipline_to) REFERENCES discipline_to(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

-- Tests: qcount questions per attempt, test_time minutes, try_count attempts allowed.
CREATE TABLE tests (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  test_name VARCHAR(255) NOT NULL,
  test_note TEXT NULL,
  qcount INT NOT NULL DEFAULT 0,
  test_time INT NOT NULL DEFAULT 0,
  id_discipline INT NOT NULL DEFAULT 0,
  try_count INT NOT NULL DEFAULT 3,
  KEY ix_tests_discipline (id_discipline),
  KEY ix_tests_name (test_name)
) ENGINE=InnoDB;

-- Tests attached to a discipline-in-session.
CREATE TABLE test_to (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_discipline_to INT NOT NULL,
  id_test INT NOT NULL,
  CONSTRAINT fk_test_to_discipline_to FOREIGN KEY (id_discipline_to) REFERENCES discipline_to(id)
    ON DELETE CASCADE,
  CONSTRAINT fk_test_to_test FOREIGN KEY (id_test) REFERENCES tests(id) ON DELETE CASCADE
) ENGINE=InnoDB;

-- Questions; gr_num is the question group, one question per group goes into a set.
CREATE TABLE test_quests (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_test INT NOT NULL,
  qtext TEXT NOT NULL,
  gr_num INT NOT NULL DEFAULT 0,
  -- When staff last corrected the text (server time, as log_test_passing.tdate); NULL: as imported.
  changed_at DATETIME NULL,
  KEY ix_test_quests_group (id_test, gr_num),
  CONSTRAINT fk_test_quests_test FOREIGN KEY (id_test) REFERENCES tests(id) ON DELETE CASCADE
) ENGINE=InnoDB;

-- Pictures (BMP) of a question; letter = character position in the text.
CREATE TABLE test_quests_img (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_quest INT NOT NULL,
  img LONGBLOB NOT NULL,
  letter INT UNSIGNED NOT NULL DEFAULT 0,
  CONSTRAINT fk_test_quests_img_quest FOREIGN KEY (id_quest) REFERENCES test_quests(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE tq_answers (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_quest INT NOT NULL,
  atext TEXT NOT NULL,
  is_true TINYINT NOT NULL DEFAULT 0,
  -- When staff last corrected the text (server time, as log_test_passing.tdate); NULL: as imported.
  changed_at DATETIME NULL,
  CONSTRAINT fk_tq_answers_quest FOREIGN KEY (id_quest) REFERENCES test_quests(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

CREATE TABLE tq_answers_img (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_answer INT NOT NULL,
  img LONGBLOB NOT NULL,
  letter INT UNSIGNED NOT NULL DEFAULT 0,
  CONSTRAINT fk_tq_answers_img_answer FOREIGN KEY (id_answer) REFERENCES tq_answers(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

-- The questions drawn for each attempt of an account (a question may repeat in a set).
-- The key on the question holds the student and the attempt too, so a join from the questions
-- of a test finds one student's slots of each question in the key alone: keyed on the question
-- only, the check and the load of an attempt read every student's slots of each question of the
-- test, which grew with the number of students who had started it. The attempt's key keeps the
-- slots of an attempt in the order the draw wrote them.
CREATE TABLE test_quests_to (
  id_test_quests INT NOT NULL,
  id_account INT NOT NULL,
  try_num INT NOT NULL,
  KEY ix_test_quests_to_attempt (id_account, try_num),
  KEY ix_test_quests_to_quest (id_test_quests, id_account, try_num),
  CONSTRAINT fk_test_quests_to_quest FOREIGN KEY (id_test_quests) REFERENCES test_quests(id)
    ON DELETE CASCADE,
  CONSTRAINT fk_test_quests_to_account FOREIGN KEY (id_account) REFERENCES accounts_list(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

-- One row per started attempt; try_num is set to 0 when staff clear a test for a retake.
-- The key ends with try_num, so the next attempt's number (the highest try_num) is one look-up.
CREATE TABLE log_test_passing (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_test INT NOT NULL,
  id_account INT NOT NULL,
  try_num INT NOT NULL,
  tdate DATETIME NOT NULL,
  KEY ix_log_test_passing_attempt (id_test, id_account, try_num),
  CONSTRAINT fk_log_test_passing_account FOREIGN KEY (id_account) REFERENCES accounts_list(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

-- Marks on the five-point scale; one per account and discipline-in-session.
CREATE TABLE marks (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  mark TINYINT NULL,
  id_account INT NOT NULL,
  id_discipline_to INT NOT NULL,
  UNIQUE KEY uq_marks_account_discipline (id_account, id_discipline_to),
  KEY ix_marks_discipline_to (id_discipline_to),
  CONSTRAINT fk_marks_account FOREIGN KEY (id_account) REFERENCES accounts_list(id)
    ON DELETE CASCADE,
  CONSTRAINT fk_marks_discipline_to FOREIGN KEY (id_discipline_to) REFERENCES discipline_to(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

-- The answers an account marked in an attempt of a test-in-discipline.
CREATE TABLE test_answers_from (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_answer INT NOT NULL,
  try_num INT NOT NULL,
  id_account INT NOT NULL,
  id_test_to INT NOT NULL,
  KEY ix_test_answers_from_attempt (id_account, id_test_to, try_num),
  CONSTRAINT fk_test_answers_from_account FOREIGN KEY (id_account) REFERENCES accounts_list(id)
    ON DELETE CASCADE
) ENGINE=InnoDB;

-- Wrong passwords in a row per account, counted by log_in; last_failure is the server's clock
-- in UTC. A successful login sets failures back to 0.
CREATE TABLE login_failures (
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
CREATE TABLE sessions (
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

-- ses_num(account): the number of the account's current session. Sessions follow the
-- six-month terms of study counted from the start date (cdate) of the account's group: a group
-- in its first six months is in session 1, from month 6 to 11 in session 2, and so on; a group
-- that has not started yet is in session 1. An account in no group (staff) gives NULL, which
-- compares with no session, so such an account sees no disciplines.
DELIMITER //
CREATE FUNCTION ses_num(account_id INT) RETURNS INT
  READS SQL DATA
BEGIN
  DECLARE started DATE;
  SET started = (SELECT MAX(g.cdate) FROM group_struct gs
                   JOIN `groups` g ON g.id = gs.id_group
                  WHERE gs.id_account = account_id);
  IF started IS NULL THEN
    RETURN NULL;
  END IF;
  RETURN GREATEST(1, TIMESTAMPDIFF(MONTH, started, CURDATE()) DIV 6 + 1);
END //
DELIMITER ;

-- Settings of the server's procedures, a row each: session_idle_hours (a session unused longer
-- than this is over), answer_grace_seconds (how long after an attempt's deadline its answers
-- are still taken, for the network's delays), silent_seconds (a running attempt whose desk was
-- not heard from for this long shows as "нет связи" to staff). A missing row means the default the procedures
-- name.
CREATE TABLE server_settings (
  name VARCHAR(64) NOT NULL PRIMARY KEY,
  value INT NOT NULL
) ENGINE=InnoDB;
INSERT INTO server_settings(name, value) VALUES ('session_idle_hours', 12), ('answer_grace_seconds', 60),
  ('silent_seconds', 120);

-- The attempts started through attempt_begin: the test-in-discipline the attempt was started
-- from (log_test_passing knows only the test) and whether its clock was started (once: the
-- start of the clock moves the log row's time to that moment, and cannot move it again).
-- For the staff's view of a running exam: the session whose desk runs the attempt now (a desk
-- that loads the attempt takes it over; the other desk's next save is refused), when that desk
-- was last heard from (a save or its window's check every few seconds), the minutes staff added
-- to the test's time, and how often and how long the test window lost the keyboard to another
-- program (focus_lost_since: lost now, since then).
CREATE TABLE attempt_starts (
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
CREATE TABLE attempt_ticks (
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
CREATE TABLE attempt_results (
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
CREATE TABLE exam_actions (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  id_log INT NOT NULL,
  action VARCHAR(16) NOT NULL,
  minutes INT NULL,
  id_account INT NOT NULL,
  priv_name VARCHAR(16) NOT NULL,
  done_at DATETIME NOT NULL,
  KEY ix_exam_actions_log (id_log)
) ENGINE=InnoDB;
