// The staff page "Дисциплины": the plan of a speciality by session, and for the chosen
// discipline-in-session its attached files and tests (attach, detach, add and delete files).
#pragma once

#include "screens/staff_common.h"

class TRgnComboBox;

struct TDisciplinesPage {
  TVeskDBRecordListBox* Plan = nullptr;
  TRgnComboBox* SpecialityCombo = nullptr;
  TVeskDBRecordListBox* Attachments = nullptr;  // buttons: 0 add file, 1 delete file, 2 refresh
  TVeskDBRecordListBox* Tests = nullptr;        // buttons: 0 attach test, 1 detach test, 2 refresh
};

TDisciplinesPage BuildDisciplinesPage(TRgnContainer& page, const TStaffContextPtr& context);

// The most bytes the server takes in one statement, or 0 when it cannot be read.
long long ServerPacketLimit(Connection& db);
// The message for a file too large to attach: names the limit in kilobytes or megabytes.
std::string FileTooLargeMessage(long long limit);
