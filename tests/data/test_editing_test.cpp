// Correcting a test by hand through the store: what attempts used keeps its id and stays, its
// text may change (dated); pictures move to the placeholders of the new text, counted in
// characters; the server refuses out-of-limit settings with the limit named. The writes run in a
// methodologist's session; the rows are written and read as root.
#include <gtest/gtest.h>

#include <string>

#include "data/tests_store.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"

namespace {

// Clean matches test names by this prefix with like, so it also removes the test renamed to this
// name plus a row of 'x's in the settings test.
constexpr const char* kName = "testeditingtest";

// A student and a test with two questions, one answer each. Used is on the student's attempt 1;
// Free is in no attempt.
class TestEditingDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    OpenTestDb(Db);
    OpenTestSession(Db, 2);
    // Clean runs before inserting, so rows left by an interrupted run do not stay beside the new
    // ones.
    Clean();
    Student = InsertId(std::string("insert into ravn.accounts_list(aname, apsw, is_active, id_priv) values ('") +
                       kName + "', 'F00DF00DF00DF00D', 1, 4)");
    Test = InsertId(std::string("insert into ravn.tests(test_name, qcount, test_time, try_count) values ('") + kName +
                    "', 1, 20, 3)");
    Used = InsertId("insert into ravn.test_quests(id_test, qtext) values (" + Id(Test) + ", 'used')");
    Free = InsertId("insert into ravn.test_quests(id_test, qtext) values (" + Id(Test) + ", 'free')");
    UsedAnswer = InsertId("insert into ravn.tq_answers(id_quest, atext, is_true) values (" + Id(Used) + ", 'a', 1)");
    FreeAnswer = InsertId("insert into ravn.tq_answers(id_quest, atext, is_true) values (" + Id(Free) + ", 'b', 0)");
    // This row puts Used into the student's attempt 1. That is what makes Used and its answer
    // count as used in every test below.
    Exec("insert into ravn.test_quests_to(id_test_quests, id_account, try_num) values (" + Id(Used) + ", " +
         Id(Student) + ", 1)");
  }
  void TearDown() override {
    if (TestDbAvailable()) Clean();
  }
  void Clean() {
    Exec(std::string("delete from ravn.tests where test_name like '") + kName + "%'");
    Exec(std::string("delete from ravn.accounts_list where aname='") + kName + "'");
  }
  static std::string Id(int id) { return std::to_string(id); }
  void Exec(const std::string& sql) { ExecTestSql(Root, sql); }
  int InsertId(const std::string& sql) { return InsertTestRow(Root, sql); }
  // Returns the first column of the first row as text, or "none" when the query returns no row. A
  // missing row then compares as an ordinary string.
  std::string Value(const std::string& sql) {
    Query query(Root);
    query.SetSQL(sql);
    query.Open();
    return query.Eof() ? "none" : query.Fields(0).AsString();
  }
  // The refusal's text, or "written" when the call went through.
  template <class F>
  std::string Refusal(F call) {
    try {
      call();
      return "written";
    } catch (const DbError& error) {
      return error.Refusal();
    }
  }

  Connection Root, Db;
  int Student = 0, Test = 0, Used = 0, Free = 0, UsedAnswer = 0, FreeAnswer = 0;
};

}  // namespace

