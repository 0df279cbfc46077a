-- Marks: the disciplines of the plan of a student's speciality with the student's marks (the
-- staff's marks list and the cabinet's lists), writing a mark, and clearing a student's testing
-- of a discipline for a retake.
--
-- A pass/fail discipline (mark type 1) shows a mark of 3 and up as "зачтено", every other mark
-- as the number. Within a session the rows come by discipline name, then plan row, so a list
-- reopened after a change shows the same discipline in the same place.

-- Every discipline up to the student's current session, a plan row with several tests once per
-- test: id (the plan row), session, dname, mname, project, id_test, attempts (the highest
-- attempt number of the test, NULL before the first), mark and mark_text (the mark as shown).
DROP PROCEDURE IF EXISTS staff_mark_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE staff_mark_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN student_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  select dt.id, dt.session, d.dname, mt.mname, dt.project as project, tt.id_test,
         (select Max(try_num) from ravn.log_test_passing ltp where ltp.id_test=tt.id_test and
          ltp.id_account=gs.id_account) as attempts, m.mark,
         case when dt.id_mark_type=1 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as mark_text
    from ravn.discipline_to dt left join ravn.test_to tt ON tt.id_discipline_to = dt.id
    left join ravn.disciplines d ON dt.id_discipline = d.id left join ravn.mark_types mt ON dt.id_mark_type = mt.id
    left join ravn.groups g ON dt.id_faculty = g.id_faculty left join ravn.group_struct gs ON g.id = gs.id_group
    left join ravn.marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
   where gs.id_account=student_id and dt.session<=ravn.ses_num(student_id)
   order by dt.session, d.dname, dt.id, tt.id_test;
END //
DELIMITER ;

-- The cabinet's disciplines of the sessions before the student's current one, with the mark as
-- shown (mark). The student is the session's own account, whatever student_id says.
DROP PROCEDURE IF EXISTS past_discipline_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE past_discipline_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN student_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STU', acting_id, acting_role);
  select dt.id, dt.id_faculty, dt.id_discipline, fname, dname, `session`, mt.mname as mname, dt.project as project,
         case when dt.id_mark_type=1 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as mark
    from ravn.discipline_to dt left join ravn.faculties f on dt.id_faculty = f.id
    left join ravn.disciplines d ON dt.id_discipline = d.id left join ravn.mark_types mt ON dt.id_mark_type = mt.id
    left join ravn.groups g ON dt.id_faculty = g.id_faculty left join ravn.group_struct gs ON g.id = gs.id_group
    left join ravn.marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
   where gs.id_account=acting_id and dt.session<ravn.ses_num(acting_id)
   order by dt.session, d.dname, dt.id;
END //
DELIMITER ;

-- The cabinet's disciplines of the student's current session, with the mark as shown (mark).
-- The student is the session's own account, whatever student_id says.
DROP PROCEDURE IF EXISTS current_discipline_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE current_discipline_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN student_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STU', acting_id, acting_role);
  select dt.id, d.dname, mt.mname, dt.project as project,
         case when dt.id_mark_type=1 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as mark
    from ravn.discipline_to dt
    left join ravn.disciplines d ON dt.id_discipline = d.id left join ravn.mark_types mt ON dt.id_mark_type = mt.id
    left join ravn.groups g ON dt.id_faculty = g.id_faculty left join ravn.group_struct gs ON g.id = gs.id_group
    left join ravn.marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
   where gs.id_account=acting_id and dt.session=ravn.ses_num(acting_id)
   order by d.dname, dt.id;
END //
DELIMITER ;

