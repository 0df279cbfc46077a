// The checks the staff dialogs make before they write, and the plain words for refused writes.
#include "screens/dialog_checks.h"

#include <gtest/gtest.h>

#include "platform/db/db_error.h"

// The table pins the calendar rules: month lengths (31.04 and 31.02 are refused), 29.02 only in a
// leap year (2024 passes, while 2025 and 1900 are refused), one- or two-digit day and month but
// exactly four year digits, the dot as the only separator, and nothing after the year. The years
// 2099 and 1899 mark the accepted and refused ends.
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
    // The trace carries the date text into any failure message, so a failing row of the table can
    // be told apart from the others.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsDateText(c.text), c.valid);
  }
}

TEST(DialogChecks, NewGroupSaysWhatIsWrongWithEachInput) {
  // The name check compares against these existing names after trimming blanks and ignoring case,
  // so "  мо-242 " counts as the taken "МО-242".
  const TNamedIds groups = {{1, "МО-242"}, {2, "ЭП-241"}};
  using P = TFieldProblems;
  struct {
    const char* id;
    int speciality;
    std::string name, date;
    // Problems are compared index by index, so CheckNewGroup must report them in the order
    // speciality, name, date, each tied to the widget name of its field.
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
    // The length limit counts characters, not bytes: 60 'x' plus four Ё is 64 characters but 68
    // UTF-8 bytes and passes, while a fifth Ё (65 characters) is refused.
    const P got = CheckNewGroup(c.speciality, c.name, c.date, groups);
    // ASSERT ends this case when the counts differ, so the loop below never indexes past either
    // list.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Field, c.expected[i].Field);
      EXPECT_EQ(got[i].Message, c.expected[i].Message);
    }
  }
}

TEST(DialogChecks, RefusedWriteIsToldInPlainWordsWhereTheNumberIsKnown) {
  // Each call builds a DbError that holds one record with SQLSTATE "23000", the given native
  // number and the server's text, which is the shape a refused write arrives in.
  auto server = [](int native, const char* text) {
    return DbError(std::vector<TDbErrorRecord>{{"23000", native, text}});
  };
  // The number paired here with the duplicate-key text gets a fixed sentence in place of the
  // server's text.
  EXPECT_EQ(SaveErrorText(server(1062, "Duplicate entry 'x' for key 'PRIMARY'")),
            "Такая запись уже есть: повторять её нельзя.");
  // rfind with position 0 checks only that the message begins with "Указанная запись", so the rest
  // of the sentence may change freely.
  EXPECT_EQ(SaveErrorText(server(1452, "Cannot add or update a child row: a foreign key constraint fails")).rfind(
                "Указанная запись", 0),
            0u);
  // Unknown numbers and errors of other kinds keep their own text.
  EXPECT_EQ(SaveErrorText(server(1644, "refused by the test")), "refused by the test");
  // An exception that is not a DbError also passes through SaveErrorText and comes back as its own
  // text.
  EXPECT_EQ(SaveErrorText(std::runtime_error("диск полон")), "диск полон");
}

