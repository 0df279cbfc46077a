#include "data/stored_attempts_store.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/db/query.h"

namespace {

// A whole-number field of the current record by position; NULL gives 0. Reading by position
// from the record set keeps the hundreds of thousands of set rows cheap.
int IntAt(const Query& query, int index) {
  const TDbValue& value = query.Cell(index);
  if (const long long* number = std::get_if<long long>(&value)) return int(*number);
  if (const double* number = std::get_if<double>(&value)) return int(*number);
  if (const std::string* text = std::get_if<std::string>(&value)) return std::atoi(text->c_str());
  return 0;
}

std::string TextAt(const Query& query, int index) {
  const TDbValue& value = query.Cell(index);
  if (const std::string* text = std::get_if<std::string>(&value)) return *text;
  return {};
}

// Every statement here takes whole-number parameters only.
void OpenWith(Query& query, std::string_view sql, std::initializer_list<std::pair<const char*, int>> params) {
  query.SetSQL(sql);
  for (const auto& [name, value] : params) query.SetIntegerParam(name, value);
  query.Open();
}

// A student's full name, or the login when the account has none (accounts_list al, accounts_info ai).
const std::string kStudentName =
    "coalesce(nullif(concat_ws(' ', ai.last_name, ai.first_name, ai.middle_name), ''), al.aname)";

std::uint64_t AttemptKey(int accountId, int tryNum) {
  return (std::uint64_t(std::uint32_t(accountId)) << 32) | std::uint32_t(tryNum);
}

}  // namespace

std::optional<TTestAttempts> TStoredAttemptsStore::TestAttempts(int testId) const {
  TTestAttempts rows;
  rows.TestId = testId;
  Query query(db_);
  OpenWith(query,
           "select t.test_name, d.dname from ravn.tests t left join ravn.disciplines d on d.id=t.id_discipline "
           "where t.id=:id_test",
           {{"id_test", testId}});
  if (query.Eof()) return std::nullopt;
  rows.TestName = TextAt(query, 0);
  rows.Discipline = TextAt(query, 1);

  // The keys: every question with its answers, in id order.
  OpenWith(query,
           "select q.id, q.gr_num, q.qtext, a.id, a.is_true, a.atext from ravn.test_quests q left join "
           "ravn.tq_answers a on a.id_quest=q.id where q.id_test=:id_test order by q.id, a.id",
           {{"id_test", testId}});
  for (; !query.Eof(); query.Next()) {
    const int questionId = IntAt(query, 0);
    if (rows.Questions.empty() || rows.Questions.back().Id != questionId)
      rows.Questions.push_back({questionId, IntAt(query, 1), TextAt(query, 2)});
    if (!IsNullValue(query.Cell(3)))
      rows.Answers.push_back({IntAt(query, 3), questionId, IntAt(query, 4) == 1, TextAt(query, 5)});
  }

  // The attempts: the started ones (a retake's cleared rows have try_num 0).
  OpenWith(query,
           "select distinct id_account, try_num from ravn.log_test_passing where id_test=:id_test and try_num>0 "
           "order by id_account, try_num",
           {{"id_test", testId}});
  std::unordered_map<std::uint64_t, std::size_t> attemptIndex;
  attemptIndex.reserve(std::size_t(query.RecordCount()));
  rows.Attempts.reserve(std::size_t(query.RecordCount()));
  for (; !query.Eof(); query.Next()) {
    TStoredAttempt& attempt = rows.Attempts.emplace_back();
    attempt.AccountId = IntAt(query, 0);
    attempt.TryNum = IntAt(query, 1);
    attemptIndex.emplace(AttemptKey(attempt.AccountId, attempt.TryNum), rows.Attempts.size() - 1);
  }
  auto attemptOf = [&](int accountId, int tryNum) -> TStoredAttempt* {
    const auto found = attemptIndex.find(AttemptKey(accountId, tryNum));
    return found == attemptIndex.end() ? nullptr : &rows.Attempts[found->second];
  };

  // Their sets.
  OpenWith(query,
           "select tqt.id_account, tqt.try_num, tqt.id_test_quests from ravn.test_quests tq join "
           "ravn.test_quests_to tqt on tqt.id_test_quests=tq.id where tq.id_test=:id_test",
           {{"id_test", testId}});
  for (; !query.Eof(); query.Next())
    if (TStoredAttempt* attempt = attemptOf(IntAt(query, 0), IntAt(query, 1)))
      attempt->QuestionIds.push_back(IntAt(query, 2));

  // Their answers, under any attachment of the test to a discipline.
  OpenWith(query,
           "select af.id_account, af.try_num, af.id_answer, af.id_test_to from ravn.test_to tt join "
           "ravn.test_answers_from af on af.id_test_to=tt.id where tt.id_test=:id_test and af.try_num>0",
           {{"id_test", testId}});
  for (; !query.Eof(); query.Next())
    if (TStoredAttempt* attempt = attemptOf(IntAt(query, 0), IntAt(query, 1))) {
      attempt->AnswerIds.push_back(IntAt(query, 2));
      attempt->TestToId = IntAt(query, 3);
    }
  return rows;
}

