// Saving imported tests into the private test database: a new test written whole and loaded
// back with its pictures where they stood; an addition that writes no tests row and leaves the
// header alone; a failure in the middle (a trigger that refuses one row) that leaves nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "platform/db/test_database.h"
#include "platform/image/bmp_file.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "testing/imported_test_writer.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "screens/test_loader.h"
#include "screens/test_windows.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(VESK_SOURCE_DIR) + "/tests/fixtures/import/" + name; }

// The root account through the server's socket: only it may create triggers.
void OpenAsRoot(Connection& connection) {
  connection.ConnectionString = "Provider=MSDASQL.1;Extended Properties=\"Driver=" + TestDbDriver() +
                                ";SOCKET=" + TestDbSetting("VESK_TEST_DB_SOCKET") + ";DATABASE=ravn\"";
  connection.Open("root", "");
}

void Exec(Connection& connection, const std::string& sql) {
  Command command(connection);
  command.SetSQL(sql);
  command.Execute();
}

long long Scalar(Connection& connection, const std::string& sql) {
  Query query(connection);
  query.SetSQL(sql);
  query.Open();
  return query.Fields(0).AsLargeInt();
}

// Rows of a query as text, one string per row with fields joined by '|'.
std::vector<std::string> Rows(Connection& connection, const std::string& sql) {
  Query query(connection);
  query.SetSQL(sql);
  query.Open();
  std::vector<std::string> rows;
  for (; !query.Eof(); query.Next()) {
    std::string row;
    for (int i = 0; i < query.FieldCount(); ++i) row += (i ? "|" : "") + query.Fields(i).AsString();
    rows.push_back(row);
    if (query.RecNo() == query.RecordCount()) break;
  }
  return rows;
}

class ImportDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    OpenTestDb(Db);
    OpenTestSession(Db, 2);
    auto dialogs = std::make_unique<TScriptedDialogs>(std::vector<std::string>{});
    dialogs_ = dialogs.get();
    SetDialogs(std::move(dialogs));
    Exec(Root, "insert into ravn.disciplines(dname) values ('Импорт: проверка')");
    DisciplineId = int(Scalar(Root, "select LAST_INSERT_ID()"));
  }
  void TearDown() override {
    if (TriggerCreated) {
      Connection root;
      OpenAsRoot(root);
      Exec(root, "drop trigger if exists ravn.import_test_refuse");
    }
    if (!Root.Connected()) return;
    Exec(Root, "delete from ravn.tests where id_discipline = " + std::to_string(DisciplineId));
    Exec(Root, "delete from ravn.disciplines where id = " + std::to_string(DisciplineId));
  }

  // A loader with the discipline chosen and a document read.
  std::unique_ptr<TVeskTestLoaderWnd> Loader(const std::string& document) {
    auto loader = std::make_unique<TVeskTestLoaderWnd>(800, 600, 10, 10);
    loader->DisciplineCombo->List()->AddItem(DisciplineId, "Импорт: проверка");
    loader->DisciplineCombo->SetItemIndex(0);
    EXPECT_TRUE(loader->Test->ParseWordTest(Fixture(document)));
    return loader;
  }

  void RefuseInserts(const std::string& table, const std::string& condition) {
    Connection root;
    OpenAsRoot(root);
    TriggerCreated = true;
    Exec(root, "create trigger ravn.import_test_refuse before insert on ravn." + table +
                   " for each row begin if " + condition +
                   " then signal sqlstate '45000' set message_text = 'refused by the test'; end if; end");
  }

  // Rows of every table the import writes, for "nothing changed" checks.
  std::map<std::string, long long> Counts() {
    std::map<std::string, long long> counts;
    for (const char* table : {"tests", "test_quests", "test_quests_img", "tq_answers", "tq_answers_img"})
      counts[table] = Scalar(Root, std::string("select count(*) from ravn.") + table);
    return counts;
  }

  // Db: the program's connection, the client's account in a session of the demo methodist;
  // Root: the fixture's rows, written and read back as the server's root.
  Connection Db, Root;
  TScriptedDialogs* dialogs_ = nullptr;
  int DisciplineId = 0;
  bool TriggerCreated = false;
};

