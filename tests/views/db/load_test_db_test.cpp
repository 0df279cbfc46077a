// Loading tests from the private test database (the demo data of db/demo.sql): the tree that
// LoadTest builds equals the one a plain loader with one query per question and per answer
// builds; an attempt loads its stored set and logs its start, viewing logs nothing; a damaged
// picture is left out; the number of statements does not grow with the test.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "platform/db/command.h"
#include "platform/db/test_database.h"
#include "platform/db/transaction.h"
#include "views/test.h"
#include "views/view_fixtures.h"

namespace {

// --- The plain loader: the queries one per question, per answer and per picture list --------

void AddPicturesOneByOne(Connection& db, TRgnTextBlock& block, const char* sql, const char* param, int id) {
  Query pictures(db);
  pictures.SetSQL(sql);
  pictures.SetIntegerParam(param, id);
  pictures.Open();
  TBitmap bitmap;
  // Next is called alongside the counter, so each pass reads the following row; a row whose bytes
  // LoadFromMemory rejects is skipped, leaving that picture out instead of failing the load.
  for (int i = 0; i < pictures.RecordCount(); ++i, pictures.Next()) {
    const std::string bytes = pictures.FieldByName("img").AsString();
    if (bitmap.LoadFromMemory(bytes.data(), bytes.size()))
      block.AddPicture(pictures.FieldByName("letter").AsInteger(), bitmap);
  }
}

// Fills the tree the way LoadTest is expected to, but with one query for the header, one for the
// question list, then one per question's answers and one per picture list, so its statement count
// grows with the test.
void ReferenceLoad(TVeskTest& test, Connection& db, int testId, int tryNum, int accountId) {
  // Clearing first lets a reused TVeskTest start with no questions from an earlier load.
  test.Clear();
  Query header(db);
  header.SetSQL("SELECT * FROM ravn.tests WHERE id=:id");
  header.SetIntegerParam("id", testId);
  header.Open();
  test.Model.TestId = testId;
  test.TitleLabel->SetText(header.FieldByName("test_name").AsString());
  test.SetTestTime(header.FieldByName("test_time").AsInteger());
  test.ConfigPanel->SetName(header.FieldByName("test_name").AsString());
  test.ConfigPanel->SetNote(header.FieldByName("test_note").AsString());
  test.ConfigPanel->SetQCount(header.FieldByName("qcount").AsInteger());
  test.ConfigPanel->SetTime(header.FieldByName("test_time").AsInteger());

  // Both numbers must be positive for an attempt: try 0 with an account, or try 1 with account 0,
  // reads the test's whole question list, as the viewing loop of the attempt test expects (6
  // questions each time).
  const bool attempt = accountId >= 1 && tryNum >= 1;
  Query questions(db);
  if (attempt) {
    // The join returns one row per row of test_quests_to, so a question stored twice in a set
    // becomes two question views.
    questions.SetSQL(
        "SELECT tq.* FROM ravn.test_quests_to tqt left join ravn.test_quests tq on "
        "tqt.id_test_quests=tq.id WHERE tq.id_test=:id_test and tqt.id_account=:id_account and "
        "tqt.try_num=:try_num ");
    questions.SetIntegerParam("id_account", accountId);
    questions.SetIntegerParam("try_num", tryNum);
  } else {
    questions.SetSQL("SELECT * FROM ravn.test_quests WHERE id_test=:id_test ");
  }
  // Bound after either SetSQL because both statements use :id_test.
  questions.SetIntegerParam("id_test", testId);
  questions.Open();
  for (int row = 0; row < questions.RecordCount(); ++row, questions.Next()) {
    // The height of 240 is only a start; once answers exist it is replaced by the bottom of the
    // last answer.
    auto q = std::make_unique<TVeskQuestion>(test.Width() - 26, 240);
    // Starts as multiple choice and is switched off below unless more than one answer counts as
    // correct.
    q->Multiple = true;
    q->SetLeft(8);
    q->CaptionLabel->SetText("Вопрос #" + std::to_string(questions.RecNo()));
    q->TextBlock->SetText(questions.FieldByName("qtext").AsString());
    q->TextBlock->SetFontSize(11);
    q->Id = questions.FieldByName("id").AsInteger();
    AddPicturesOneByOne(db, *q->TextBlock, "SELECT * FROM ravn.test_quests_img WHERE id_quest=:id_quest",
                        "id_quest", q->Id);
    // The height comes from Layout before Draw, so the block is drawn at its laid-out size.
    q->TextBlock->SetHeight(q->TextBlock->Layout());
    q->TextBlock->Draw();
    Query answers(db);
    answers.SetSQL("SELECT * FROM ravn.tq_answers WHERE id_quest=:id_quest");
    answers.SetIntegerParam("id_quest", q->Id);
    answers.Open();
    int correct = 0;
    for (int a = 0; a < answers.RecordCount(); ++a, answers.Next()) {
      auto answer = std::make_unique<TVeskAnswer>(q->Width() - 24, 48);
      answer->SetLeft(16);
      const int isTrue = answers.FieldByName("is_true").AsInteger();
      const int id = answers.FieldByName("id").AsInteger();
      // In testing mode every box stays unchecked so the student's marks start empty; otherwise
      // the correct answers show ticked.
      if (!test.TestingMode) answer->SetChecked(isTrue != 0);
      // Only a value of exactly 1 enters CorrectIds, while correct sums the raw values: answers
      // with 1, 0, 1 give two ids and correct = 2, so the question stays multiple.
      if (isTrue == 1) q->CorrectIds.push_back(id);
      correct += isTrue;
      answer->TextBlock->SetText(answers.FieldByName("atext").AsString());
      answer->TextBlock->SetFontSize(11);
      answer->CheckBox->SetColor(0xFFE0E0E0);
      answer->Id = id;
      AddPicturesOneByOne(db, *answer->TextBlock,
                          "SELECT * FROM ravn.tq_answers_img WHERE id_answer=:id_answer", "id_answer", id);
      answer->TextBlock->SetHeight(answer->TextBlock->Layout());
      answer->TextBlock->Draw();
      // Takes the taller of box plus 16 and text plus 4: with a box of 22 and text of 30 that is
      // max(38, 34) = 38, and the next line centres the text at (38 - 30) / 2 = 4.
      answer->SetHeight(std::max(answer->CheckBox->Height() + 16, answer->TextBlock->Height() + 4));
      answer->TextBlock->SetTop((answer->Height() - answer->TextBlock->Height()) / 2);
      answer->Draw();
      q->AddAnswer(std::move(answer));
    }
    // Ends the question 8 px below its last answer; with no answers it keeps the start height of
    // 240.
    if (q->AnswerCount() > 0) q->SetHeight(q->Answers(q->AnswerCount() - 1).Bottom() + 8);
    // Caption() already holds the numbered caption set above, so the suffix is appended to it.
    if (correct > 1) q->CaptionLabel->SetText(q->Caption() + " (несколько вариантов ответа)");
    else q->Multiple = false;
    q->Draw();
    test.AddQuestion(std::move(q));
  }
}

// --- Comparing two trees -------------------------------------------------------------------

void ExpectSamePictures(const TRgnTextBlock& a, const TRgnTextBlock& b) {
  // PictureAt is reached only through a non-const block, hence the casts on the read-only
  // arguments.
  auto& ma = const_cast<TRgnTextBlock&>(a);
  auto& mb = const_cast<TRgnTextBlock&>(b);
  // An ASSERT here ends the helper on a count mismatch, so the loop indexes within both lists.
  ASSERT_EQ(a.PictureCount(), b.PictureCount());
  for (int i = 0; i < a.PictureCount(); ++i) {
    SCOPED_TRACE("picture " + std::to_string(i));
    EXPECT_EQ(ma.PictureAt(i).Position(), mb.PictureAt(i).Position());
    const TBitmap& pa = *ma.PictureAt(i).Picture();
    const TBitmap& pb = *mb.PictureAt(i).Picture();
    ASSERT_EQ(pa.Width(), pb.Width());
    ASSERT_EQ(pa.Height(), pb.Height());
    // Compares pixel memory at 4 bytes per pixel: the 12x9 picture of SmallBmp spans 432 bytes.
    EXPECT_EQ(std::memcmp(pa.Data(), pb.Data(), std::size_t(pa.Width()) * pa.Height() * 4), 0);
  }
}

void ExpectSameBlock(const TRgnTextBlock& a, const TRgnTextBlock& b) {
  EXPECT_EQ(a.Text(), b.Text());
  EXPECT_EQ(a.Left(), b.Left());
  EXPECT_EQ(a.Top(), b.Top());
  EXPECT_EQ(a.Height(), b.Height());
  ExpectSamePictures(a, b);
}

void ExpectSameTree(TVeskTest& a, TVeskTest& b) {
  EXPECT_EQ(a.TitleLabel->Text(), b.TitleLabel->Text());
  EXPECT_EQ(a.TestTime, b.TestTime);
  // Ends the comparison when counts differ, so the index loop below stays within both trees.
  ASSERT_EQ(a.QuestionCount(), b.QuestionCount());
  // The model keys what the view shows: one key per question, its answers with their keys.
  EXPECT_EQ(a.Model.TestId, b.Model.TestId);
  // Flattens the model into (question id, [(answer id, correct)]) so both models compare in one
  // EXPECT_EQ that prints both lists on a mismatch.
  auto keys = [](const TVeskTest& test) {
    std::vector<std::pair<int, std::vector<std::pair<int, bool>>>> flat;
    for (const TQuestionKey& key : test.Model.Keys()) {
      auto& question = flat.emplace_back(key.QuestionId, std::vector<std::pair<int, bool>>{});
      for (const TAnswerKey& answer : key.Answers) question.second.emplace_back(answer.Id, answer.Correct);
    }
    return flat;
  };
  // Checks that the model holds one key per question view.
  EXPECT_EQ(a.Model.QuestionCount(), a.QuestionCount());
  EXPECT_EQ(keys(a), keys(b));
  for (int i = 0; i < a.QuestionCount(); ++i) {
    SCOPED_TRACE("question " + std::to_string(i + 1));
    const TVeskQuestion& qa = a.Questions(i);
    const TVeskQuestion& qb = b.Questions(i);
    EXPECT_EQ(qa.Id, qb.Id);
    EXPECT_EQ(qa.Caption(), qb.Caption());
    EXPECT_EQ(qa.Multiple, qb.Multiple);
    EXPECT_EQ(qa.CorrectIds, qb.CorrectIds);
    // Position and height are compared too, so a difference in the layout arithmetic shows even
    // when the data match.
    EXPECT_EQ(qa.Top(), qb.Top());
    EXPECT_EQ(qa.Height(), qb.Height());
    ExpectSameBlock(*qa.TextBlock, *qb.TextBlock);
    ASSERT_EQ(qa.AnswerCount(), qb.AnswerCount());
    for (int j = 0; j < qa.AnswerCount(); ++j) {
      SCOPED_TRACE("answer " + std::to_string(j + 1));
      const TVeskAnswer& aa = qa.Answers(j);
      const TVeskAnswer& ab = qb.Answers(j);
      EXPECT_EQ(aa.Id, ab.Id);
      EXPECT_EQ(aa.Checked(), ab.Checked());
      EXPECT_EQ(aa.Top(), ab.Top());
      EXPECT_EQ(aa.Height(), ab.Height());
      EXPECT_EQ(aa.CheckBox->Color(), ab.CheckBox->Color());
      ExpectSameBlock(*aa.TextBlock, *ab.TextBlock);
    }
  }
  // And what the two show (painted here: they are on no screen whose Update would paint them).
  a.Draw();
  b.Draw();
  const TBitmap& pa = *a.Buffer();
  const TBitmap& pb = *b.Buffer();
  ASSERT_EQ(pa.Width(), pb.Width());
  ASSERT_EQ(pa.Height(), pb.Height());
  EXPECT_EQ(std::memcmp(pa.Data(), pb.Data(), std::size_t(pa.Width()) * pa.Height() * 4), 0);
}

// --- Database helpers ----------------------------------------------------------------------

long long Scalar(Connection& db, const std::string& sql) {
  Query q(db);
  q.SetSQL(sql);
  q.Open();
  // Returns the first column of the first row; callers use it for Count(*) and LAST_INSERT_ID().
  return q.Fields(0).AsLargeInt();
}

void Execute(Connection& db, const std::string& sql) {
  Command c(db);
  c.SetSQL(sql);
  c.Execute();
}

// The difference of these counters taken before and after a load gives the statements the load
// sent.
struct TStatusCounters {
  long long Selects = 0;
  long long Questions = 0;
};

// This connection's own counters of the server.
TStatusCounters SessionCounters(Connection& db) {
  Query q(db);
  // Session status counts only this connection's statements; the SHOW run before and after adds
  // the same amount in every case, so comparing cases is unaffected.
  q.SetSQL("SHOW SESSION STATUS WHERE Variable_name IN ('Com_select', 'Questions')");
  q.Open();
  TStatusCounters counters;
  for (int i = 0; i < q.RecordCount(); ++i, q.Next()) {
    const std::string name = q.Fields(0).AsString();
    (name == "Com_select" ? counters.Selects : counters.Questions) = q.Fields(1).AsLargeInt();
  }
  return counters;
}

const int kStudent = 102;  // a demo student without attempts at the tests used here

// A test of `questions` questions with `answers` answers each (the first correct; the first
// two correct in every third question) and a picture on every `pictureEvery`-th question and
// answer. Returns its id; removed again by RemoveTest.
int MakeTest(Connection& db, int questions, int answers, int pictureEvery, const std::string& picture) {
  Execute(db, "INSERT INTO ravn.tests(test_name, test_note, qcount, test_time, id_discipline, try_count) "
              "VALUES('Тест загрузки', 'из теста', 40, 30, 1, 3)");
  // LAST_INSERT_ID is kept per connection, so it must be read on the connection that did the
  // insert.
  const int testId = int(Scalar(db, "SELECT LAST_INSERT_ID()"));
  int pictureCount = 0;
  for (int q = 1; q <= questions; ++q) {
    // With pictureEvery 2, questions 2, 4 and 6 get a picture; 0 gives none and, by short-circuit,
    // avoids a modulo by zero.
    const bool withPicture = pictureEvery > 0 && q % pictureEvery == 0;
    Execute(db, "INSERT INTO ravn.test_quests(id_test, qtext, gr_num) VALUES(" + std::to_string(testId) +
                    ", 'Вопрос номер " + std::to_string(q) + (withPicture ? " \x01 с рисунком" : "") + "', " +
                    std::to_string(q % 3) + ")");
    const int questionId = int(Scalar(db, "SELECT LAST_INSERT_ID()"));
    if (withPicture) {
      Command image(db);
      image.SetSQL("INSERT INTO ravn.test_quests_img(id_quest, img, letter) VALUES(:q, :img, 15)");
      image.SetIntegerParam("q", questionId);
      image.SetBlobParam("img", picture);
      image.Execute();
    }
    std::string values;
    for (int a = 1; a <= answers; ++a) {
      // Answer 1 is correct everywhere and answer 2 also in questions 3, 6, ..., which makes those
      // multiple choice.
      const bool correct = a == 1 || (q % 3 == 0 && a == 2);
      // pictureCount runs across the whole test, not per question: with 3 answers and pictureEvery
      // 2, question 1 gets a picture on answer 2 and question 2 on answers 1 and 3.
      const bool answerPicture = pictureEvery > 0 && ++pictureCount % pictureEvery == 0;
      values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(questionId) + ", 'Ответ " +
                std::to_string(a) + (answerPicture ? " \x01" : "") + "', " + (correct ? "1" : "0") + ")";
    }
    // One multi-row insert per question; skipped for zero answers, whose VALUES list would be
    // empty.
    if (answers > 0) Execute(db, "INSERT INTO ravn.tq_answers(id_quest, atext, is_true) VALUES " + values);
    if (pictureEvery > 0) {
      Command images(db);
      // Selects this question's answers whose text carries the \x01 byte appended above, so only
      // those get a picture row, with letter 9.
      images.SetSQL("INSERT INTO ravn.tq_answers_img(id_answer, img, letter) SELECT id, :img, 9 FROM "
                    "ravn.tq_answers WHERE id_quest=:q AND atext LIKE '%\x01%'");
      images.SetBlobParam("img", picture);
      images.SetIntegerParam("q", questionId);
      images.Execute();
    }
  }
  return testId;
}

void RemoveTest(Connection& db, int testId) {
  // The log rows are removed explicitly before the test row.
  Execute(db, "DELETE FROM ravn.log_test_passing WHERE id_test=" + std::to_string(testId));
  Execute(db, "DELETE FROM ravn.tests WHERE id=" + std::to_string(testId));
}

// Stores the set of an attempt: the test's questions at the given positions (1-based, in id
// order), in that order.
void StoreSet(Connection& db, int testId, int tryNum, const std::vector<int>& positions) {
  std::vector<int> ids;
  Query q(db);
  q.SetSQL("SELECT id FROM ravn.test_quests WHERE id_test=:t ORDER BY id");
  q.SetIntegerParam("t", testId);
  q.Open();
  for (int i = 0; i < q.RecordCount(); ++i, q.Next()) ids.push_back(q.Fields(0).AsInteger());
  // Positions are 1-based in id order; at() throws on a position beyond the test's questions, and
  // a repeated position stores that question twice.
  for (int position : positions)
    Execute(db, "INSERT INTO ravn.test_quests_to(id_test_quests, id_account, try_num) VALUES(" +
                    std::to_string(ids.at(std::size_t(position - 1))) + ", " + std::to_string(kStudent) +
                    ", " + std::to_string(tryNum) + ")");
}

long long LogRows(Connection& db, int testId) {
  return Scalar(db, "SELECT Count(*) FROM ravn.log_test_passing WHERE id_test=" + std::to_string(testId));
}

std::string SmallBmp() {
  // A 12x9 picture at 24 bits whose value puts x * 20 above bit 16 and y * 25 in the low byte; the
  // largest values, 220 and 200, fit in a byte.
  return MakeBmp(12, 9, 24, [](int x, int y) { return std::uint32_t(x * 20) << 16 | std::uint32_t(y * 25); });
}

class LoadTestDb : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Root);
    OpenTestDb(Db);
    OpenTestSession(Db, 1);
  }
  Connection Root;  // the test's rows, written and read back
  Connection Db;    // the program's loads: the client's account in an administrator's session
};

