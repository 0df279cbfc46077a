-- The imports: the student list and the study plan read from Word tables, an imported test, and
-- a result file checked and stored.
--
-- Each procedure is one step of an import that the client runs inside its own transaction:
-- what they write is part of it, and the account row that result_lock_account locks stays
-- locked until the client commits or rolls back. A procedure that adds a row returns
-- the new row's id as a one-row result (id). Names compared in text arguments use the tables'
-- collation, utf8mb4_general_ci, named so that a server with another default compares alike.
-- Argument names differ from every column name: inside a procedure an argument would hide
-- the column of the same name.

-- --- The student list (administrators) ----------------------------------------------------

-- The account of a login, whatever its case: id and id_priv (its role); no row when none.
DROP PROCEDURE IF EXISTS import_find_login;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_find_login(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN login_name TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  select id, id_priv from ravn.accounts_list where lower(aname)=lower(login_name);
END //
DELIMITER ;

-- The group of a name, whatever its case: id; no row when none.
DROP PROCEDURE IF EXISTS import_find_group;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_find_group(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN group_name TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  select id from ravn.groups where Lower(gname)=Lower(group_name);
END //
DELIMITER ;

-- The regional office of a city, whatever its case: id; no row when none.
DROP PROCEDURE IF EXISTS import_find_dealership;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_find_dealership(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN city_name TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  select id from ravn.dealership where Lower(city)=Lower(city_name);
END //
DELIMITER ;

-- The largest account id there is, in one row (NULL when there are no accounts).
DROP PROCEDURE IF EXISTS import_largest_account_id;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_largest_account_id(IN session_key VARCHAR(64) CHARACTER SET ascii)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  select Max(id) from ravn.accounts_list;
END //
DELIMITER ;

-- A new active student account; returns its id. A login that is taken fails with the
-- server's duplicate key error (1062) and adds nothing.
DROP PROCEDURE IF EXISTS import_add_student_account;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_add_student_account(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN login_name TEXT CHARACTER SET utf8mb4, IN password_hash TEXT CHARACTER SET utf8mb4)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values(login_name, password_hash, 1, 4);
  SELECT LAST_INSERT_ID() AS id;
END //
DELIMITER ;

-- Removes an account's personal data and group membership, to be written anew.
DROP PROCEDURE IF EXISTS import_forget_student_data;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_forget_student_data(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  delete from ravn.accounts_info where id_account=account_id;
  delete from ravn.group_struct where id_account=account_id;
END //
DELIMITER ;

-- A new regional office of a city; returns its id.
DROP PROCEDURE IF EXISTS import_add_dealership;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_add_dealership(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN city_name TEXT CHARACTER SET utf8mb4)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  insert into ravn.dealership(city) values(city_name);
  SELECT LAST_INSERT_ID() AS id;
END //
DELIMITER ;

-- A student's personal data; dealership_id NULL stores none.
DROP PROCEDURE IF EXISTS import_add_student_data;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_add_student_data(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT, IN family_name TEXT CHARACTER SET utf8mb4, IN given_name TEXT CHARACTER SET utf8mb4,
    IN patronymic TEXT CHARACTER SET utf8mb4, IN address_text TEXT CHARACTER SET utf8mb4,
    IN phones_text TEXT CHARACTER SET utf8mb4, IN dealership_id INT, IN contract_text TEXT CHARACTER SET utf8mb4)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  insert into ravn.accounts_info(id_account, last_name, first_name, middle_name, home_address, phones,
                                 id_dealership, contract)
    values(account_id, family_name, given_name, patronymic, address_text, phones_text, dealership_id, contract_text);
END //
DELIMITER ;

-- Puts an account into a group.
DROP PROCEDURE IF EXISTS import_add_to_group;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_add_to_group(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT, IN group_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  insert into ravn.group_struct(id_account, id_group) values(account_id, group_id);
END //
DELIMITER ;

-- --- The study plan (administrators and methodists) ---------------------------------------

-- Whether faculties has a row of that id: the row (id) when it has.
DROP PROCEDURE IF EXISTS import_faculty_exists;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_faculty_exists(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN faculty_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  select id from ravn.faculties where id=faculty_id;
END //
DELIMITER ;

-- The discipline whose lower-cased name is `lowered_name` (lower-cased by the client): id.
DROP PROCEDURE IF EXISTS import_find_discipline;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_find_discipline(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN lowered_name TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  select id from ravn.disciplines where Lower(dname)=lowered_name;
END //
DELIMITER ;

-- The mark type whose lower-cased name is `lowered_name` (lower-cased by the client): id.
DROP PROCEDURE IF EXISTS import_find_mark_type;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_find_mark_type(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN lowered_name TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  select id from ravn.mark_types where Lower(mname)=lowered_name;
END //
DELIMITER ;

-- A new discipline; returns its id.
DROP PROCEDURE IF EXISTS import_add_discipline;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_add_discipline(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN discipline_name TEXT CHARACTER SET utf8mb4)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  insert into ravn.disciplines(dname) values(discipline_name);
  SELECT LAST_INSERT_ID() AS id;
END //
DELIMITER ;

-- The plan row of a speciality, session and discipline (id) when there is one.
DROP PROCEDURE IF EXISTS import_plan_row_exists;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_plan_row_exists(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN faculty_id INT, IN session_number INT, IN discipline_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  select id from ravn.discipline_to where id_faculty=faculty_id and session=session_number and
    id_discipline=discipline_id;
END //
DELIMITER ;

-- A new plan row; group_number and project_text NULL store none.
DROP PROCEDURE IF EXISTS import_add_plan_row;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_add_plan_row(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN faculty_id INT, IN session_number INT, IN group_number INT, IN discipline_id INT,
    IN project_text TEXT CHARACTER SET utf8mb4, IN mark_type_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  insert into ravn.discipline_to(id_faculty, session, gr_num, id_discipline, project, id_mark_type)
    values(faculty_id, session_number, group_number, discipline_id, project_text, mark_type_id);
END //
DELIMITER ;

-- --- An imported test (administrators and methodists) -------------------------------------

-- The head of a new test; returns its id.
DROP PROCEDURE IF EXISTS import_add_test;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_add_test(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN name_text TEXT CHARACTER SET utf8mb4, IN note_text TEXT CHARACTER SET utf8mb4, IN questions_per_set INT,
    IN minutes INT, IN discipline_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  INSERT INTO ravn.tests(test_name, test_note, qcount, test_time, id_discipline)
    VALUES(name_text, note_text, questions_per_set, minutes, discipline_id);
  SELECT LAST_INSERT_ID() AS id;
END //
DELIMITER ;

-- A question of a test; returns its id.
DROP PROCEDURE IF EXISTS import_add_question;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_add_question(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT, IN question_text TEXT CHARACTER SET utf8mb4, IN group_number INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  INSERT INTO ravn.test_quests(id_test, qtext, gr_num) VALUES(test_id, question_text, group_number);
  SELECT LAST_INSERT_ID() AS id;
END //
DELIMITER ;

-- A picture of a question: the stored file's bytes and its place in the text.
DROP PROCEDURE IF EXISTS import_add_question_picture;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_add_question_picture(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN question_id INT, IN picture LONGBLOB, IN text_position INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  INSERT INTO ravn.test_quests_img (id_quest, img, letter) VALUES (question_id, picture, text_position);
END //
DELIMITER ;

-- An answer of a question, `correct` 1 for a right one; returns its id.
DROP PROCEDURE IF EXISTS import_add_answer;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_add_answer(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN question_id INT, IN answer_text TEXT CHARACTER SET utf8mb4, IN correct INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  INSERT INTO ravn.tq_answers(id_quest, atext, is_true) VALUES(question_id, answer_text, correct);
  SELECT LAST_INSERT_ID() AS id;
END //
DELIMITER ;

-- A picture of an answer: the stored file's bytes and its place in the text.
DROP PROCEDURE IF EXISTS import_add_answer_picture;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE import_add_answer_picture(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN answer_id INT, IN picture LONGBLOB, IN text_position INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET', acting_id, acting_role);
  INSERT INTO ravn.tq_answers_img (id_answer, img, letter) VALUES (answer_id, picture, text_position);
END //
DELIMITER ;

-- --- A result file ------------------------------------------------------------------------
-- Checking a file (verify-result) is for directors too; it runs in a transaction that is
-- rolled back, so the account's lock is all it leaves, until then.

-- The account (id), its row locked until the caller's transaction ends; no row when none.
DROP PROCEDURE IF EXISTS result_lock_account;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE result_lock_account(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  SELECT id FROM ravn.accounts_list WHERE id=account_id FOR UPDATE;
END //
DELIMITER ;

-- A test within a discipline of a session: id_discipline_to, id_test; no row when none.
DROP PROCEDURE IF EXISTS result_plan_test;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE result_plan_test(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_to_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  SELECT id_discipline_to, id_test FROM ravn.test_to WHERE id=test_to_id;
END //
DELIMITER ;

