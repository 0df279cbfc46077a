// The staff page "Студенты": the students of one group with their accounts (import, moving to
// another group, blocking and unblocking, a new group, the two Excel reports), and under them
// the selected student's marks.
#pragma once

#include "screens/staff_common.h"
#include "screens/staff_marks.h"

class TRgnButton;
class TRgnComboBox;
class TRgnLabel;

struct TStudentsPage {
  TVeskDBRecordListBox* Students = nullptr;
  TRgnLabel* GroupLabel = nullptr;
  TRgnComboBox* GroupCombo = nullptr;
  TRgnButton* CreateGroupButton = nullptr;  // null for a role that does not change students
  TRgnLabel* MarksLabel = nullptr;
  TMarksBox Marks;
};

// Whether the role may change students and groups (import, move, block, a new group): the
// administrator, the methodologist and the director. The others (the consultant, a code the
// program does not know) look at the students and their marks and print the reports; the buttons
// they may not use are not there.
bool ChangesStudents(TRole role);

// Tool-bar buttons of the students box, by index, for a role that changes students; each is also
// named ("import", "move", "refresh", "lock", "card", "sheet"; "create-group" beside the combo).
enum TStudentsButton { sbImport = 0, sbMove = 1, sbRefresh = 2, sbLock = 3, sbCard = 4, sbSheet = 5 };

TStudentsPage BuildStudentsPage(TRgnContainer& page, const TStaffContextPtr& context);
