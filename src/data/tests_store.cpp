#include "data/tests_store.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>

#include "platform/db/command.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

std::unique_ptr<TQueryRows> TTestsStore::TestRows() const { return RowsOf(db_, "CALL ravn.test_rows(:session)"); }

TTextTable TTestsStore::TestTable() const {
  Query query(db_);
  query.SetSQL("CALL ravn.test_table(:session)");
  return ReadTextTable(query);
}

bool TTestsStore::TestExists(int testId) const { return RowExists(db_, "CALL ravn.test_exists(:session, :id)", testId); }

void TTestsStore::DeleteTest(int testId) const {
  RunTransaction(db_, [&] {
    // The server deletes nothing while students' attempts of the test are logged, and says how
    // many there are; taking the test off the plan rows stops it being offered.
    Query deletion(db_);
    deletion.SetSQL("CALL ravn.delete_test(:session, :id)");
    deletion.SetIntegerParam("id", testId);
    deletion.Open();
    const int count = deletion.FieldByName("attempts").AsInteger();
    deletion.Close();
    if (count > 0)
      throw DbError("Тест не удалён: его уже проходили студенты (попыток в журнале: " + std::to_string(count) +
                    ").\rЧтобы тест больше не предлагался, уберите его из дисциплин (\"Убрать тест\").");
  });
}

// Reading a test: two calls, whatever its number of questions: the test's row (marked by head =
// 1) together with the question rows as the attempt's set or the test lists them, then the
// answers of all those questions, the questions' pictures and the answers' pictures at once. Answers and
// pictures are put in order of their ids here and handed out to their owners. The server is not
// asked to sort them: its sort of rows that hold TEXT or BLOB columns goes through a temporary
// table on disk, one per statement and student, which was a large part of the server's work
// when a whole group starts a test at once.

namespace {

std::string TakeBytes(const TField& field) {
  if (const auto* bytes = std::get_if<std::string>(&field.Value())) return *bytes;
  return field.AsString();
}

// The rows of the second statement by kind: answers, the questions' pictures and the answers'
// pictures, each kind in ascending id.
struct TDetailRow {
  int Id = 0;
  // The question of an answer or of a question's picture; the answer of an answer's picture.
  int Owner = 0;
  std::string Text;
  int IsTrue = 0;
  TLoadedPicture Picture;
};
enum TDetailKind { kAnswer = 0, kQuestionPicture = 1, kAnswerPicture = 2 };

// In a result that holds the test, its questions and their details at once (column part), the
// details' rows.
constexpr int kDetailPart = 2;

// Reads a test from the rows of `questions`, open: the test's row (head 1: qtext the name,
// test_note, qcount, test_time) and the questions in order (head 0: id, qtext; several, when
// the statement has it, 1 for a question with more than one right answer); then from
// `openDetails`, which opens its statement, their answers and pictures (kind, id, owner, atext,
// is_true, img, letter). False when there was no test row.
bool ReadLoadedTest(int testId, Query& questions, const std::function<Query&()>& openDetails, TLoadedTest& test) {
  test = {};
  bool found = false;

  // The questions in the server's order; `order` keeps it, `rows` each distinct question once.
  std::vector<TLoadedQuestion> rows;
  std::unordered_map<int, std::size_t> rowOf;
  std::vector<std::size_t> order;
  {
    Query& query = questions;
    const TField head = query.FieldByName("head"), id = query.FieldByName("id"),
                 text = query.FieldByName("qtext");
    const std::optional<TField> several = query.FindField("several");
    const std::optional<TField> part = query.FindField("part");
    for (int i = 0; i < query.RecordCount(); ++i, query.Next()) {
      if (part && part->AsInteger() == kDetailPart) continue;
      if (head.AsInteger() == 1) {
        found = true;
        test.Header = {testId ? testId : id.AsInteger(), text.AsString(), query.FieldByName("test_note").AsString(),
                       query.FieldByName("qcount").AsInteger(), query.FieldByName("test_time").AsInteger()};
        continue;
      }
      const int questionId = id.AsInteger();
      auto [it, added] = rowOf.emplace(questionId, rows.size());
      if (added)
        rows.push_back(TLoadedQuestion{questionId, text.AsString(), {}, {},
                                       several && several->AsInteger() == 1});
      order.push_back(it->second);
    }
  }
  if (rows.empty()) return found;

  std::vector<TDetailRow> details[3];
  {
    Query& query = openDetails();
    const std::optional<TField> part = query.FindField("part");
    const TField kind = query.FieldByName("kind"), id = query.FieldByName("id"),
                 owner = query.FieldByName("owner"), text = query.FieldByName("atext"),
                 isTrue = query.FieldByName("is_true"), img = query.FieldByName("img"),
                 letter = query.FieldByName("letter");
    for (int i = 0; i < query.RecordCount(); ++i, query.Next()) {
      if (part && part->AsInteger() != kDetailPart) continue;
      const int k = kind.AsInteger();
      if (k < kAnswer || k > kAnswerPicture) continue;
      TDetailRow row{id.AsInteger(), owner.AsInteger(), {}, 0, {}};
      if (k == kAnswer) {
        row.Text = text.AsString();
        row.IsTrue = isTrue.AsInteger();
      } else {
        row.Picture = TLoadedPicture{letter.AsInteger(), TakeBytes(img)};
      }
      details[k].push_back(std::move(row));
    }
  }
  for (auto& rowsOfKind : details)
    std::sort(rowsOfKind.begin(), rowsOfKind.end(),
              [](const TDetailRow& a, const TDetailRow& b) { return a.Id < b.Id; });

  // Answers, and where each answer went, for its pictures.
  std::unordered_map<int, std::pair<std::size_t, std::size_t>> answerAt;
  for (TDetailRow& row : details[kAnswer]) {
    auto it = rowOf.find(row.Owner);
    if (it == rowOf.end()) continue;
    auto& answers = rows[it->second].Answers;
    answerAt[row.Id] = {it->second, answers.size()};
    answers.push_back(TLoadedAnswer{row.Id, std::move(row.Text), row.IsTrue, {}});
  }
  for (TDetailRow& row : details[kQuestionPicture])
    if (auto it = rowOf.find(row.Owner); it != rowOf.end())
      rows[it->second].Pictures.push_back(std::move(row.Picture));
  for (TDetailRow& row : details[kAnswerPicture])
    if (auto it = answerAt.find(row.Owner); it != answerAt.end())
      rows[it->second.first].Answers[it->second.second].Pictures.push_back(std::move(row.Picture));

  // A question drawn more than once is copied; its last place takes the row over.
  std::vector<std::size_t> lastUse(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) lastUse[order[i]] = i;
  std::vector<TLoadedQuestion>& loaded = test.Questions;
  loaded.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (lastUse[order[i]] == i) loaded.push_back(std::move(rows[order[i]]));
    else loaded.push_back(rows[order[i]]);
  }
  return found;
}

}  // namespace

