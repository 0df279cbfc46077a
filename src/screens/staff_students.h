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
  TRgnButton* CreateGroupButton = nullptr;
  TRgnLabel* MarksLabel = nullptr;
  TMarksBox Marks;
};

// Tool-bar buttons of the students box, by index.
enum TStudentsButton { sbImport = 0, sbMove = 1, sbRefresh = 2, sbLock = 3, sbCard = 4, sbSheet = 5 };

TStudentsPage BuildStudentsPage(TRgnContainer& page, const TStaffContextPtr& context);