TEST_F(LoadTestDb, EveryDemoTestLoadsAsThePlainLoaderBuildsIt) {
  // The demo data must hold at least three tests for the kind coverage checked at the end.
  const int tests = int(Scalar(Root, "SELECT Count(*) FROM ravn.tests"));
  ASSERT_GE(tests, 3);
  Query ids(Root);
  ids.SetSQL("SELECT id FROM ravn.tests ORDER BY id");
  ids.Open();
  std::set<std::string> seen;
  for (int i = 0; i < ids.RecordCount(); ++i, ids.Next()) {
    const int testId = ids.Fields(0).AsInteger();
    SCOPED_TRACE("test " + std::to_string(testId));
    TVeskTest loaded(800, 600), reference(800, 600);
    // Try 0 and account 0 make a plain view, loaded through Db while the reference reads through
    // Root.
    ASSERT_TRUE(loaded.LoadTest(Db, testId, 0, 0));
    ReferenceLoad(reference, Root, testId, 0, 0);
    EXPECT_GT(loaded.QuestionCount(), 0);
    ExpectSameTree(loaded, reference);
    for (int q = 0; q < loaded.QuestionCount(); ++q) {
      const TVeskQuestion& question = loaded.Questions(q);
      // A question with no correct id counts as such before Multiple is consulted.
      seen.insert(question.CorrectIds.empty() ? "no correct answer"
                  : question.Multiple         ? "multiple choice"
                                              : "single choice");
      if (question.TextBlock->PictureCount() > 0) seen.insert("picture in a question");
      for (int a = 0; a < question.AnswerCount(); ++a)
        if (question.Answers(a).TextBlock->PictureCount() > 0) seen.insert("picture in an answer");
    }
  }
  // The demo shows every kind of question the client knows.
  EXPECT_EQ(seen, (std::set<std::string>{"multiple choice", "no correct answer", "picture in a question",
                                         "picture in an answer", "single choice"}));
}

