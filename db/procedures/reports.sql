-- What the students page's reports read: the heading of a student's card and of a group's sheet
-- (the group and its speciality), and the rows the two templates are filled from. Every staff
-- role prints them.

-- The student's group and its speciality (gname, fname): no row when the student is in no group.
DROP PROCEDURE IF EXISTS student_group_heading;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE student_group_heading(IN session_key VARCHAR(64) CHARACTER SET ascii, IN student_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  select g.gname, f.fname from ravn.group_struct gs join ravn.groups g on g.id = gs.id_group
    left join ravn.faculties f on g.id_faculty = f.id where gs.id_account = student_id;
END //
DELIMITER ;

-- A group and its speciality (gname, fname): no row when there is no such group.
DROP PROCEDURE IF EXISTS group_heading;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE group_heading(IN session_key VARCHAR(64) CHARACTER SET ascii, IN group_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  select g.gname, f.fname from ravn.groups g left join ravn.faculties f on g.id_faculty = f.id where g.id = group_id;
END //
DELIMITER ;

-- How many students a group holds (n).
DROP PROCEDURE IF EXISTS group_student_count;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE group_student_count(IN session_key VARCHAR(64) CHARACTER SET ascii, IN group_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  select count(*) as n from ravn.group_struct where id_group = group_id;
END //
DELIMITER ;

-- The card's rows: every discipline of the plan of the student's speciality with the student's
-- mark ("зачтено" for a passed pass/fail discipline), by session and discipline name.
DROP PROCEDURE IF EXISTS student_card_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE student_card_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN student_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  select dt.id, dt.`session` as ses_num, d.dname, mt.mname, dt.project as project,
         case when dt.id_mark_type=1 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as mark
    from ravn.discipline_to dt left join ravn.disciplines d ON dt.id_discipline = d.id
    left join ravn.mark_types mt ON dt.id_mark_type = mt.id left join ravn.groups g ON dt.id_faculty = g.id_faculty
    left join ravn.group_struct gs ON g.id = gs.id_group
    left join ravn.marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
   where gs.id_account=student_id order by dt.`session`, d.dname, dt.id;
END //
DELIMITER ;

-- The sheet's rows: the card's fields for every student of the group, with the student's city,
-- name parts, fname (the speciality), full_name and id_account, by city, name and student (two
-- students of the same name and city must not mix their rows), then in the order of the plan;
-- "зач" for a passed pass/fail discipline. debts, the same on every row of a student, counts
-- the disciplines of the sessions before the student's current one without a passing mark
-- (none, or below 3), as the cabinet counts debts: the sessions not reached yet owe nothing.
DROP PROCEDURE IF EXISTS group_sheet_rows;
DELIMITER //
CREATE DEFINER = 'ravn_owner'@'localhost' PROCEDURE group_sheet_rows(IN session_key VARCHAR(64) CHARACTER SET ascii, IN group_id INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE acting_id INT;
  DECLARE acting_role VARCHAR(16);
  CALL session_account(session_key, 'STAFF', acting_id, acting_role);
  select dt.id, dt.`session` as ses_num, d.dname, mt.mname, dt.project as project, ds.city, ai.last_name,
         ai.first_name, ai.middle_name, f.fname,
         case when dt.id_mark_type=1 and m.mark is not null and m.mark > 2 then 'зач' else m.mark end as mark,
         gs.id_account, concat_ws(' ', ai.last_name, ai.first_name, ai.middle_name) as full_name,
         (select count(*) from ravn.discipline_to pdt left join ravn.marks pm on
            pm.id_discipline_to = pdt.id and pm.id_account = gs.id_account
           where pdt.id_faculty = g.id_faculty and pdt.`session` < ravn.ses_num(gs.id_account) and
                 (pm.mark is null or pm.mark < 3)) as debts
    from ravn.discipline_to dt left join ravn.disciplines d ON dt.id_discipline = d.id
    left join ravn.mark_types mt ON dt.id_mark_type = mt.id left join ravn.groups g ON dt.id_faculty = g.id_faculty
    left join ravn.group_struct gs ON g.id = gs.id_group
    left join ravn.marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
    left join ravn.accounts_info ai ON gs.id_account=ai.id_account left join ravn.dealership ds ON ai.id_dealership=ds.id
    left join ravn.faculties f ON g.id_faculty=f.id
   where gs.id_group=group_id
   order by ds.city, ai.last_name, ai.first_name, ai.middle_name, gs.id_account, dt.`session`, d.dname, dt.id;
END //
DELIMITER ;