bool TTestsStore::FetchTest(int testId, int tryNum, int accountId, TLoadedTest& test) const {
  const bool attempt = IsAttempt(tryNum, accountId);
  const auto setParams = [&](Query& query, const char* sql) {
    query.SetSQL(sql);
    query.SetIntegerParam("id_test", testId);
    query.SetIntegerParam("id_account", attempt ? accountId : 0);
    query.SetIntegerParam("try_num", attempt ? tryNum : 0);
  };
  Query questions(db_);
  setParams(questions, "CALL ravn.test_questions(:session, :id_test, :id_account, :try_num)");
  questions.Open();
  Query details(db_);
  return ReadLoadedTest(testId, questions, [&]() -> Query& {
    setParams(details, "CALL ravn.test_details(:session, :id_test, :id_account, :try_num)");
    details.Open();
    return details;
  }, test);
}

namespace {

// An attempt's rows as attempt_begin and attempt_load give them, in one result: the questions
// are read from it first, then the details from its first row again.
bool ReadAttempt(Connection& db, const char* sql, int testToId, int tryNum, TLoadedTest& test) {
  Query rows(db);
  rows.SetSQL(sql);
  rows.SetIntegerParam("test_to", testToId);
  rows.SetIntegerParam("try_num", tryNum);
  rows.Open();
  return ReadLoadedTest(0, rows, [&]() -> Query& {
    rows.SetRecNo(1);
    return rows;
  }, test);
}

}  // namespace

TLoadedTest TTestsStore::BeginAttempt(int testToId, int expectedTry) const {
  TLoadedTest test;
  RunStatement(db_, [&] { ReadAttempt(db_, "CALL ravn.attempt_begin(:session, :test_to, :try_num)", testToId, expectedTry, test); });
  return test;
}

bool TTestsStore::FetchAttempt(int testToId, int tryNum, TLoadedTest& test) const {
  return ReadAttempt(db_, "CALL ravn.attempt_load(:session, :test_to, :try_num)", testToId, tryNum, test);
}

std::unique_ptr<TQueryRows> TTestsStore::QuestionRows() const {
  return RowsOf(db_, "CALL ravn.test_question_rows(:session, :id_test)");
}

std::unique_ptr<TQueryRows> TTestsStore::AnswerRows() const {
  return RowsOf(db_, "CALL ravn.test_answer_rows(:session, :id_question)");
}

std::optional<TTestSettings> TTestsStore::Settings(int testId) const {
  Query query(db_);
  query.SetSQL("CALL ravn.test_settings(:session, :id)");
  query.SetIntegerParam("id", testId);
  query.Open();
  if (query.Eof()) return std::nullopt;
  const auto number = [&query](const char* field) { return query.FieldByName(field).AsInteger(); };
  TTestSettings settings;
  settings.Id = number("id");
  settings.Name = query.FieldByName("test_name").AsString();
  settings.Note = query.FieldByName("test_note").AsString();
  settings.QCount = number("qcount");
  settings.Time = number("test_time");
  settings.Tries = number("try_count");
  settings.QuestionCount = number("question_count");
  settings.Attempts = number("attempts");
  return settings;
}