std::map<int, int> TStoredAttemptsStore::DisciplinesOfAttachments(int testId) const {
  Query query(db_);
  OpenWith(query, "select id, id_discipline_to from ravn.test_to where id_test=:id_test", {{"id_test", testId}});
  std::map<int, int> disciplines;
  for (; !query.Eof(); query.Next()) disciplines[IntAt(query, 0)] = IntAt(query, 1);
  return disciplines;
}

std::vector<TMarkRow> TStoredAttemptsStore::MarksOfTakers(int testId) const {
  Query query(db_);
  OpenWith(query,
           "select distinct m.id_account, m.id_discipline_to, m.mark from ravn.test_to tt join ravn.marks m on "
           "m.id_discipline_to=tt.id_discipline_to join ravn.log_test_passing l on l.id_account=m.id_account and "
           "l.id_test=tt.id_test where tt.id_test=:id_test",
           {{"id_test", testId}});
  std::vector<TMarkRow> marks;
  for (; !query.Eof(); query.Next()) {
    TMarkRow& row = marks.emplace_back();
    row.AccountId = IntAt(query, 0);
    row.DisciplineToId = IntAt(query, 1);
    if (!IsNullValue(query.Cell(2))) row.Mark = IntAt(query, 2);
  }
  return marks;
}

std::map<int, std::string> TStoredAttemptsStore::TakerNames(int testId) const {
  Query query(db_);
  OpenWith(query,
           "select distinct l.id_account, " + kStudentName +
               " from ravn.log_test_passing l join ravn.accounts_list al on al.id=l.id_account left join "
           "ravn.accounts_info ai on ai.id_account=l.id_account where l.id_test=:id_test",
           {{"id_test", testId}});
  std::map<int, std::string> names;
  for (; !query.Eof(); query.Next()) names[IntAt(query, 0)] = TextAt(query, 1);
  return names;
}

std::optional<TAttemptHeading> TStoredAttemptsStore::AttemptHeading(int accountId, int testId, int tryNum) const {
  if (tryNum <= 0) return std::nullopt;
  Query query(db_);
  OpenWith(query,
           "select date_format(min(l.tdate), '%d.%m.%Y %H:%i:%s'), " + kStudentName +
               ", t.test_name, d.dname from ravn.log_test_passing l join ravn.tests t on t.id=l.id_test join "
           "ravn.accounts_list al on al.id=l.id_account left join ravn.accounts_info ai on "
           "ai.id_account=l.id_account left join ravn.disciplines d on d.id=t.id_discipline "
           "where l.id_test=:id_test and l.id_account=:id_account and l.try_num=:try_num "
           "group by al.id, ai.last_name, ai.first_name, ai.middle_name, t.test_name, d.dname",
           {{"id_test", testId}, {"id_account", accountId}, {"try_num", tryNum}});
  if (query.Eof()) return std::nullopt;
  return TAttemptHeading{TextAt(query, 1), TextAt(query, 2), TextAt(query, 3), TextAt(query, 0)};
}

std::vector<int> TStoredAttemptsStore::AttemptAnswers(int accountId, int testId, int tryNum) const {
  Query query(db_);
  OpenWith(query,
           "select af.id_answer from ravn.test_to tt join ravn.test_answers_from af on af.id_test_to=tt.id where "
           "tt.id_test=:id_test and af.id_account=:id_account and af.try_num=:try_num order by af.id",
           {{"id_test", testId}, {"id_account", accountId}, {"try_num", tryNum}});
  std::vector<int> answers;
  for (; !query.Eof(); query.Next()) answers.push_back(IntAt(query, 0));
  return answers;
}

std::vector<TAttemptStart> TStoredAttemptsStore::AttemptsOf(int accountId, int testId) const {
  Query query(db_);
  OpenWith(query,
           "select l.try_num, date_format(min(l.tdate), '%d.%m.%Y %H:%i:%s'), exists(select 1 from ravn.test_to tt "
           "join ravn.test_answers_from af on af.id_test_to=tt.id where tt.id_test=l.id_test and "
           "af.id_account=l.id_account and af.try_num=l.try_num) from ravn.log_test_passing l where "
           "l.id_test=:id_test and l.id_account=:id_account and l.try_num>0 group by l.try_num order by l.try_num",
           {{"id_test", testId}, {"id_account", accountId}});
  std::vector<TAttemptStart> attempts;
  for (; !query.Eof(); query.Next()) attempts.push_back({IntAt(query, 0), TextAt(query, 1), IntAt(query, 2) != 0});
  return attempts;
}