TEST_F(TestEditingDb, WhatAttemptsUsedIsCorrectedInPlaceAndNeverRemoved) {
  const TTestsStore tests(Db);
  // The text of a used question and answer changes in place, dated; the same text again is no change.
  tests.SaveQuestionText(Used, "used, corrected");
  EXPECT_EQ(Value("select concat(qtext, '|', changed_at is not null) from ravn.test_quests where id=" + Id(Used)),
            "used, corrected|1");
  // With the text left as "a", only the key is written and changed_at stays null. Passing "a2"
  // then returns false and dates the answer.
  EXPECT_TRUE(tests.SaveAnswer(UsedAnswer, "a", false));
  EXPECT_EQ(Value("select concat(is_true, '|', changed_at is null) from ravn.tq_answers where id=" + Id(UsedAnswer)), "0|1");
  EXPECT_FALSE(tests.SaveAnswer(UsedAnswer, "a2", false));
  EXPECT_EQ(Value("select changed_at is not null from ravn.tq_answers where id=" + Id(UsedAnswer)), "1");

  // Counts the answers of all the test's questions. It stays at 2 after the three refusals below,
  // so none of them removed or added anything.
  const std::string answers = "select count(*) from ravn.tq_answers a join ravn.test_quests q on q.id=a.id_quest "
                              "where q.id_test=" + Id(Test);
  EXPECT_EQ(Refusal([&] { tests.DeleteAnswer(UsedAnswer); }),
            "Ответ не удалён: он уже был в попытках студентов. Исправьте его текст или ключ.");
  EXPECT_EQ(Refusal([&] { tests.DeleteQuestion(Used); }),
            "Вопрос не удалён: он уже был в попытках студентов. Исправьте его текст или ключ.");
  EXPECT_EQ(Refusal([&] { tests.AddAnswer(Used, "c", true); }),
            "Ответ не добавлен: вопрос уже попадал в попытки студентов, и их листы должны остаться как были.");
  EXPECT_EQ(Value(answers), "2");

  // An answer a student chose is used even where its question's set row is gone.
  Exec("insert into ravn.test_answers_from(id_answer, try_num, id_account, id_test_to) values (" + Id(FreeAnswer) +
       ", 1, " + Id(Student) + ", 0)");
  EXPECT_NE(Refusal([&] { tests.DeleteAnswer(FreeAnswer); }), "written");
  // Removing the chosen row makes FreeAnswer unused again. DeleteQuestion(Free) further down then
  // succeeds, and the answer count drops with it.
  Exec("delete from ravn.test_answers_from where id_answer=" + Id(FreeAnswer));

  // What no attempt used is added and removed.
  const int added = tests.AddAnswer(Free, "c", true);
  EXPECT_EQ(Value("select concat(id_quest, '|', atext, '|', is_true) from ravn.tq_answers where id=" + Id(added)),
            Id(Free) + "|c|1");
  tests.DeleteAnswer(added);
  tests.DeleteQuestion(Free);
  // The group number 4 is stored as given. The next call shows 1001 refused, with the range 0 to
  // 1000 named.
  const int fresh = tests.AddQuestion(Test, "new", 4);
  EXPECT_EQ(Value("select concat(id_test, '|', qtext, '|', gr_num) from ravn.test_quests where id=" + Id(fresh)),
            Id(Test) + "|new|4");
  EXPECT_EQ(Refusal([&] { tests.AddQuestion(Test, "new", 1001); }), "Номер группы вопроса: от 0 до 1000.");
  tests.DeleteQuestion(fresh);
  // One answer and one question are left: UsedAnswer and Used. Free went with its answer, and the
  // added items were removed.
  EXPECT_EQ(Value(answers), "1");
  EXPECT_EQ(Value("select count(*) from ravn.test_quests where id_test=" + Id(Test)), "1");
}

TEST_F(TestEditingDb, PicturesMoveToThePlaceholdersOfTheNewText) {
  const TTestsStore tests(Db);
  // Letters 1 and 3 are the character positions of the two placeholders in the text written next:
  // placeholder, 'a', placeholder.
  for (int letter : {1, 3})
    Exec("insert into ravn.test_quests_img(id_quest, img, letter) values (" + Id(Free) + ", 'x', " + Id(letter) + ")");
  // The literal is split in two because "\x01a" would be read as a single escape with the hex
  // value 1a.
  Exec("update ravn.test_quests set qtext='\x01" "a\x01' where id=" + Id(Free));
  const std::string letters =
      "select group_concat(letter order by id) from ravn.test_quests_img where id_quest=" + Id(Free);
  // Characters, not bytes: "Ёж" is two characters before the first picture.
  tests.SaveQuestionText(Free, "Ёж\x01 и \x01");
  // Counting characters from 1: Ё, ж, placeholder at 3, space, и, space, placeholder at 7.
  EXPECT_EQ(Value(letters), "3,7");
  struct {
    const char* id;
    std::string text;
  } refused[] = {{"a picture lost", "Ёж \x01"}, {"a picture more", "\x01\x01\x01"}, {"blank", "   "}};
  // One placeholder fewer, one more, or a blank text are each refused. The stored text and picture
  // positions stay as they were.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.id);
    EXPECT_NE(Refusal([&] { tests.SaveQuestionText(Free, c.text); }), "written");
    EXPECT_EQ(Value("select qtext from ravn.test_quests where id=" + Id(Free)), "Ёж\x01 и \x01");
    EXPECT_EQ(Value(letters), "3,7");
  }
  // The refusal names the number of pictures the text must keep, here 2.
  EXPECT_EQ(Refusal([&] { tests.SaveQuestionText(Free, "\x01"); }),
            "Текст вопроса: рисунков в тексте должно остаться 2.");
}