// Each input of the test's settings with its limit named; the values read only when all are right.
TEST(DialogChecks, TestSettingsNameTheLimitOfEachInput) {
  using P = TFieldProblems;
  const std::string longest = std::string(250, 'x') + "Ёёёёё";  // 255 characters, 260 bytes
  struct {
    const char* id;
    // The three numbers arrive as typed text, and CheckTestSettings parses them itself.
    std::string name, qcount, minutes, tries;
    // This is how many questions the test holds: 12 caps the per-set count and is named in the
    // message, while 0 (no questions yet) leaves only the general bound of 1000.
    int questions;
    P expected;
  } cases[] = {
      {"right, blanks around", "  Тест  ", " 10 ", "20", "3", 12, P{}},
      {"255 characters", longest, "1", "1", "1", 12, P{}},
      {"256 characters", longest + "ё", "1", "1", "1", 12, P{{"test_name", "Не длиннее 255 знаков (сейчас 256)."}}},
      {"empty name", " ", "1", "1", "1", 12, P{{"test_name", "Введите название теста."}}},
      {"more per set than the test holds", "Т", "13", "20", "3", 12,
       P{{"qcount", "Целое число от 1 до 12 (вопросов в тесте)."}}},
      {"a test without questions", "Т", "1000", "20", "3", 0, P{}},
      {"over the bounds", "Т", "1001", "1441", "101", 0,
       P{{"qcount", "Целое число от 1 до 1000."}, {"test_time", "Целое число минут от 1 до 1440."},
         {"try_count", "Целое число от 1 до 100."}}},
      {"zero, a sign, not a number", "Т", "0", "-5", "3x", 12,
       P{{"qcount", "Целое число от 1 до 12 (вопросов в тесте)."}, {"test_time", "Целое число минут от 1 до 1440."},
         {"try_count", "Целое число от 1 до 100."}}},
      {"too many digits", "Т", "00000000001", "20", "3", 12, P{{"qcount", "Целое число от 1 до 12 (вопросов в тесте)."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TTestSettingsInput values{"before", -1, -1, -1};
    const P got = CheckTestSettings(c.name, c.qcount, c.minutes, c.tries, c.questions, values);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Field, c.expected[i].Field);
      EXPECT_EQ(got[i].Message, c.expected[i].Message);
    }
    EXPECT_EQ(values.Name == "before", !got.empty());
  }
  TTestSettingsInput values;
  // A default-built value shows what a passing check writes: "  Тест  " becomes "Тест", and " 10 "
  // becomes 10.
  EXPECT_TRUE(CheckTestSettings("  Тест  ", " 10 ", "20", "3", 12, values).empty());
  EXPECT_EQ(values.Name, "Тест");
  EXPECT_EQ(values.QCount, 10);
  EXPECT_EQ(values.Time, 20);
  EXPECT_EQ(values.Tries, 3);
}

// A text's pictures are typed as marks and stored as their placeholder again; the marks must all
// stay, and the stored text must fit its column.
TEST(DialogChecks, ItemTextKeepsOneMarkPerPicture) {
  EXPECT_EQ(ShownItemText("Найдите \x01 и \x01."), "Найдите [рис.] и [рис.].");
  EXPECT_EQ(StoredItemText("Найдите [рис.] и [рис.]."), "Найдите \x01 и \x01.");
  EXPECT_EQ(StoredItemText(ShownItemText("a\x01\x01b")), "a\x01\x01b");
  using P = TFieldProblems;
  struct {
    const char* id;
    std::string typed;
    int pictures;
    P expected;
  } cases[] = {
      {"plain text", "Ответ", 0, P{}},
      {"a picture alone", "[рис.]", 1, P{}},
      {"blank", "  ", 0, P{{"text", "Введите текст."}}},
      {"a mark removed", "Найдите [рис.]", 2, P{{"text", "Оставьте [рис.] на месте каждого рисунка: их 2, в тексте 1."}}},
      {"a mark added", "[рис.] [рис.]", 1, P{{"text", "Оставьте [рис.] на месте каждого рисунка: их 1, в тексте 2."}}},
      {"the column's bytes", std::string(65535, 'x'), 0, P{}},
      {"one byte more", std::string(65534, 'x') + "ё", 0, P{{"text", "Не длиннее 65535 байт (сейчас 65536)."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The last argument is how many pictures the item holds. The marks in the typed text must
    // match that count, and the message names both numbers. The column limit counts bytes: 65534
    // 'x' plus a two-byte "ё" is 65536 bytes and is refused.
    const P got = CheckItemText("text", c.typed, c.pictures);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].Message, c.expected[i].Message);
  }
}

TEST(DialogChecks, QuestionGroupIsAWholeNumberUpToAThousand) {
  for (const auto& [typed, valid] : std::vector<std::pair<std::string, bool>>{
           {"0", true}, {" 12 ", true}, {"1000", true}, {"1001", false}, {"-1", false}, {"", false}, {"1a", false}}) {
    SCOPED_TRACE(typed);
    // The output starts at -1 so a write is visible. On success it must equal std::stoi of the
    // text, which skips the leading blank in " 12 ".
    int group = -1;
    const TFieldProblems problems = CheckQuestionGroup(typed, group);
    EXPECT_EQ(problems.empty(), valid);
    if (valid) EXPECT_EQ(group, std::stoi(typed));
    else EXPECT_EQ(problems.front().Message, "Целое число от 0 до 1000.");
  }
}

// One student as typed: two or three words of at most 64 characters each, the contacts within
// their columns; a block's reason within its column.
TEST(DialogChecks, StudentInputNamesEachLimit) {
  using P = TFieldProblems;
  // 64 characters in 68 bytes is the longest word accepted; one more "ё" is refused.
  const std::string word64 = std::string(60, 'x') + "Ёёёё";
  struct {
    const char* id;
    std::string name, address, phones;
    P expected;
    // These are the words the name splits into. They are compared only when no problem is
    // reported, and runs of blanks between words collapse, as in "  Новикова   Дарья ".
    std::vector<std::string> words;
  } cases[] = {
      {"three words", "Иванов Иван Иванович", "", "", P{}, {"Иванов", "Иван", "Иванович"}},
      {"two words, blanks", "  Новикова   Дарья ", "", "", P{}, {"Новикова", "Дарья"}},
      {"one word", "Новикова", "", "", P{{"full_name", "Фамилия, имя и отчество (если есть): два или три слова."}}, {}},
      {"four words", "Мамедов Рашид Ахмед оглы", "", "",
       P{{"full_name", "Фамилия, имя и отчество (если есть): два или три слова."}}, {}},
      {"a word of 64", word64 + " Дарья", "", "", P{}, {word64, "Дарья"}},
      {"a word of 65", word64 + "ё Дарья", "", "", P{{"full_name", "Каждое слово не длиннее 64 знаков."}}, {}},
      {"long contacts", "Новикова Дарья", std::string(256, 'x'), std::string(128, 'x') + "ё",
       P{{"home_address", "Не длиннее 255 знаков (сейчас 256)."}, {"phones", "Не длиннее 128 знаков (сейчас 129)."}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::string> words;
    const P got = CheckStudentInput(c.name, c.address, c.phones, words);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Field, c.expected[i].Field);
      EXPECT_EQ(got[i].Message, c.expected[i].Message);
    }
    // After a refusal the content of words is left unchecked.
    if (got.empty()) EXPECT_EQ(words, c.words);
  }
  // 250 'x' plus five "ё" is 255 characters (260 bytes) and passes, while 256 'x' fails, so the
  // block reason is counted in characters.
  EXPECT_TRUE(CheckLockCause(std::string(250, 'x') + "ёёёёё").empty());
  const P tooLong = CheckLockCause(std::string(256, 'x'));
  ASSERT_EQ(tooLong.size(), 1u);
  EXPECT_EQ(tooLong[0].Field, "lock_cause");
  EXPECT_EQ(tooLong[0].Message, "Не длиннее 255 знаков (сейчас 256).");
}

// A plan row: every choice made, the session within 1 to 20, the course work mark within its
// column; a faculty's name within its column.
TEST(DialogChecks, PlanRowAndFacultyNameNameTheirLimits) {
  using P = TFieldProblems;
  struct {
    const char* id;
    // For each of the three ids, 0 means nothing was chosen.
    int speciality, discipline, markType;
    std::string session, project;
    P expected;
  } cases[] = {
      {"right", 2, 1, 2, " 3 ", "+", P{}},
      {"nothing chosen", 0, 0, 0, "", "",
       P{{"speciality", "Выберите специальность."}, {"discipline", "Выберите дисциплину."},
         {"session", "Целое число от 1 до 20."}, {"mark_type", "Выберите вид оценки."}}},
      {"session 21", 2, 1, 2, "21", "", P{{"session", "Целое число от 1 до 20."}}},
      {"a long mark", 2, 1, 2, "1", std::string(33, '+'), P{{"project", "Не длиннее 32 знаков (сейчас 33)."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    int session = 0;
    // Although markType comes before session in the arguments, the "nothing chosen" case expects
    // problems in the order speciality, discipline, session, mark type.
    const P got = CheckPlanRow(c.speciality, c.discipline, c.markType, c.session, c.project, session);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Field, c.expected[i].Field);
      EXPECT_EQ(got[i].Message, c.expected[i].Message);
    }
    // Every passing case types session 3 (" 3 " with blanks), so 3 is the parsed value the output
    // must hold.
    if (got.empty()) EXPECT_EQ(session, 3);
  }
  EXPECT_TRUE(CheckFacultyName(std::string(255, 'x')).empty());
  // A name made only of blanks is treated as empty.
  EXPECT_EQ(CheckFacultyName(" ").at(0).Message, "Введите название.");
  EXPECT_EQ(CheckFacultyName(std::string(256, 'x')).at(0).Message, "Не длиннее 255 знаков (сейчас 256).");
}
