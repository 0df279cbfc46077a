// Four statements fetch the questions, whatever their number: the question rows as the
// attempt's set or the test lists them, then the pictures, answers and answers' pictures of
// all those questions at once, ordered by id and handed out to their questions here.
#include "testing/test_data.h"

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

// The ids of the loaded questions, as a subquery for the three statements that follow.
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

  {
    Query query(connection);
    query.SetSQL("SELECT qi.id_quest, qi.img, qi.letter FROM ravn.test_quests_img qi WHERE "
                 "qi.id_quest IN (" + ids + ") ORDER BY qi.id");
    SetParams(query, testId, tryNum, accountId, attempt);
    query.Open();
    const TField quest = query.FieldByName("id_quest"), img = query.FieldByName("img"),
                 letter = query.FieldByName("letter");
    for (int i = 0; i < query.RecordCount(); ++i, query.Next())
      if (auto it = rowOf.find(quest.AsInteger()); it != rowOf.end())
        rows[it->second].Pictures.push_back(TLoadedPicture{letter.AsInteger(), TakeBytes(img)});
  }

  // Answers, and where each answer went, for its pictures.
  std::unordered_map<int, std::pair<std::size_t, std::size_t>> answerAt;
  {
    Query query(connection);
    query.SetSQL("SELECT a.id, a.id_quest, a.atext, a.is_true FROM ravn.tq_answers a WHERE "
                 "a.id_quest IN (" + ids + ") ORDER BY a.id");
    SetParams(query, testId, tryNum, accountId, attempt);
    query.Open();
    const TField id = query.FieldByName("id"), quest = query.FieldByName("id_quest"),
                 text = query.FieldByName("atext"), isTrue = query.FieldByName("is_true");
    for (int i = 0; i < query.RecordCount(); ++i, query.Next()) {
      auto it = rowOf.find(quest.AsInteger());
      if (it == rowOf.end()) continue;
      auto& answers = rows[it->second].Answers;
      answerAt[id.AsInteger()] = {it->second, answers.size()};
      answers.push_back(TLoadedAnswer{id.AsInteger(), text.AsString(), isTrue.AsInteger(), {}});
    }
  }
  if (!answerAt.empty()) {
    Query query(connection);
    query.SetSQL("SELECT ai.id_answer, ai.img, ai.letter FROM ravn.tq_answers_img ai join "
                 "ravn.tq_answers a on ai.id_answer=a.id WHERE a.id_quest IN (" + ids +
                 ") ORDER BY ai.id");
    SetParams(query, testId, tryNum, accountId, attempt);
    query.Open();
    const TField answer = query.FieldByName("id_answer"), img = query.FieldByName("img"),
                 letter = query.FieldByName("letter");
    for (int i = 0; i < query.RecordCount(); ++i, query.Next())
      if (auto it = answerAt.find(answer.AsInteger()); it != answerAt.end())
        rows[it->second.first].Answers[it->second.second].Pictures.push_back(
            TLoadedPicture{letter.AsInteger(), TakeBytes(img)});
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
