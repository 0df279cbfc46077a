// The staff pages of the main screen, built into the pages that the role got: faculties,
// students with their marks, disciplines, tests and import.
#pragma once

#include "screens/staff_common.h"
#include "screens/staff_disciplines.h"
#include "screens/staff_import.h"
#include "screens/staff_students.h"

class TRgnPageControl;

// What was built, for tests; null where the role has no such page.
struct TStaffPages {
  TStaffContextPtr Context;
  TVeskDBRecordListBox* Faculties = nullptr;
  TStudentsPage Students;
  TDisciplinesPage Disciplines;
  TVeskDBRecordListBox* Tests = nullptr;
  TImportPage Import;
};

// Fills the staff pages of `pages` (made by BuildRolePages for `session.Role`); nothing for a
// student. The pages read and write through session.MainConnection.
TStaffPages BuildStaffPages(TRgnPageControl& pages, TRgnScreen& screen, TSession& session, const TStaffHooks& hooks);
