// Three statements fetch the questions, whatever their number: the question rows as the
// attempt's set or the test lists them, then the answers of all those questions at once, then
// the pictures of the questions and of the answers at once. Answers and pictures are put in
// order of their ids here and handed out to their owners. The server is not asked to sort
// them: its sort of rows that hold TEXT or BLOB columns goes through a temporary table on disk,
// one per statement and student, which was a large part of the server's work when a whole
// group starts a test at once.
#include "testing/test_data.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <variant>

#include "platform/db/query.h"

namespace {

const char* const kViewQuestions = "SELECT * FROM ravn.test_quests WHERE id_test=:id_test ";
const char* const kAttemptQuestions =
    "SELECT tq.* FROM ravn.test_quests_to tqt left join ravn.test_quests tq on "
    "tqt.id_test_quests=tq.id WHERE tq.id_test=:id_test and tqt.id_account=:id_account and "
    "tqt.try_num=:try_num ";

// The ids of the loaded questions, as a subquery for the statements that follow.
const char* const kViewQuestionIds = "SELECT id FROM ravn.test_quests WHERE id_test=:id_test";
const char* const kAttemptQuestionIds =
    "SELECT tqt.id_test_quests FROM ravn.test_quests_to tqt join ravn.test_quests tq on "
    "tqt.id_test_quests=tq.id WHERE tq.id_test=:id_test and tqt.id_account=:id_account and "
    "tqt.try_num=:try_num";

void SetParams(Query& query, int testId, int tryNum, int accountId, bool attempt) {
  query.SetIntegerParam("id_test", testId);
  if (!attempt) return;
  query.SetIntegerParam("id_account", accountId);
  query.SetIntegerParam("try_num", tryNum);
}

std::string TakeBytes(const TField& field) {
  if (const auto* bytes = std::get_if<std::string>(&field.Value())) return *bytes;
  return field.AsString();
}

// Positions 0 .. count - 1 of a statement's rows in ascending order of their ids (unique keys).
std::vector<int> ByAscendingId(const std::vector<int>& ids) {
  std::vector<int> order(ids.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return ids[a] < ids[b]; });
  return order;
}

// A picture row as read: whose it is (a question's or an answer's, and which), and the picture.
struct TPictureRow {
  bool OfAnswer = false;
  int Id = 0;
  int Owner = 0;
  TLoadedPicture Picture;
};

// Reads the picture rows of an open statement (columns kind: 0 for a question's picture, 1 for
// an answer's; id, owner, img, letter), the questions' first, each kind in ascending id.
std::vector<TPictureRow> PictureRows(Query& query) {
  const TField kind = query.FieldByName("kind"), id = query.FieldByName("id"),
               owner = query.FieldByName("owner"), img = query.FieldByName("img"),
               letter = query.FieldByName("letter");
  std::vector<TPictureRow> rows;
  for (int i = 0; i < query.RecordCount(); ++i, query.Next())
    rows.push_back(TPictureRow{kind.AsInteger() != 0, id.AsInteger(), owner.AsInteger(),
                               {letter.AsInteger(), TakeBytes(img)}});
  std::sort(rows.begin(), rows.end(), [](const TPictureRow& a, const TPictureRow& b) {
    return a.OfAnswer != b.OfAnswer ? b.OfAnswer : a.Id < b.Id;
  });
  return rows;
}

}  // namespace

bool FetchTestHeader(Connection& connection, int testId, TLoadedTestHeader& header) {
  Query query(connection);
  query.SetSQL("SELECT * FROM ravn.tests WHERE id=:id");
  query.SetIntegerParam("id", testId);
  query.Open();
  if (query.RecordCount() == 0) return false;
  header.Id = testId;
  header.Name = query.FieldByName("test_name").AsString();
  header.Note = query.FieldByName("test_note").AsString();
  header.QCount = query.FieldByName("qcount").AsInteger();
  header.Time = query.FieldByName("test_time").AsInteger();
  return true;
}