-- The cabinet's debts: the disciplines of the sessions before the student's current one without
-- a mark. The student is the session's own account, whatever student_id says.
DROP PROCEDURE IF EXISTS debt_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE debt_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN student_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STU', acting_id, acting_role);
  select dt.id, dt.`session`, d.dname, mt.mname, dt.project as project
    from ravn.discipline_to dt
    left join ravn.disciplines d ON dt.id_discipline = d.id left join ravn.mark_types mt ON dt.id_mark_type = mt.id
    left join ravn.groups g ON dt.id_faculty = g.id_faculty left join ravn.group_struct gs ON g.id = gs.id_group
    left join ravn.marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
   where gs.id_account=acting_id and dt.session<ravn.ses_num(acting_id) and m.mark is null
   order by dt.session, d.dname, dt.id;
END //
DELIMITER ;

-- Staff set the mark of a student for a plan row whatever it held; a NULL mark empties it.
DROP PROCEDURE IF EXISTS set_mark;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE set_mark(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN student_id INT, IN plan_row_id INT, IN new_mark INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  INSERT INTO ravn.marks(mark, id_account, id_discipline_to) VALUES(new_mark, student_id, plan_row_id)
    ON DUPLICATE KEY UPDATE mark=new_mark;
END //
DELIMITER ;

-- Staff change a mark only while it is still expected_mark (the mark the change was decided
-- on). One row: changed, 1 when the pair held expected_mark and now holds new_mark (NULL
-- empties it), 0 when it held another one and nothing was written.
DROP PROCEDURE IF EXISTS replace_expected_mark;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE replace_expected_mark(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN student_id INT, IN plan_row_id INT, IN new_mark INT, IN expected_mark INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  DECLARE matched INT DEFAULT 0;
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  -- Counted apart from the update: an update to the mark the pair holds changes no row, yet
  -- the pair did hold the expected mark.
  SELECT COUNT(*) INTO matched FROM ravn.marks
   WHERE id_account=student_id and id_discipline_to=plan_row_id and mark=expected_mark FOR UPDATE;
  IF matched > 0 THEN
    UPDATE ravn.marks SET mark=new_mark
     WHERE id_account=student_id and id_discipline_to=plan_row_id and mark=expected_mark;
  END IF;
  SELECT IF(matched > 0, 1, 0) AS changed;
END //
DELIMITER ;

-- A finished attempt's (or an imported result's) mark: it fills a pair without a mark, or whose
-- mark staff emptied (the row stays with NULL); a pair with a mark refuses it (the key on the
-- pair). Staff's: a student's own finish writes its mark through attempt_finish.
-- The row is looked for among the account's marks only: "+0" keeps the server from reading,
-- and locking, the discipline's marks of a whole group that finishes at once.
DROP PROCEDURE IF EXISTS fill_mark;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE fill_mark(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN student_id INT, IN plan_row_id INT, IN new_mark INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  UPDATE ravn.marks SET mark=new_mark
   WHERE id_account=student_id and id_discipline_to+0=plan_row_id and mark is null;
  IF ROW_COUNT() = 0 THEN
    INSERT INTO ravn.marks(mark, id_account, id_discipline_to) VALUES(new_mark, student_id, plan_row_id);
  END IF;
END //
DELIMITER ;

-- What a retake must not meet: the drawn question sets of the test, the attempt numbers of its
-- log rows and of its stored answers (0, so the next attempt is number 1 and finds no answers
-- of a cleared one; the answers stay, as the log rows do) and the mark of the plan row.
DROP PROCEDURE IF EXISTS clear_testing;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE clear_testing(IN session_key VARCHAR(64) CHARACTER SET ascii,
    IN student_id INT, IN test_id INT, IN plan_row_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'ADM,MET,VESKDIR', acting_id, acting_role);
  DELETE FROM ravn.test_quests_to
   WHERE id_account=student_id and id_test_quests in (select id from ravn.test_quests where id_test=test_id);
  UPDATE ravn.log_test_passing SET try_num=0 WHERE id_account=student_id and id_test=test_id;
  UPDATE ravn.test_answers_from SET try_num=0
   WHERE id_account=student_id and id_test_to in (select id from ravn.test_to where id_test=test_id);
  DELETE FROM ravn.marks WHERE id_account=student_id and id_discipline_to=plan_row_id;
END //
DELIMITER ;
