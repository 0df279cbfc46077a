// The staff pages of the main screen, built into the pages that the role got: faculties,
// students with their marks, disciplines, tests, the exam as it runs and import.
#pragma once

#include <map>

#include "screens/staff_common.h"
#include "screens/staff_disciplines.h"
#include "screens/staff_exam.h"
#include "screens/staff_import.h"
#include "screens/staff_students.h"

class TRgnPagePanel;
enum class TPageId;

// What was built, for tests; null where the role has no such page.
struct TStaffPages {
  TStaffContextPtr Context;
  TVeskDBRecordListBox* Faculties = nullptr;
  TStudentsPage Students;
  TDisciplinesPage Disciplines;
  TVeskDBRecordListBox* Tests = nullptr;
  TExamPage Exam;
  TImportPage Import;
};

// Builds the staff pages among `pages` (made by BuildRolePages for `session.Role`), each as
// the page registry says; nothing for a student. The pages read and write through
// session.MainConnection.
TStaffPages BuildStaffPages(const std::map<TPageId, TRgnPagePanel*>& pages, TRgnScreen& screen, TSession& session,
                            const TStaffHooks& hooks);