TEST_F(ImportDb, NewTestIsWrittenWholeAndLoadsBackWithItsPictures) {
  auto loader = Loader("pictures.docx");
  loader->Test->ConfigPanel->SetNote("примечание автора");
  // The author's own mark, changed by hand in the loader, is what is written: the question is
  // single choice, so checking its third answer unchecks the first.
  loader->Test->Questions(0).Answers(2).SetChecked(true);
  ASSERT_TRUE(SaveLoadedTest(*loader, Db, 0));
  const std::string id = std::to_string(loader->Test->Model.TestId);
  EXPECT_EQ(Rows(Root, "select test_name, test_note, qcount, test_time, id_discipline from ravn.tests where id=" + id),
            std::vector<std::string>{"Физика, раздел 1|примечание автора|10|20|" + std::to_string(DisciplineId)});
  EXPECT_EQ(Rows(Root, "select qtext, gr_num from ravn.test_quests where id_test=" + id + " order by id"),
            (std::vector<std::string>{"Первый абзацТекст \x01 конец|1", "Серый \x01 и формула \x01|2"}));
  EXPECT_EQ(Rows(Root, "select a.atext, a.is_true from ravn.tq_answers a join ravn.test_quests q on a.id_quest=q.id "
                     "where q.id_test=" + id + " order by a.id"),
            (std::vector<std::string>{"ответ \x01|0", "второй \x01|0", "третий без рисунка|1", "да|1"}));
  EXPECT_EQ(Rows(Root, "select i.letter from ravn.test_quests_img i join ravn.test_quests q on i.id_quest=q.id "
                     "where q.id_test=" + id + " order by i.id"),
            (std::vector<std::string>{"19", "7"}));
  EXPECT_EQ(Rows(Root, "select i.letter from ravn.tq_answers_img i join ravn.tq_answers a on i.id_answer=a.id "
                     "join ravn.test_quests q on a.id_quest=q.id where q.id_test=" + id + " order by i.id"),
            (std::vector<std::string>{"7", "8"}));

  // Stored as 24-bit BMP files; loaded back, each picture stands where it stood.
  Query image(Root);
  image.SetSQL("select i.img from ravn.tq_answers_img i join ravn.tq_answers a on i.id_answer=a.id "
               "join ravn.test_quests q on a.id_quest=q.id where q.id_test=" + id + " order by i.id");
  image.Open();
  const std::string bytes = image.FieldByName("img").AsString();
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(bytes[28], 24);  // bits per pixel
  TVeskTest loaded(780, 416);
  ASSERT_TRUE(loaded.LoadTest(Db, loader->Test->Model.TestId, 0, 0));
  ASSERT_EQ(loaded.QuestionCount(), 2);
  TRgnTextBlock& question = *loaded.Questions(0).TextBlock;
  ASSERT_EQ(question.PictureCount(), 1);
  EXPECT_EQ(question.PictureAt(0).Position(), 19);
  EXPECT_EQ(question.PictureAt(0).Picture()->Pixel(0, 0), 0xFF0000FFu);
  TRgnTextBlock& answer = *loaded.Questions(0).Answers(1).TextBlock;
  ASSERT_EQ(answer.PictureCount(), 1);
  EXPECT_EQ(answer.PictureAt(0).Position(), 8);
  EXPECT_EQ(answer.PictureAt(0).Picture()->Pixel(0, 0), 0xFF00FF00u);
}

// What the document holds is what the rows hold, character for character, from python-docx and
// from LibreOffice alike.
TEST_F(ImportDb, SymbolsBeyondTheCodePageAreStoredExactly) {
  for (const char* document : {"symbols.docx", "symbols_libreoffice.docx"}) {
    SCOPED_TRACE(document);
    auto loader = Loader(document);
    ASSERT_TRUE(SaveLoadedTest(*loader, Db, 0));
    const std::string id = std::to_string(loader->Test->Model.TestId);
    EXPECT_EQ(Rows(Root, "select test_name from ravn.tests where id=" + id),
              std::vector<std::string>{"Математика × Физика: α ≤ β"});
    EXPECT_EQ(Rows(Root, "select qtext from ravn.test_quests where id_test=" + id),
              std::vector<std::string>{"Чему равно 23 × 4, если π² ≈ 9,87 и α ≤ β? Корень √2, доля ½"});
    EXPECT_EQ(Rows(Root, "select a.atext, a.is_true from ravn.tq_answers a join ravn.test_quests q on a.id_quest=q.id "
                       "where q.id_test=" + id + " order by a.id"),
              (std::vector<std::string>{"92 ≥ 90|1", "≈ 9,87 ÷ π|0", "😀 中文|0"}));
    // The server holds the characters themselves: its own length counts them.
    EXPECT_EQ(Rows(Root, "select char_length(qtext) from ravn.test_quests where id_test=" + id),
              std::vector<std::string>{"60"});
  }
}

