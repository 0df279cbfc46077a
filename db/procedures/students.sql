-- Students' accounts: the lists of the students page and vesk-admin, moving a student to another
-- group, blocking and unblocking, and an account's new password.

-- The students of a group, by name: personal data, login, group, access ("есть"/"нет" in
-- is_active_str) and the reason of a block.
DROP PROCEDURE IF EXISTS student_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE student_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN group_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  SELECT AI.ID, AI.id_account, AI.last_name, AI.first_name, AI.middle_name,
         Concat(AI.last_name, ' ', AI.first_name, ' ', AI.middle_name) as Full_Name, AI.email, AI.phones,
         AI.home_address, AL.aname, GS.id_group,
         CASE WHEN AL.is_active = 0 THEN 'нет' WHEN AL.is_active = 1 THEN 'есть' END as is_active_str,
         AL.is_active, AL.lock_cause
    FROM ravn.accounts_info AI LEFT JOIN ravn.accounts_list AL ON AI.id_account = AL.ID
   INNER JOIN ravn.group_struct gs ON gs.id_account=al.id
   WHERE AL.id_priv=4 and gs.id_group=group_id
   ORDER BY AI.last_name, AI.first_name, AI.middle_name;
END //
DELIMITER ;

-- The students for a listing, by group and name: id, name, login, grp, group_id; those of one
-- group only when only_group is not 0.
DROP PROCEDURE IF EXISTS student_table;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE student_table(IN session_key VARCHAR(64) CHARACTER SET ascii, IN only_group INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  SELECT al.id, concat_ws(' ', ai.last_name, ai.first_name, ai.middle_name) as name, al.aname as login,
         g.gname as grp, gs.id_group as group_id
    FROM ravn.accounts_list al left join ravn.accounts_info ai on ai.id_account = al.id
    left join ravn.group_struct gs on gs.id_account = al.id left join ravn.groups g on g.id = gs.id_group
   WHERE al.id_priv = 4 and (only_group = 0 or gs.id_group = only_group)
   ORDER BY g.gname, ai.last_name, ai.first_name, ai.middle_name, al.id;
END //
DELIMITER ;

-- "Фамилия Имя Отчество" of an account's personal data (Full_Name): no row without them.
DROP PROCEDURE IF EXISTS account_full_name;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE account_full_name(IN session_key VARCHAR(64) CHARACTER SET ascii, IN account_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  select concat(last_name, ' ', first_name, ' ', middle_name) as Full_Name
    from ravn.accounts_info where id_account = account_id;
END //
DELIMITER ;

-- One row when the account exists and has the student role.
DROP PROCEDURE IF EXISTS student_exists;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE student_exists(IN session_key VARCHAR(64) CHARACTER SET ascii, IN account_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  select id from ravn.accounts_list where id = account_id and id_priv = 4;
END //
DELIMITER ;

-- Moves a student to another group (the roles whose students page moves students).
DROP PROCEDURE IF EXISTS move_student;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE move_student(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT, IN group_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  update ravn.group_struct set id_group=group_id where id_account=account_id;
END //
DELIMITER ;

-- Blocks a student's account with a cause (locked = 1), or unblocks it and forgets the cause.
-- Only a student's account: the page that calls it lists students, and a staff account blocked
-- by another staff member (the administrator's by a methodologist) could no longer log in.
DROP PROCEDURE IF EXISTS set_student_lock;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE set_student_lock(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT, IN locked INT, IN cause TEXT CHARACTER SET utf8mb4)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  IF locked <> 0 THEN
    update ravn.accounts_list set is_active=0, lock_cause=cause where id=account_id and id_priv=4;
  ELSE
    update ravn.accounts_list set is_active=1, lock_cause=null where id=account_id and id_priv=4;
  END IF;
END //
DELIMITER ;

-- Stores a new password's hash (the client's PasswordHash) for the account named login_name, in
-- any case (login_name compares in the tables' collation). One row: found, 1 when there is such an account (and the hash was stored), else 0.
DROP PROCEDURE IF EXISTS set_account_password;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE set_account_password(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN login_name TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci, IN password_hash TEXT CHARACTER SET utf8mb4)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE found INT DEFAULT 0;
  CALL session_account(session_key, 'ADM', acting_id, acting_role);
  select count(*) into found from ravn.accounts_list where Lower(aname)=Lower(login_name);
  IF found > 0 THEN
    update ravn.accounts_list set apsw=password_hash where Lower(aname)=Lower(login_name);
  END IF;
  SELECT IF(found > 0, 1, 0) AS found;
END //
DELIMITER ;

-- Stores a student's personal data as staff corrected it: surname and name (1 to 64 characters),
-- patronymic (none for a name of two words), home address (up to 255) and telephones (up to
-- 128); a student without a personal-data row gets one. Refused, with the limit named, when a
-- text does not fit, and for an account that is not a student's.
DROP PROCEDURE IF EXISTS update_student_data;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE update_student_data(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT, IN new_last TEXT CHARACTER SET utf8mb4, IN new_first TEXT CHARACTER SET utf8mb4,
    IN new_middle TEXT CHARACTER SET utf8mb4, IN new_address TEXT CHARACTER SET utf8mb4,
    IN new_phones TEXT CHARACTER SET utf8mb4)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  IF NOT EXISTS (select 1 from ravn.accounts_list where id = account_id and id_priv = 4) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Студент не найден: возможно, его удалили. Обновите список.';
  END IF;
  IF IFNULL(TRIM(new_last), '') = '' OR IFNULL(TRIM(new_first), '') = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Укажите фамилию и имя.';
  END IF;
  IF CHAR_LENGTH(new_last) > 64 OR CHAR_LENGTH(new_first) > 64 OR CHAR_LENGTH(IFNULL(new_middle, '')) > 64 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Фамилия, имя и отчество: не длиннее 64 знаков каждое.';
  END IF;
  IF CHAR_LENGTH(IFNULL(new_address, '')) > 255 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Домашний адрес: не длиннее 255 знаков.';
  END IF;
  IF CHAR_LENGTH(IFNULL(new_phones, '')) > 128 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Контакты: не длиннее 128 знаков.';
  END IF;
  IF EXISTS (select 1 from ravn.accounts_info where id_account = account_id) THEN
    UPDATE ravn.accounts_info SET last_name = new_last, first_name = new_first, middle_name = IFNULL(new_middle, ''),
           home_address = new_address, phones = new_phones
     WHERE id_account = account_id;
  ELSE
    INSERT INTO ravn.accounts_info(id_account, last_name, first_name, middle_name, home_address, phones)
      VALUES (account_id, new_last, new_first, IFNULL(new_middle, ''), new_address, new_phones);
  END IF;
END //
DELIMITER ;