// A student's attempt as staff see it: the stored set in its stored order, a question drawn twice
// shown twice, all unchecked in testing mode; no load writes a log row (the server logs a start).
TEST_F(LoadTestDb, AnAttemptLoadsItsStoredSetAndLogsNothing) {
  // Six questions of three answers, with pictures on every second question and answer.
  const int testId = MakeTest(Root, 6, 3, 2, SmallBmp());
  // Try 1 repeats question 5, so its four views come from three questions.
  StoreSet(Root, testId, 1, {5, 2, 5, 1});
  StoreSet(Root, testId, 2, {3, 4, 6, 6});
  for (int tryNum : {1, 2}) {
    SCOPED_TRACE(tryNum);
    TVeskTest loaded(800, 600), reference(800, 600);
    loaded.SetTestingMode(true);
    reference.SetTestingMode(true);
    const long long before = LogRows(Root, testId);
    ASSERT_TRUE(loaded.LoadTest(Db, testId, tryNum, kStudent));
    // The log is counted right before and after the load itself.
    EXPECT_EQ(LogRows(Root, testId), before);
    ReferenceLoad(reference, Root, testId, tryNum, kStudent);
    ASSERT_EQ(loaded.QuestionCount(), 4);
    EXPECT_EQ(loaded.MarkedAnswers().size(), 0u);
    ExpectSameTree(loaded, reference);
  }
  // No load leaves a transaction open on Db.
  EXPECT_EQ(Db.InTransaction(), false);
  TVeskTest viewed(800, 600);
  const long long before = LogRows(Root, testId);
  // Try 0 with an account, and try 1 with account 0, are both views of all six questions.
  for (auto [tryNum, account] : {std::pair{0, kStudent}, std::pair{1, 0}}) {
    ASSERT_TRUE(viewed.LoadTest(Db, testId, tryNum, account));
    EXPECT_EQ(viewed.QuestionCount(), 6);
  }
  EXPECT_EQ(LogRows(Root, testId), before);
  // An attempt above the stored ones has no set: a test without questions.
  TVeskTest empty(800, 600);
  empty.SetTestingMode(true);
  // Try 3 has no stored rows, so the join yields nothing, yet the load still succeeds.
  ASSERT_TRUE(empty.LoadTest(Db, testId, 3, kStudent));
  EXPECT_EQ(empty.QuestionCount(), 0);
  EXPECT_EQ(empty.Verdict().Score, 0);
  RemoveTest(Root, testId);
}