TEST_F(ImportDb, AddingQuestionsWritesNoTestsRowAndLeavesTheHeader) {
  auto first = Loader("answers.docx");
  ASSERT_TRUE(SaveLoadedTest(*first, Db, 0));
  const int testId = first->Test->Model.TestId;
  const std::string header = "select test_name, test_note, qcount, test_time, id_discipline from ravn.tests where id=" +
                             std::to_string(testId);
  const std::vector<std::string> before = Rows(Root, header);
  const long long tests = Scalar(Root, "select count(*) from ravn.tests");

  auto more = Loader("pictures.docx");
  more->Test->ConfigPanel->SetName("другое имя");
  more->Test->ConfigPanel->SetQCount(99);
  more->Test->ConfigPanel->SetTime(1);
  ASSERT_TRUE(SaveLoadedTest(*more, Db, testId));
  EXPECT_EQ(more->Test->Model.TestId, testId);
  EXPECT_EQ(Scalar(Root, "select count(*) from ravn.tests"), tests);
  EXPECT_EQ(Rows(Root, header), before);
  EXPECT_EQ(Scalar(Root, "select count(*) from ravn.test_quests where id_test=" + std::to_string(testId)), 6 + 2);
  // Only the first save asked (10 per set, 6 questions); an addition asks nothing.
  EXPECT_EQ(dialogs_->Shown().size(), 1u);
}

