// The checks the staff dialogs make before they write, and the plain words for refused writes.
#include "screens/dialog_checks.h"

#include <gtest/gtest.h>

#include "platform/db/db_error.h"

TEST(DialogChecks, DateTextIsADayOfTheCalendar) {
  struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"01.09.2025", true},   {"1.9.2025", true},    {"29.02.2024", true},  {"31.12.2099", true},
      {"31.02.2026", false},  {"29.02.2025", false}, {"29.02.1900", false}, {"31.04.2026", false},
      {"00.01.2026", false},  {"01.13.2026", false}, {"01.09.25", false},   {"01/09/2025", false},
      {"01.09.2025x", false}, {"", false},           {"..", false},         {"001.09.2025", false},
      {"01.09.20255", false}, {"01.09.1899", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsDateText(c.text), c.valid);
  }
}

TEST(DialogChecks, NewGroupSaysWhatIsWrongWithEachInput) {
  const TNamedIds groups = {{1, "МО-242"}, {2, "ЭП-241"}};
  using P = TFieldProblems;
  struct {
    const char* id;
    int speciality;
    std::string name, date;
    P expected;
  } cases[] = {
      {"all empty", 0, "", "",
       P{{"ID_Faculty", "Выберите специальность."}, {"GName", "Введите номер группы."},
         {"CDate", "Введите дату: дд.мм.гггг."}}},
      {"no such day", 3, "МО-251", "31.02.2026", P{{"CDate", "Такой даты нет; формат дд.мм.гггг."}}},
      {"taken, other case and blanks", 3, "  мо-242 ", "01.09.2025", P{{"GName", "Группа с таким номером уже есть."}}},
      {"blanks only", 3, "   ", "01.09.2025", P{{"GName", "Введите номер группы."}}},
      {"65 characters", 3, std::string(60, 'x') + "Ёёёёё", "01.09.2025", P{{"GName", "Не длиннее 64 знаков."}}},
      {"64 characters", 3, std::string(60, 'x') + "Ёёёё", "01.09.2025", P{}},
      {"right", 3, "МО-251", " 01.09.2025 ", P{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const P got = CheckNewGroup(c.speciality, c.name, c.date, groups);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Field, c.expected[i].Field);
      EXPECT_EQ(got[i].Message, c.expected[i].Message);
    }
  }
}

TEST(DialogChecks, RefusedWriteIsToldInPlainWordsWhereTheNumberIsKnown) {
  auto server = [](int native, const char* text) {
    return DbError(std::vector<TDbErrorRecord>{{"23000", native, text}});
  };
  EXPECT_EQ(SaveErrorText(server(1062, "Duplicate entry 'x' for key 'PRIMARY'")),
            "Такая запись уже есть: повторять её нельзя.");
  EXPECT_EQ(SaveErrorText(server(1452, "Cannot add or update a child row: a foreign key constraint fails")).rfind(
                "Указанная запись", 0),
            0u);
  // Unknown numbers and errors of other kinds keep their own text.
  EXPECT_EQ(SaveErrorText(server(1644, "refused by the test")), "refused by the test");
  EXPECT_EQ(SaveErrorText(std::runtime_error("диск полон")), "диск полон");
}