TEST_F(TestEditingDb, SettingsAreStoredWithinTheirLimits) {
  const TTestsStore tests(Db);
  // QuestionCount reads 2, as many as the questions the fixture wrote, and Tries reads the row's
  // try_count of 3.
  TTestSettings settings = *tests.Settings(Test);
  EXPECT_EQ(settings.QuestionCount, 2);
  EXPECT_EQ(settings.Tries, 3);
  // kName has 15 characters, so 240 more make 255, the longest name accepted. The first refused
  // case adds 241 and reaches 256.
  settings.Name = std::string(kName) + std::string(240, 'x');
  settings.QCount = 2;
  settings.Time = 45;
  settings.Tries = 5;
  settings.Note = "описание";
  tests.SaveSettings(Test, settings);
  const TTestSettings stored = *tests.Settings(Test);
  EXPECT_EQ(stored.Name, settings.Name);
  EXPECT_EQ(stored.QCount, 2);
  EXPECT_EQ(stored.Time, 45);
  EXPECT_EQ(stored.Tries, 5);
  EXPECT_EQ(stored.Note, "описание");
  // No test has id 0, so Settings gives no value rather than a default.
  EXPECT_FALSE(tests.Settings(0).has_value());

  struct {
    const char* id;
    std::string name;
    int qcount, time, tries;
    const char* refusal;
  } cases[] = {
      {"a name of 256 characters", std::string(kName) + std::string(241, 'x'), 1, 1, 1, "Название теста длиннее 255 знаков."},
      {"an empty name", " ", 1, 1, 1, "Название теста не может быть пустым."},
      {"no question per set", kName, 0, 1, 1, "Вопросов в варианте: от 1 до 1000."},
      {"a day and a minute", kName, 1, 1441, 1, "Длительность теста: от 1 до 1440 минут."},
      {"no attempt", kName, 1, 1, 0, "Число попыток: от 1 до 100."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // After each refused save the stored name is still the accepted 255-character one.
    EXPECT_EQ(Refusal([&] { tests.SaveSettings(Test, {Test, c.name, "", c.qcount, c.time, c.tries, 0, 0}); }), c.refusal);
    EXPECT_EQ(tests.Settings(Test)->Name, settings.Name);
  }
}

// A picture goes to the end of the text of an item no attempt used, standing on a placeholder
// there; the pictures go again with their placeholders; an item attempts used keeps its own.
TEST_F(TestEditingDb, PicturesAreAddedAndRemovedWhereNoAttemptLooked) {
  const TTestsStore tests(Db);
  using K = TTestsStore::TItemKind;
  // Each call adds one picture, to the question and to the answer.
  tests.AddPicture(K::Question, Free, "png bytes");
  tests.AddPicture(K::Answer, FreeAnswer, "png bytes");
  // "free" is 4 characters long, so the placeholder appended after it stands on character 5.
  EXPECT_EQ(Value("select concat(hex(q.qtext), '|', i.letter) from ravn.test_quests q join ravn.test_quests_img i on "
                  "i.id_quest = q.id where q.id = " + Id(Free)),
            "6672656501|5");  // "free" and the placeholder, the picture on character 5
  EXPECT_EQ(Value("select count(*) from ravn.tq_answers_img where id_answer = " + Id(FreeAnswer)), "1");
  const std::string refused = "Рисунок не добавлен: вопрос или ответ уже был в попытках студентов, и их листы должны "
                              "остаться как были.";
  // The used question and the used answer get the same refusal. Picture bytes that are empty are
  // refused on their own grounds.
  EXPECT_EQ(Refusal([&] { tests.AddPicture(K::Question, Used, "png"); }), refused);
  EXPECT_EQ(Refusal([&] { tests.AddPicture(K::Answer, UsedAnswer, "png"); }), refused);
  EXPECT_EQ(Refusal([&] { tests.AddPicture(K::Question, Free, ""); }), "Рисунок пуст: добавлять нечего.");

  // Removing the pictures takes the placeholders out of the text as well, leaving "free" with no
  // picture rows.
  tests.RemovePictures(K::Question, Free);
  EXPECT_EQ(Value("select concat(qtext, '|', (select count(*) from ravn.test_quests_img where id_quest = " + Id(Free) +
                  ")) from ravn.test_quests where id = " + Id(Free)),
            "free|0");
  // A text of the picture alone would be left empty.
  ExecTestSql(Root, "update ravn.tq_answers set atext = char(1 using utf8mb4) where id = " + Id(FreeAnswer));
  // The refusal leaves the answer's single picture row in place.
  EXPECT_EQ(Refusal([&] { tests.RemovePictures(K::Answer, FreeAnswer); }),
            "Рисунки не убраны: без них не останется текста. Сначала введите текст.");
  EXPECT_EQ(Value("select count(*) from ravn.tq_answers_img where id_answer = " + Id(FreeAnswer)), "1");
}