// A row refused halfway: nothing of the test stays, for a new test and for an addition, and
// the message says what could not be written.
TEST_F(ImportDb, AFailureInTheMiddleLeavesNothing) {
  auto existing = Loader("answers.docx");
  ASSERT_TRUE(SaveLoadedTest(*existing, Db, 0));
  struct TCase {
    const char* Name;
    std::string Table, Condition, Step;
    bool Append;
  } cases[] = {
      {"an answer of a new test", "tq_answers", "new.atext = 'третий без рисунка'", "записать ответ 3 к вопросу #1", false},
      {"an answer's picture of an addition", "tq_answers_img", "new.letter = 8",
       "записать рисунок 1 к ответу 2 вопроса #1", true},
      {"the second question of a new test", "test_quests", "new.gr_num = 2", "записать вопрос #2", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RefuseInserts(c.Table, c.Condition);
    auto loader = Loader("pictures.docx");
    const auto before = Counts();
    const std::size_t shown = dialogs_->Shown().size();
    const TTestOutcome saved = SaveLoadedTest(*loader, Db, c.Append ? existing->Test->Model.TestId : 0);
    EXPECT_FALSE(saved);
    EXPECT_EQ(Counts(), before);
    // A new test of 2 questions with 10 per set is asked about first (and saved on "Yes"); the
    // refusal is for the window that saves to show.
    ASSERT_EQ(dialogs_->Shown().size(), shown + (c.Append ? 0 : 1));
    const std::string& message = saved.Error;
    const std::string start = "Ошибка при сохранении данных:\rТест не сохранён, в базу ничего не записано.\r"
                              "Не удалось " + c.Step + ": ";
    EXPECT_EQ(message.substr(0, start.size()), start) << message;
    EXPECT_NE(message.find("refused by the test"), std::string::npos) << message;
    Connection root;
    OpenAsRoot(root);
    Exec(root, "drop trigger ravn.import_test_refuse");
    TriggerCreated = false;
  }
  // And the connection is usable afterwards: the same test saves.
  auto again = Loader("pictures.docx");
  EXPECT_TRUE(SaveLoadedTest(*again, Db, 0));
}

// A test with more questions per set than questions is saved only when the user says so.
TEST_F(ImportDb, ASetLargerThanTheTestIsAskedAboutBeforeSaving) {
  auto loader = Loader("pictures.docx");  // 10 per set, 2 questions
  auto no = std::make_unique<TScriptedDialogs>(std::vector<std::string>{"7"});
  TScriptedDialogs& saidNo = *no;
  SetDialogs(std::move(no));
  const auto before = Counts();
  EXPECT_FALSE(SaveLoadedTest(*loader, Db, 0));
  EXPECT_EQ(Counts(), before);
  ASSERT_EQ(saidNo.Shown().size(), 1u);
  EXPECT_EQ(saidNo.Shown()[0].Text,
            "Вопросов на вариант (10) больше, чем вопросов в тесте (2): каждый вариант будет содержать все вопросы "
            "теста.\rСохранить тест?");
  SetDialogs(std::make_unique<TScriptedDialogs>(std::vector<std::string>{"6"}));  // Yes
  EXPECT_TRUE(SaveLoadedTest(*loader, Db, 0));
  EXPECT_EQ(Counts().at("tests"), before.at("tests") + 1);
}

// A picture larger than the server takes in one packet is refused before anything is written,
// naming its row and both sizes, and the connection stays usable (the server would otherwise
// drop it in the middle of the transaction).
TEST_F(ImportDb, APictureLargerThanTheServerTakesIsRefusedNamingItsRow) {
  const long long packet = Scalar(Root, "select @@max_allowed_packet");
  const int side = 2;
  TImportedTest test;
  test.Name = "Большой рисунок";
  test.QCount = 1;
  test.Time = 5;
  TImportedQuestion small;
  small.Row = 2;
  small.Text = "\x01";
  small.Pictures.push_back({1, std::make_shared<const TBitmap>(side, side)});
  TImportedQuestion large = small;
  large.Row = 3;
  // Rows of 3 bytes a pixel: a width of 4096 and enough rows to pass the packet by a megabyte.
  const int height = int((packet + (1 << 20)) / (4096 * 3)) + 1;
  auto big = std::make_shared<const TBitmap>(4096, height);
  large.Answers.push_back({"+ да", true, {{1, big}}});
  test.Questions = {small, large};
  const auto before = Counts();
  try {
    WriteImportedTest(Db, test, DisciplineId, 0);
    ADD_FAILURE() << "saved";
  } catch (const TTestSaveError& e) {
    const long long megabytes = (54 + 4096LL * 3 * height + (1 << 20) - 1) >> 20;
    EXPECT_EQ(std::string(e.what()), "Тест не сохранён, в базу ничего не записано.\rСтрока 3: рисунок слишком велик: " +
                                         std::to_string(megabytes) + " МБ, допустимо " +
                                         std::to_string((packet - 64 * 1024) >> 20) + " МБ");
  }
  EXPECT_EQ(Counts(), before);
  EXPECT_TRUE(Db.Connected());
  test.Questions.pop_back();
  EXPECT_GT(WriteImportedTest(Db, test, DisciplineId, 0), 0);
}

// A picture of several megabytes goes to the server as one argument of its procedure and is
// stored byte for byte, for a question and for an answer.
TEST_F(ImportDb, APictureOfSeveralMegabytesIsStoredWhole) {
  auto picture = std::make_shared<TBitmap>(1500, 1000);  // 4.5 MB as a 24-bit BMP file
  for (int y = 0; y < picture->Height(); ++y)
    for (int x = 0; x < picture->Width(); ++x) picture->SetPixel(x, y, 0xFF000000u | std::uint32_t(x * 7919 + y * 104729));
  TImportedTest test;
  test.Name = "Большой рисунок";
  test.QCount = 1;
  test.Time = 5;
  TImportedQuestion question;
  question.Row = 2;
  question.Text = "\x01";
  question.Pictures.push_back({1, picture});
  question.Answers.push_back({"\x01 да", true, {{1, picture}}});
  test.Questions = {question};
  const std::string id = std::to_string(WriteImportedTest(Db, test, DisciplineId, 0));
  const std::string bytes = EncodeBmp24(*picture);
  ASSERT_GT(bytes.size(), 4u << 20);
  for (const char* sql : {"select i.img from ravn.test_quests_img i join ravn.test_quests q on i.id_quest=q.id "
                          "where q.id_test=",
                          "select i.img from ravn.tq_answers_img i join ravn.tq_answers a on i.id_answer=a.id "
                          "join ravn.test_quests q on a.id_quest=q.id where q.id_test="}) {
    SCOPED_TRACE(sql);
    Query image(Root);
    image.SetSQL(sql + id);
    image.Open();
    ASSERT_EQ(image.RecordCount(), 1);
    EXPECT_TRUE(image.FieldByName("img").AsString() == bytes);
  }
}

// A header number that is not one (questions per set, time) would give the students sets of
// no questions or no time: a new test is not written until it is corrected.
TEST_F(ImportDb, ANewTestWithAHeaderNumberThatIsNotOneIsNotWritten) {
  const struct {
    const char* Edit;
    const char* Message;
  } cases[] = {{"count", "Ошибка в количестве вопросов!"}, {"time", "Ошибка во времени тестирования!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Edit);
    auto loader = Loader("answers.docx");
    TVeskTestConfigPanel& panel = *loader->Test->ConfigPanel;
    (std::string(c.Edit) == "count" ? panel.CountEdit : panel.TimeEdit)->SetText("10 мин");
    const auto before = Counts();
    const TTestOutcome saved = SaveLoadedTest(*loader, Db, 0);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Error, c.Message);
    EXPECT_EQ(Counts(), before);
  }
}

// The loader as the staff pages open it: the disciplines to choose from, the caption of an
// addition without the fields it ignores, and OK that saves, then runs onSaved and closes; a
// refused save (nothing read, no discipline for a new test) keeps it open with its message.
TEST_F(ImportDb, OpenedLoaderSavesOnOKAndStaysOpenWhenSavingFails) {
  TRgnScreen screen(1024, 720);
  int saved = 0;
  TVeskTestLoaderWnd& loader = OpenTestLoader(screen, Db, 0, "", [&] { ++saved; });
  EXPECT_TRUE(loader.DisciplineCombo->Visible());
  EXPECT_TRUE(loader.Test->ConfigPanel->Visible());
  const long long tests = Scalar(Root, "select count(*) from ravn.tests");
  ASSERT_TRUE(loader.Test->ParseWordTest(Fixture("answers.docx")));
  // A new test without a discipline could never be attached: refused until one is chosen, the
  // problem beside the list of disciplines (no message box).
  ASSERT_EQ(loader.DisciplineCombo->SelectedId(), 0);
  loader.OKButton->Click();
  const auto* problem =
      dynamic_cast<TRgnLabel*>(static_cast<TRgnContainer*>(loader.DisciplineCombo->ParentObject())->FindByName("discipline/problem"));
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->Text(), "Выберите дисциплину теста.");
  loader.Test->Clear();
  loader.DisciplineCombo->SelectById(DisciplineId);
  ASSERT_EQ(loader.DisciplineCombo->SelectedId(), DisciplineId);
  loader.OKButton->Click();  // nothing read: refused too
  EXPECT_EQ(problem->Text(), "");
  EXPECT_EQ(loader.ReportLabel->Text(), "Нет вопросов для сохранения: загрузите тест из файла.");
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(screen.Windows().size(), 1u);
  EXPECT_EQ(Scalar(Root, "select count(*) from ravn.tests"), tests);
  EXPECT_TRUE(dialogs_->Shown().empty());
  ASSERT_TRUE(loader.Test->ParseWordTest(Fixture("answers.docx")));
  loader.OKButton->Click();
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(screen.Windows().empty());
  EXPECT_EQ(Scalar(Root, "select count(*) from ravn.tests where id_discipline = " + std::to_string(DisciplineId)), 1);
  // The save says what it made: the test's name and number.
  const long long id = Scalar(Root, "select max(id) from ravn.tests where id_discipline = " + std::to_string(DisciplineId));
  ASSERT_FALSE(dialogs_->Shown().empty());
  EXPECT_EQ(dialogs_->Shown().back().Text, "Тест «" + loader.Test->ConfigPanel->GetName() + "» сохранён, № " + std::to_string(id) + ".");
  screen.FlushClosed();

  TVeskTestLoaderWnd& addition = OpenTestLoader(screen, Db, 5, "Физика", nullptr);
  EXPECT_EQ(addition.Caption(), "Дополнение теста \"Физика\"");
  EXPECT_FALSE(addition.DisciplineCombo->Visible());
  EXPECT_FALSE(addition.Test->ConfigPanel->Visible());
}

}  // namespace
