/*
 * Checks what the user typed into the program's dialogs (new group, test settings, question and
 * answer texts, question group, student, lock cause, faculty name, plan row, loaded test) and
 * turns database save errors into plain messages. Each Check function returns a list of (field
 * name, message) problems and, where it parses a number, hands the value back through an out
 * parameter. TFieldErrors::Show then displays those problems as small red lines under the inputs
 * whose object names match the field names, and returns true when the list is empty.
 */
#include "screens/dialog_checks.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "data/imports_store.h"
#include "platform/db/db_error.h"
#include "platform/text/case_mapping.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "rgn/core/label.h"
#include "rgn/widgets/scroll_box.h"
#include "testing/student_import.h"

namespace {

constexpr std::size_t kGroupNameLength = 64;  // groups.gname VARCHAR(64)
constexpr TWinColor kProblemColor = TWinColor(0x0000B0);  // dark red (0x00BBGGRR)

// Digits only, 1 to `most` of them.
bool ReadNumber(const std::string& text, std::size_t& at, std::size_t most, int& value) {
  // Stops at the first non-digit or after `most` digits and leaves `at` just past what it read:
  // for "123" with most 2, value is 12 and `at` points at '3'.
  std::size_t digits = 0;
  value = 0;
  while (at < text.size() && digits < most && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++digits;
  }
  return digits > 0;
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2000 is a leap year, 1900 is not. `month` must be 1 to 12 because it indexes
  // `days`.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// The server's error numbers that have a meaning the user can act on.
struct TKnownError {
  int Native;
  const char* Plain;
};
// SaveErrorText takes the first entry whose number matches, so entries that share a number or a
// message do not conflict.
const TKnownError kKnownErrors[] = {
    {1062, "Такая запись уже есть: повторять её нельзя."},
    {1452, "Указанная запись (специальность, группа, дисциплина или тест) не найдена в базе: "
           "возможно, её удалили. Обновите список и выберите снова."},
    {1451, "Запись используется другими данными (группами, студентами, оценками) и не может быть "
           "удалена или изменена."},
    {1048, "Не заполнено обязательное поле."},
    {1406, "Значение слишком длинное для этого поля."},
    {1292, "Неверное значение даты или числа."},
    {1366, "Неверное значение даты или числа."},
    {1411, "Неверное значение даты."},
};

}  // namespace

// Accepts d.m.yyyy with one or two digits for the day and the month and exactly four for the year.
// "1.2.2024" passes, while "01.02.24" and "01.02.2024 " fail.
bool IsDateText(const std::string& text) {
  std::size_t at = 0;
  int day = 0, month = 0, year = 0;
  // `at++` runs only after the bound check has passed, and it consumes the separator.
  if (!ReadNumber(text, at, 2, day) || at >= text.size() || text[at++] != '.') return false;
  if (!ReadNumber(text, at, 2, month) || at >= text.size() || text[at++] != '.') return false;
  const std::size_t yearStart = at;
  // The first test rejects a short year such as "202". A fifth digit is left unread, so `at !=
  // text.size()` rejects "20245".
  if (!ReadNumber(text, at, 4, year) || at - yearStart != 4 || at != text.size()) return false;
  // Short-circuit order checks the month range before DaysInMonth uses it as an index.
  return year >= 1900 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

TFieldProblems CheckNewGroup(int specialityId, const std::string& name, const std::string& date,
                             const TNamedIds& groups) {
  TFieldProblems problems;
  if (specialityId <= 0) problems.push_back({"ID_Faculty", "Выберите специальность."});
  const std::string trimmed = TrimChars(name, " \t\r\n");
  if (trimmed.empty()) {
    problems.push_back({"GName", "Введите номер группы."});
  } else if (CharCount(trimmed) > kGroupNameLength) {
    problems.push_back({"GName", "Не длиннее 64 знаков."});
  } else {
    // Existing names are trimmed of spaces only. Only the first clash is reported.
    for (const TNamedId& group : groups)
      if (SameText(TrimChars(group.Name, " "), trimmed)) {
        problems.push_back({"GName", "Группа с таким номером уже есть."});
        break;
      }
  }
  const std::string day = TrimChars(date, " ");
  if (day.empty())
    problems.push_back({"CDate", "Введите дату: дд.мм.гггг."});
  else if (!IsDateText(day))
    problems.push_back({"CDate", "Такой даты нет; формат дд.мм.гггг."});
  return problems;
}

namespace {

// A whole number typed in plain digits (blanks around it allowed) within [low, high].
std::optional<int> NumberIn(const std::string& text, int low, int high) {
  // Up to nine digits always fit in an int, so stoi cannot overflow. Signs are refused, so
  // negatives fail, and leading zeros are allowed ("007" gives 7).
  const std::string digits = TrimChars(text, " ");
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int value = std::stoi(digits);
  if (value < low || value > high) return std::nullopt;
  return value;
}

constexpr std::size_t kTestNameLength = 255;   // tests.test_name VARCHAR(255)
constexpr std::size_t kItemTextBytes = 65535;  // test_quests.qtext, tq_answers.atext TEXT

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement is never rescanned.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TFieldProblems CheckTestSettings(const std::string& name, const std::string& qcount, const std::string& minutes,
                                 const std::string& tries, int questions, TTestSettingsInput& values) {
  TFieldProblems problems;
  const std::string trimmed = TrimChars(name, " \t\r\n");
  if (trimmed.empty())
    problems.push_back({"test_name", "Введите название теста."});
  else if (CharCount(trimmed) > kTestNameLength)
    problems.push_back({"test_name", "Не длиннее 255 знаков (сейчас " + std::to_string(CharCount(trimmed)) + ")."});
  // The number of questions per attempt cannot exceed the test's questions or 1000. With 40
  // questions the range is 1 to 40; with 0 or 1500 it is 1 to 1000. The message mentions the
  // test's questions only when they are what limits the range.
  const int most = questions > 0 ? std::min(questions, 1000) : 1000;
  const std::optional<int> count = NumberIn(qcount, 1, most);
  if (!count)
    problems.push_back({"qcount", "Целое число от 1 до " + std::to_string(most) +
                                      (questions > 0 && questions < 1000 ? " (вопросов в тесте)." : ".")});
  const std::optional<int> time = NumberIn(minutes, 1, 1440);
  if (!time) problems.push_back({"test_time", "Целое число минут от 1 до 1440."});
  const std::optional<int> attempts = NumberIn(tries, 1, 100);
  if (!attempts) problems.push_back({"try_count", "Целое число от 1 до 100."});
  // `values` is written only when every field passed, so the optionals dereferenced here are all
  // set. On failure it keeps its old contents.
  if (problems.empty()) values = {trimmed, *count, *time, *attempts};
  return problems;
}

std::string ShownItemText(const std::string& stored) { return ReplaceAll(stored, "\x01", kPictureMark); }

std::string StoredItemText(const std::string& typed) { return ReplaceAll(typed, kPictureMark, "\x01"); }

TFieldProblems CheckItemText(const std::string& field, const std::string& typed, int pictures) {
  const std::string stored = StoredItemText(typed);
  // Marks are counted in the stored form, so each typed kPictureMark counts as one.
  const auto marks = std::count(stored.begin(), stored.end(), '\x01');
  // Whitespace alone counts as empty, but a text made only of picture marks passes.
  if (TrimChars(stored, " \t\r\n\x01").empty() && marks == 0) return {{field, "Введите текст."}};
  // The limit is in bytes of the stored form, where each picture mark takes one byte.
  if (stored.size() > kItemTextBytes)
    return {{field, "Не длиннее 65535 байт (сейчас " + std::to_string(stored.size()) + ")."}};
  // Every picture needs exactly one mark; one extra or one missing mark both fail.
  if (marks != pictures)
    return {{field, "Оставьте " + std::string(kPictureMark) + " на месте каждого рисунка: их " + std::to_string(pictures) +
                        ", в тексте " + std::to_string(marks) + "."}};
  return {};
}

TFieldProblems CheckQuestionGroup(const std::string& typed, int& group) {
  // Group 0 is accepted.
  const std::optional<int> number = NumberIn(typed, 0, 1000);
  if (!number) return {{"gr_num", "Целое число от 0 до 1000."}};
  group = *number;
  return {};
}

namespace {

// "Не длиннее N знаков (сейчас M)." when `text` has more than `limit` characters.
std::optional<std::string> TooLong(const std::string& text, std::size_t limit) {
  const std::size_t count = CharCount(text);
  if (count <= limit) return std::nullopt;
  return "Не длиннее " + std::to_string(limit) + " знаков (сейчас " + std::to_string(count) + ").";
}

}  // namespace

TFieldProblems CheckStudentInput(const std::string& fullName, const std::string& address, const std::string& phones,
                                 std::vector<std::string>& words) {
  TFieldProblems problems;
  // `words` is filled even when the name is refused.
  words = NameWords(TrimChars(fullName, " \t\r\n"));
  if (words.size() < 2 || words.size() > 3) {
    problems.push_back({"full_name", "Фамилия, имя и отчество (если есть): два или три слова."});
  } else {
    for (const std::string& word : words)
      if (CharCount(word) > kStudentNameChars) {
        problems.push_back({"full_name", "Каждое слово не длиннее 64 знаков."});
        break;
      }
  }
  // The address and phones are measured as typed, surrounding blanks included.
  if (const auto tooLong = TooLong(address, kAddressChars)) problems.push_back({"home_address", *tooLong});
  if (const auto tooLong = TooLong(phones, kPhonesChars)) problems.push_back({"phones", *tooLong});
  return problems;
}

TFieldProblems CheckLockCause(const std::string& cause) {
  if (const auto tooLong = TooLong(cause, 255)) return {{"lock_cause", *tooLong}};
  return {};
}

TFieldProblems CheckFacultyName(const std::string& name) {
  const std::string trimmed = TrimChars(name, " \t\r\n");
  if (trimmed.empty()) return {{"fname", "Введите название."}};
  if (const auto tooLong = TooLong(trimmed, 255)) return {{"fname", *tooLong}};
  return {};
}

TFieldProblems CheckPlanRow(int specialityId, int disciplineId, int markTypeId, const std::string& sessionText,
                            const std::string& project, int& session) {
  TFieldProblems problems;
  if (specialityId <= 0) problems.push_back({"speciality", "Выберите специальность."});
  if (disciplineId <= 0) problems.push_back({"discipline", "Выберите дисциплину."});
  const std::optional<int> number = NumberIn(sessionText, 1, 20);
  if (!number) problems.push_back({"session", "Целое число от 1 до 20."});
  if (markTypeId <= 0) problems.push_back({"mark_type", "Выберите вид оценки."});
  if (const auto tooLong = TooLong(TrimChars(project, " "), 32)) problems.push_back({"project", *tooLong});
  // `session` is set whenever its own text is valid, even if other fields have problems.
  if (number) session = *number;
  return problems;
}

TFieldProblems CheckLoadedTest(bool newTest, const std::string& name, const std::string& qcount,
                               const std::string& minutes, int disciplineId, int questions) {
  TFieldProblems problems;
  if (questions == 0) problems.push_back({"questions", "Нет вопросов для сохранения: загрузите тест из файла."});
  // An existing test checks only that questions are loaded; its name, counts and discipline are
  // not checked.
  if (!newTest) return problems;
  const std::string trimmed = TrimChars(name, " \t\r\n");
  if (trimmed.empty())
    problems.push_back({"test_name", "Введите название теста."});
  else if (const auto tooLong = TooLong(trimmed, kTestNameLength))
    problems.push_back({"test_name", *tooLong});
  if (!NumberIn(qcount, 1, 1000)) problems.push_back({"qcount", "Целое число от 1 до 1000."});
  if (!NumberIn(minutes, 1, 1440)) problems.push_back({"test_time", "Целое число минут от 1 до 1440."});
  if (disciplineId <= 0) problems.push_back({"discipline", "Выберите дисциплину теста."});
  return problems;
}

std::string SaveErrorText(const std::exception& error) {
  // Records are scanned in order and the table in order for each, so the first known number of the
  // earliest record wins. A non-DbError, or a number not in the table, falls back to what().
  if (const auto* db = dynamic_cast<const DbError*>(&error))
    for (const TDbErrorRecord& record : db->Records())
      for (const TKnownError& known : kKnownErrors)
        if (record.NativeError == known.Native) return known.Plain;
  return error.what();
}

bool TFieldErrors::Show(const TFieldProblems& problems) {
  // Every label shown before is cleared, so inputs corrected since the last call lose their
  // message. The labels themselves are kept for reuse.
  for (auto& [field, line] : lines_) line->SetText("");
  for (const TFieldProblem& problem : problems) {
    TRgnLabel* line = Line(problem.Field);
    if (!line) {
      const TRgnObject* input = body_.FindByName(problem.Field);
      // A field with no object of that name in the body is skipped without a message.
      if (!input) continue;
      // The label spans from the input's left edge to 8 pixels short of the body's right edge, one
      // pixel below the input.
      auto label = std::make_unique<TRgnLabel>(body_.Width() - input->Left() - 8, 15);
      label->Name = problem.Field + "/problem";
      label->SetPos(input->Left(), input->Bottom() + 1);
      label->SetFontSize(8);
      label->SetFontColor(kProblemColor);
      label->SetLineAlignment(saNear);
      line = label.get();
      body_.AddObject(std::move(label));
      // Recorded so that later calls for the same field reuse this label.
      lines_.emplace_back(problem.Field, line);
    }
    // Two problems of one input: the first is the one to correct first.
    if (line->Text().empty()) line->SetText(problem.Message);
  }
  return problems.empty();
}

TRgnLabel* TFieldErrors::Line(const std::string& field) const {
  for (const auto& [name, line] : lines_)
    if (name == field) return line;
  return nullptr;
}