std::vector<TLoadedQuestion> FetchTestQuestions(Connection& connection, int testId, int tryNum,
                                                int accountId) {
  const bool attempt = IsAttempt(tryNum, accountId);
  const std::string ids = attempt ? kAttemptQuestionIds : kViewQuestionIds;

  // The questions in the server's order; `order` keeps it, `rows` each distinct question once.
  std::vector<TLoadedQuestion> rows;
  std::unordered_map<int, std::size_t> rowOf;
  std::vector<std::size_t> order;
  {
    Query query(connection);
    query.SetSQL(attempt ? kAttemptQuestions : kViewQuestions);
    SetParams(query, testId, tryNum, accountId, attempt);
    query.Open();
    const TField id = query.FieldByName("id"), text = query.FieldByName("qtext");
    for (int i = 0; i < query.RecordCount(); ++i, query.Next()) {
      const int questionId = id.AsInteger();
      auto [it, added] = rowOf.emplace(questionId, rows.size());
      if (added) rows.push_back(TLoadedQuestion{questionId, text.AsString(), {}, {}});
      order.push_back(it->second);
    }
  }
  if (rows.empty()) return {};

  // Answers, and where each answer went, for its pictures.
  std::unordered_map<int, std::pair<std::size_t, std::size_t>> answerAt;
  {
    Query query(connection);
    query.SetSQL("SELECT a.id, a.id_quest, a.atext, a.is_true FROM ravn.tq_answers a WHERE "
                 "a.id_quest IN (" + ids + ")");
    SetParams(query, testId, tryNum, accountId, attempt);
    query.Open();
    const TField id = query.FieldByName("id"), quest = query.FieldByName("id_quest"),
                 text = query.FieldByName("atext"), isTrue = query.FieldByName("is_true");
    std::vector<int> answerIds;
    for (int i = 0; i < query.RecordCount(); ++i, query.Next()) answerIds.push_back(id.AsInteger());
    for (int i : ByAscendingId(answerIds)) {
      query.SetRecNo(i + 1);
      auto it = rowOf.find(quest.AsInteger());
      if (it == rowOf.end()) continue;
      auto& answers = rows[it->second].Answers;
      answerAt[id.AsInteger()] = {it->second, answers.size()};
      answers.push_back(TLoadedAnswer{id.AsInteger(), text.AsString(), isTrue.AsInteger(), {}});
    }
  }

  {
    Query query(connection);
    query.SetSQL("SELECT 0 as kind, qi.id, qi.id_quest as owner, qi.img, qi.letter FROM "
                 "ravn.test_quests_img qi WHERE qi.id_quest IN (" + ids + ") UNION ALL "
                 "SELECT 1, ai.id, ai.id_answer, ai.img, ai.letter FROM ravn.tq_answers_img ai join "
                 "ravn.tq_answers a on ai.id_answer=a.id WHERE a.id_quest IN (" + ids + ")");
    SetParams(query, testId, tryNum, accountId, attempt);
    query.Open();
    for (TPictureRow& row : PictureRows(query)) {
      if (!row.OfAnswer) {
        if (auto it = rowOf.find(row.Owner); it != rowOf.end())
          rows[it->second].Pictures.push_back(std::move(row.Picture));
      } else if (auto it = answerAt.find(row.Owner); it != answerAt.end()) {
        rows[it->second.first].Answers[it->second.second].Pictures.push_back(std::move(row.Picture));
      }
    }
  }

  // A question drawn more than once is copied; its last place takes the row over.
  std::vector<std::size_t> lastUse(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) lastUse[order[i]] = i;
  std::vector<TLoadedQuestion> questions;
  questions.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (lastUse[order[i]] == i) questions.push_back(std::move(rows[order[i]]));
    else questions.push_back(rows[order[i]]);
  }
  return questions;
}