TEST_F(LoadTestDb, APictureThatDoesNotDecodeIsLeftOutAndTheRestLoads) {
  // pictureEvery 1 puts a picture on every question and every answer of the three questions.
  const int testId = MakeTest(Root, 3, 2, 1, SmallBmp());
  // Only question 2's picture gets bytes that do not decode; the space after the number keeps the
  // pattern from matching a number such as 20.
  Execute(Root, "UPDATE ravn.test_quests_img qi JOIN ravn.test_quests tq ON qi.id_quest=tq.id SET qi.img='broken' "
              "WHERE tq.id_test=" + std::to_string(testId) + " AND tq.qtext LIKE '%номер 2 %'");
  TVeskTest loaded(800, 600);
  ASSERT_TRUE(loaded.LoadTest(Db, testId, 0, 0));
  ASSERT_EQ(loaded.QuestionCount(), 3);
  // The server gives the questions in the order of its index (group, then id): find them by text.
  for (int i = 0; i < 3; ++i) {
    const TVeskQuestion& q = loaded.Questions(i);
    SCOPED_TRACE(q.TextBlock->Text());
    const bool broken = q.TextBlock->Text().find("номер 2 ") != std::string::npos;
    EXPECT_EQ(q.TextBlock->PictureCount(), broken ? 0 : 1);
    // Answer pictures are untouched, so each first answer still has one.
    EXPECT_EQ(q.Answers(0).TextBlock->PictureCount(), 1);
  }
  RemoveTest(Root, testId);
}