void TTestsStore::SaveSettings(int testId, const TTestSettings& settings) const {
  RunStatement(db_, [&] {
    Command command(db_);
    command.SetSQL("CALL ravn.save_test_settings(:session, :id, :name, :note, :qcount, :time, :tries)");
    command.SetIntegerParam("id", testId);
    command.SetStringParam("name", settings.Name);
    command.SetStringParam("note", settings.Note);
    command.SetIntegerParam("qcount", settings.QCount);
    command.SetIntegerParam("time", settings.Time);
    command.SetIntegerParam("tries", settings.Tries);
    command.Execute();
  });
}

void TTestsStore::SaveQuestionText(int questionId, const std::string& text) const {
  RunTransaction(db_, [&] {
    Command command(db_);
    command.SetSQL("CALL ravn.save_question_text(:session, :id, :text)");
    command.SetIntegerParam("id", questionId);
    command.SetStringParam("text", text);
    command.Execute();
  });
}

bool TTestsStore::SaveAnswer(int answerId, const std::string& text, bool right) const {
  bool changed = false;
  RunTransaction(db_, [&] {
    Query query(db_);
    query.SetSQL("CALL ravn.save_answer(:session, :id, :text, :is_true)");
    query.SetIntegerParam("id", answerId);
    query.SetStringParam("text", text);
    query.SetIntegerParam("is_true", right ? 1 : 0);
    query.Open();
    changed = query.FieldByName("key_changed").AsInteger() == 1;
    query.Close();
  });
  return changed;
}

int TTestsStore::AddQuestion(int testId, const std::string& text, int group) const {
  int id = 0;
  RunTransaction(db_, [&] {
    Query query(db_);
    query.SetSQL("CALL ravn.add_question(:session, :id, :text, :gr_num)");
    query.SetIntegerParam("id", testId);
    query.SetStringParam("text", text);
    query.SetIntegerParam("gr_num", group);
    query.Open();
    id = query.FieldByName("id").AsInteger();
    query.Close();
  });
  return id;
}

int TTestsStore::AddAnswer(int questionId, const std::string& text, bool right) const {
  int id = 0;
  RunTransaction(db_, [&] {
    Query query(db_);
    query.SetSQL("CALL ravn.add_answer(:session, :id, :text, :is_true)");
    query.SetIntegerParam("id", questionId);
    query.SetStringParam("text", text);
    query.SetIntegerParam("is_true", right ? 1 : 0);
    query.Open();
    id = query.FieldByName("id").AsInteger();
    query.Close();
  });
  return id;
}

void TTestsStore::DeleteAnswer(int answerId) const {
  RunStatement(db_, [&] {
    Command command(db_);
    command.SetSQL("CALL ravn.delete_answer(:session, :id)");
    command.SetIntegerParam("id", answerId);
    command.Execute();
  });
}

void TTestsStore::DeleteQuestion(int questionId) const {
  RunStatement(db_, [&] {
    Command command(db_);
    command.SetSQL("CALL ravn.delete_question(:session, :id)");
    command.SetIntegerParam("id", questionId);
    command.Execute();
  });
}

TChangedTexts TTestsStore::TextsChangedSince(int accountId, int testId, int tryNum) const {
  Query query(db_);
  query.SetSQL("CALL ravn.texts_changed_since_attempt(:session, :account, :test, :try)");
  query.SetIntegerParam("account", accountId);
  query.SetIntegerParam("test", testId);
  query.SetIntegerParam("try", tryNum);
  query.Open();
  TChangedTexts changed;
  for (; !query.Eof(); query.Next())
    (query.FieldByName("kind").AsInteger() == 0 ? changed.Questions : changed.Answers)
        .insert(query.FieldByName("id").AsInteger());
  return changed;
}

void TTestsStore::AddPicture(TItemKind kind, int itemId, std::string bytes) const {
  Command command(db_);
  command.SetSQL("CALL ravn.add_item_picture(:session, :kind, :id, :img)");
  command.SetIntegerParam("kind", static_cast<int>(kind));
  command.SetIntegerParam("id", itemId);
  command.SetBlobParam("img", std::move(bytes));
  RunTransaction(db_, [&] { command.Execute(); });
}

void TTestsStore::RemovePictures(TItemKind kind, int itemId) const {
  RunTransaction(db_, [&] {
    Command command(db_);
    command.SetSQL("CALL ravn.remove_item_pictures(:session, :kind, :id)");
    command.SetIntegerParam("kind", static_cast<int>(kind));
    command.SetIntegerParam("id", itemId);
    command.Execute();
  });
}
