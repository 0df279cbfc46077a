// What the staff dialogs check before they write: the typed values (a date that exists, a name
// that is not taken, a choice made), each problem told in Russian under the input it concerns,
// and a refused write of the server told in plain words where its error number has a meaning
// the user can act on.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "data/rows.h"

class TRgnLabel;
class TRgnScrollBox;

// A problem with one input of a dialog, named as the widget is named ("GName").
struct TFieldProblem {
  std::string Field;
  std::string Message;
};
using TFieldProblems = std::vector<TFieldProblem>;

// A calendar date typed as "дд.мм.гггг" (day and month of one or two digits, years 1900-2099):
// the text the server's STR_TO_DATE(..., '%d.%m.%Y') turns into that date. False for a day the
// month lacks (31.02.2026), for anything else and for trailing text.
bool IsDateText(const std::string& text);

// The new group: speciality chosen, a name of at most 64 characters that no group in `groups`
// has (letters compared without case, blanks around it ignored), and a real start date.
TFieldProblems CheckNewGroup(int specialityId, const std::string& name, const std::string& date,
                             const TNamedIds& groups);

// A test's settings as typed in the test editor (inputs "test_name", "qcount", "test_time",
// "try_count"): a name of 1 to 255 characters, questions per set 1 to 1000 and no more than the
// test's `questions` (when it has any), minutes 1 to 1440, attempts 1 to 100. The numbers read
// go to `values` (Name trimmed) when there is no problem.
struct TTestSettingsInput {
  std::string Name;
  int QCount = 0, Time = 0, Tries = 0;
};
TFieldProblems CheckTestSettings(const std::string& name, const std::string& qcount, const std::string& minutes,
                                 const std::string& tries, int questions, TTestSettingsInput& values);

// A question's or an answer's text in the test editor: the stored text's picture places (the
// character of code 1) are typed as kPictureMark, and the typed text goes back so.
inline constexpr const char* kPictureMark = "[рис.]";
std::string ShownItemText(const std::string& stored);
std::string StoredItemText(const std::string& typed);
// The typed text of input `field`: not empty, at most 65,535 bytes stored (the column), and
// every one of the item's `pictures` marks kept, no more and no fewer.
TFieldProblems CheckItemText(const std::string& field, const std::string& typed, int pictures);

// A question's group number as typed (input "gr_num"): a whole number from 0 to 1000.
TFieldProblems CheckQuestionGroup(const std::string& typed, int& group);

// One student as typed (inputs "full_name", "home_address", "phones"): a full name of two or
// three words (surname, name and the patronymic when there is one), each at most 64 characters,
// an address of at most 255 characters and telephones of at most 128. The name's words go to
// `words` (blanks around and between them dropped).
TFieldProblems CheckStudentInput(const std::string& fullName, const std::string& address, const std::string& phones,
                                 std::vector<std::string>& words);
// The reason of a block (input "lock_cause"): at most 255 characters (accounts_list.lock_cause).
TFieldProblems CheckLockCause(const std::string& cause);

// The name of a faculty or speciality (input "fname"): 1 to 255 characters.
TFieldProblems CheckFacultyName(const std::string& name);
// A plan row as chosen and typed (inputs "speciality", "discipline", "session", "mark_type",
// "project"): each choice made, a session from 1 to 20 (read into `session`), a course work mark
// of at most 32 characters.
TFieldProblems CheckPlanRow(int specialityId, int disciplineId, int markTypeId, const std::string& sessionText,
                            const std::string& project, int& session);

// A test read into the loader, before it is saved, all problems at once (inputs "test_name",
// "qcount", "test_time", "discipline" and "questions" for the test as a whole): questions to
// save; for a new test (`newTest`) also a name of 1 to 255 characters, questions per set 1 to
// 1000, minutes 1 to 1440 and a discipline chosen.
TFieldProblems CheckLoadedTest(bool newTest, const std::string& name, const std::string& qcount,
                               const std::string& minutes, int disciplineId, int questions);

// The text that "Ошибка при сохранении данных:" is followed by: plain words for a duplicate,
// a missing or a still used reference, a value that does not fit; the error's own text otherwise.
std::string SaveErrorText(const std::exception& error);

// The problem lines of one dialog: a small red label under each named input of `body`, made when
// a problem is first shown there and emptied when the input is right again (the dialog's body).
class TFieldErrors {
 public:
  explicit TFieldErrors(TRgnScrollBox& body) : body_(body) {}
  // Shows `problems` (each under its input) and empties the lines of the other inputs; true when
  // there are none.
  bool Show(const TFieldProblems& problems);
  // The line under `field`, null before a problem was shown there.
  TRgnLabel* Line(const std::string& field) const;

 private:
  TRgnScrollBox& body_;
  std::vector<std::pair<std::string, TRgnLabel*>> lines_;
};
