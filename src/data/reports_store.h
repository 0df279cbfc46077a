// What the students page's reports read: the heading of a student's card and of a group's
// sheet (the group and its speciality), and the rows the two templates are filled from.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/rows.h"

// A group's name and the name of its speciality (empty when the group has none).
struct TGroupHeading {
  std::string Group;
  std::string Speciality;
};

class TReportsStore {
 public:
  explicit TReportsStore(Connection& connection) : db_(connection) {}

  // The student's group and its speciality; both empty when the student is in no group.
  TGroupHeading StudentGroup(int accountId) const;
  // Group `groupId` and its speciality; nothing when there is no such group.
  std::optional<TGroupHeading> Group(int groupId) const;
  // How many students group `groupId` holds.
  int GroupStudentCount(int groupId) const;

  // The card's rows, opened: every discipline of the plan of the student's speciality with the
  // student's mark ("зачтено" for a passed pass/fail discipline, empty without a mark), by
  // session and discipline name. Fields id, ses_num, dname, mname, project, mark.
  std::unique_ptr<Query> StudentCardRows(int accountId) const;
  // The sheet's rows, opened: the card's fields for every student of the group, with the
  // student's city, name parts, fname (the speciality), full_name and id_account, ordered by
  // city, name and student, then session and discipline; "зач" for a passed pass/fail
  // discipline; debts, on every row of a student, the number of disciplines of the sessions
  // before the student's current one without a passing mark. Empty when the group has no
  // students or its speciality's plan no disciplines.
  std::unique_ptr<Query> GroupSheetRows(int groupId) const;

 private:
  Connection& db_;
};
