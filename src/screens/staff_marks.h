// The lower half of the staff students page: every discipline of the selected student's plan up
// to the current session, with the attempts and the mark; for the director also clearing the
// testing of a discipline (a retake) and editing the mark by a double click.
#pragma once

#include <functional>
#include <string>

#include "screens/staff_common.h"

class TRgnButton;
class TRgnContainer;

struct TMarksBox {
  TVeskDBRecordListBox* Box = nullptr;
  TRgnButton* ClearButton = nullptr;  // the director's "clear testing" button, else null
  // Shows the marks of the student (account id, full name for the mark dialog); 0 empties.
  std::function<void(int accountId, const std::string& fullName)> ShowStudent;
};

// The marks box at `top` of `page`, filling the page's width and the rest of its height. It
// follows the students list: `followStudents` runs when its current record moves (and calls
// ShowStudent).
TMarksBox BuildMarksBox(TRgnContainer& page, int top, const TStaffContextPtr& context,
                        TVeskDBRecordListBox& students, std::function<void()> followStudents);

// The mark typed into the mark dialog: empty means "no mark" (NULL). A number outside 2..5 or
// something that is not a number is refused with the message in `Error` (one line, shown under
// the edit).
struct TMarkInput {
  bool Valid = false;
  bool Empty = false;
  int Mark = 0;
  std::string Error;
};
TMarkInput ParseMarkInput(const std::string& text);