TEST_F(LoadTestDb, AMissingTestOrALostConnectionStopsTheLoad) {
  TVeskTest test(800, 600);
  // An id that no test row has: the load fails and the tree stays empty.
  EXPECT_FALSE(test.LoadTest(Db, 987654, 0, 0));
  EXPECT_EQ(test.QuestionCount(), 0);
  Connection lost;
  OpenTestDb(lost);
  OpenTestSession(lost, 1);
  // With its server connection killed, the next load through it must report failure.
  KillConnection(ConnectionId(lost));
  EXPECT_FALSE(test.LoadTest(lost, 1, 0, 0));
}

// The statements of a load do not grow with the test: a three-question test and one of 60
// questions (and attempts of 3 and 40 questions) take the same number.
TEST_F(LoadTestDb, TheNumberOfStatementsDoesNotGrowWithTheTest) {
  const int small = MakeTest(Root, 3, 4, 2, SmallBmp());
  const int large = MakeTest(Root, 60, 4, 10, SmallBmp());
  StoreSet(Root, small, 1, {1, 2, 3});
  std::vector<int> forty;
  // Since 7 and 60 share no factor, i * 7 % 60 gives 40 different positions: i = 0 gives 1, i = 1
  // gives 8, i = 9 gives 4.
  for (int i = 0; i < 40; ++i) forty.push_back(1 + (i * 7) % 60);
  StoreSet(Root, large, 1, forty);
  std::map<std::string, TStatusCounters> used;
  for (auto [name, testId, tryNum] : {std::tuple{"small view", small, 0}, std::tuple{"large view", large, 0},
                                      std::tuple{"small attempt", small, 1}, std::tuple{"large attempt", large, 1}}) {
    TVeskTest test(800, 600);
    // Testing mode is set only for the attempts, tryNum 1; tryNum 0 loads views even with kStudent
    // as the account.
    test.SetTestingMode(tryNum > 0);
    const TStatusCounters before = SessionCounters(Db);
    ASSERT_TRUE(test.LoadTest(Db, testId, tryNum, kStudent));
    const TStatusCounters after = SessionCounters(Db);
    // Only the deltas are kept, keyed by case name.
    used[name] = {after.Selects - before.Selects, after.Questions - before.Questions};
    std::printf("%-14s %3d questions: %lld selects, %lld statements\n", name, test.QuestionCount(),
                used[name].Selects, used[name].Questions);
  }
  // Equal counts for 3 and 60 questions show that no statement is issued per question or per
  // answer.
  EXPECT_EQ(used["large view"].Selects, used["small view"].Selects);
  EXPECT_EQ(used["large view"].Questions, used["small view"].Questions);
  EXPECT_EQ(used["large attempt"].Selects, used["small attempt"].Selects);
  EXPECT_EQ(used["large attempt"].Questions, used["small attempt"].Questions);
  RemoveTest(Root, small);
  RemoveTest(Root, large);
}

}  // namespace
