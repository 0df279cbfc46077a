-- The stored attempts of a test as plain rows, and what stands around them: what the item
-- analysis, the regrade and the attempt sheet read. Read only; for administrators, methodists
-- and directors (the reports; the regrade is the methodists' but reads the same rows).
--
-- An attempt is a started attempt (a log row with try_num > 0). Argument names differ from
-- every column name: inside a procedure an argument would hide the column of the same name.

-- The test's name and the name of its discipline (test_name, dname); no row when no test.
DROP PROCEDURE IF EXISTS stored_test_head;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE stored_test_head(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  select t.test_name, d.dname from ravn.tests t left join ravn.disciplines d on d.id=t.id_discipline
   where t.id=test_id;
END //
DELIMITER ;

-- The keys: every question of the test (id, gr_num, qtext) with each of its answers (id,
-- is_true, atext; NULL for a question without answers), by question, then answer.
DROP PROCEDURE IF EXISTS stored_test_keys;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE stored_test_keys(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  select q.id, q.gr_num, q.qtext, a.id, a.is_true, a.atext from ravn.test_quests q left join
    ravn.tq_answers a on a.id_quest=q.id where q.id_test=test_id order by q.id, a.id;
END //
DELIMITER ;

-- The test's started attempts (id_account, try_num), by account, then try.
DROP PROCEDURE IF EXISTS stored_test_attempts;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE stored_test_attempts(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  select distinct id_account, try_num from ravn.log_test_passing where id_test=test_id and try_num>0
   order by id_account, try_num;
END //
DELIMITER ;

-- The questions of the sets drawn from the test (id_account, try_num, id_test_quests), in no
-- particular order.
DROP PROCEDURE IF EXISTS stored_test_sets;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE stored_test_sets(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  select tqt.id_account, tqt.try_num, tqt.id_test_quests from ravn.test_quests tq join
    ravn.test_quests_to tqt on tqt.id_test_quests=tq.id where tq.id_test=test_id;
END //
DELIMITER ;

-- The answers stored for the test's attempts under any of its attachments to disciplines
-- (id_account, try_num, id_answer, id_test_to), in no particular order.
DROP PROCEDURE IF EXISTS stored_test_answers;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE stored_test_answers(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  select af.id_account, af.try_num, af.id_answer, af.id_test_to from ravn.test_to tt join
    ravn.test_answers_from af on af.id_test_to=tt.id where tt.id_test=test_id and af.try_num>0;
END //
DELIMITER ;

-- The test's attachments to disciplines: id (test_to), id_discipline_to.
DROP PROCEDURE IF EXISTS stored_test_attachments;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE stored_test_attachments(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  select id, id_discipline_to from ravn.test_to where id_test=test_id;
END //
DELIMITER ;

-- The marks rows (id_account, id_discipline_to, mark) of the students who started the test,
-- in the disciplines it is attached to.
DROP PROCEDURE IF EXISTS stored_taker_marks;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE stored_taker_marks(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  select distinct m.id_account, m.id_discipline_to, m.mark from ravn.test_to tt join ravn.marks m on
    m.id_discipline_to=tt.id_discipline_to join ravn.log_test_passing l on l.id_account=m.id_account and
    l.id_test=tt.id_test where tt.id_test=test_id;
END //
DELIMITER ;

-- The students who started the test: id_account and the full name, or the login when the
-- account has none.
DROP PROCEDURE IF EXISTS stored_taker_names;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE stored_taker_names(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  select distinct l.id_account,
         coalesce(nullif(concat_ws(' ', ai.last_name, ai.first_name, ai.middle_name), ''), al.aname)
    from ravn.log_test_passing l join ravn.accounts_list al on al.id=l.id_account left join
         ravn.accounts_info ai on ai.id_account=l.id_account where l.id_test=test_id;
END //
DELIMITER ;

-- What heads the sheet of an attempt: its start as "dd.mm.yyyy hh:mm:ss", the student's full
-- name (the login when there is none), test_name, dname; no row when it was never started.
DROP PROCEDURE IF EXISTS stored_attempt_heading;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE stored_attempt_heading(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT, IN test_id INT, IN try_number INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  select date_format(min(l.tdate), '%d.%m.%Y %H:%i:%s'),
         coalesce(nullif(concat_ws(' ', ai.last_name, ai.first_name, ai.middle_name), ''), al.aname),
         t.test_name, d.dname
    from ravn.log_test_passing l join ravn.tests t on t.id=l.id_test join ravn.accounts_list al on
         al.id=l.id_account left join ravn.accounts_info ai on ai.id_account=l.id_account left join
         ravn.disciplines d on d.id=t.id_discipline
   where l.id_test=test_id and l.id_account=account_id and l.try_num=try_number
   group by al.id, ai.last_name, ai.first_name, ai.middle_name, t.test_name, d.dname;
END //
DELIMITER ;

-- The answers stored for an attempt (id_answer), in the order they were stored.
DROP PROCEDURE IF EXISTS stored_attempt_answers;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE stored_attempt_answers(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT, IN test_id INT, IN try_number INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  select af.id_answer from ravn.test_to tt join ravn.test_answers_from af on af.id_test_to=tt.id
   where tt.id_test=test_id and af.id_account=account_id and af.try_num=try_number order by af.id;
END //
DELIMITER ;

-- A student's started attempts of a test: try_num, the start as "dd.mm.yyyy hh:mm:ss" and
-- whether answers are stored for it (1 or 0), by number.
DROP PROCEDURE IF EXISTS stored_attempts_of;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE stored_attempts_of(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN account_id INT, IN test_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  select l.try_num, date_format(min(l.tdate), '%d.%m.%Y %H:%i:%s'),
         exists(select 1 from ravn.test_to tt join ravn.test_answers_from af on af.id_test_to=tt.id
                 where tt.id_test=l.id_test and af.id_account=l.id_account and af.try_num=l.try_num)
    from ravn.log_test_passing l
   where l.id_test=test_id and l.id_account=account_id and l.try_num>0 group by l.try_num order by l.try_num;
END //
DELIMITER ;
