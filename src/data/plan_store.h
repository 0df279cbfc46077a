// The plan: the disciplines of a speciality by session (discipline_to, a "plan row"), the files
// attached to a plan row and the tests attached to it, and the disciplines themselves.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/rows.h"

class TPlanStore {
 public:
  explicit TPlanStore(Connection& connection) : db_(connection) {}

  // The plan of the speciality in kFacultyParam, by session and discipline.
  static constexpr const char* kFacultyParam = "id_faculty";
  std::unique_ptr<TQueryRows> PlanRows() const;
  // The files (id, attach_fname, attach_size in KB, attach_date) and the tests (id_test,
  // test_name, qcount, test_time, try_count, question_count: the questions the test holds) of
  // the plan row in kPlanRowParam. A student gets the files of the plan of the student's own
  // group only.
  static constexpr const char* kPlanRowParam = "id_discipline_to";
  std::unique_ptr<TQueryRows> AttachmentRows() const;
  std::unique_ptr<TQueryRows> PlanTestRows() const;
  // The same tests as the student in kAccountParam sees them, each with "status": whether that
  // student may still take it and, when not, why: the discipline's mark is there ("оценка уже
  // получена"), the attempts are used up ("попытки исчерпаны"), or which of `maxTries` comes next;
  // and "results", each finished attempt's number, score and mark. For a student's session only, and the server takes the session's own account whatever
  // kAccountParam holds.
  static constexpr const char* kAccountParam = "id_account";
  std::unique_ptr<TQueryRows> StudentTestRows(int maxTries) const;

  // Every discipline by name; whether one is there; the tests made for one discipline.
  TNamedIds Disciplines() const;
  // Every discipline for a listing, by name: id, name, tests (how many are made for it).
  TTextTable DisciplineTable() const;
  bool DisciplineExists(int disciplineId) const;
  TNamedIds TestsOfDiscipline(int disciplineId) const;

  // A file attached to a plan row, dated today; its bytes (for a student only a file of the plan
  // of the student's own group); removing it.
  void AddAttachment(int planRowId, const std::string& fileName, std::string bytes) const;
  std::optional<std::string> AttachmentBody(int attachmentId) const;
  void DeleteAttachment(int attachmentId) const;
  // Whether the plan row has the test attached.
  bool TestAttached(int planRowId, int testId) const;
  // Attaches a test to a plan row; false, writing nothing, when the row has it already (a second
  // copy would list the discipline twice in the students' marks and tests). Detaching one.
  bool AttachTest(int planRowId, int testId) const;
  void DetachTest(int testToId) const;

  // Correcting the plan (administrators and methodists). The kinds of assessment by id; a plan
  // row stored (Id 0: a new one, without a group number), its id; a plan row removed with its
  // files, tests and emptied marks. Refused with the reason (DbError, nothing written) for a
  // value out of its limit or not found, and a removal while students have marks or attempts
  // of the row.
  struct TPlanRowInput {
    int Id = 0;
    int SpecialityId = 0;
    int Session = 0;  // 1 to 20
    int DisciplineId = 0;
    int MarkTypeId = 0;
    std::string Project;  // "+" for a course work, or empty
  };
  TNamedIds MarkTypes() const;
  int SavePlanRow(const TPlanRowInput& row) const;
  void DeletePlanRow(int planRowId) const;

  // The largest statement the server takes (max_allowed_packet), in bytes.
  long long PacketLimit() const;

 private:
  Connection& db_;
};
