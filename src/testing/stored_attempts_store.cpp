/*
 * Reads a test's stored attempts, and one attempt's sheet, through a single Query reused for each
 * step. ReadTestAttempts reads the test header, the keys, the started attempts, their question
 * sets and their answers in turn. It attaches the later rows to the attempts through a map keyed
 * by account and try number. ReadAttemptPaper reads the start time and names, rebuilds the drawn
 * test with FetchTest, then reads the stored answers.
 */
#include "testing/stored_attempts_store.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/db/query.h"

namespace {

// A whole-number field of the current record by position; NULL gives 0. Reading by position
// from the record set keeps the hundreds of thousands of set rows cheap.
int IntAt(const Query& query, int index) {
  const TDbValue& value = query.Cell(index);
  // A number may arrive as an integer, a floating value or text, and each is narrowed to int. Any
  // other kind, NULL included, gives 0.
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

std::uint64_t AttemptKey(int accountId, int tryNum) {
  // The account goes in the high 32 bits and the try in the low: account 12, try 2 gives 12·2^32 +
  // 2. Casting through uint32 keeps a negative value from spilling into the other half.
  return (std::uint64_t(std::uint32_t(accountId)) << 32) | std::uint32_t(tryNum);
}

// Setting new SQL on the same Query lets every step reuse it.
void OpenForTest(Query& query, const char* sql, int testId) {
  query.SetSQL(sql);
  query.SetIntegerParam("id_test", testId);
  query.Open();
}

}  // namespace

std::optional<TTestAttempts> ReadTestAttempts(Connection& connection, int testId) {
  TTestAttempts rows;
  rows.TestId = testId;
  Query query(connection);
  OpenForTest(query,
              "select t.test_name, d.dname from ravn.tests t left join ravn.disciplines d on d.id=t.id_discipline "
              "where t.id=:id_test",
              testId);
  // With no tests row the result is nullopt, and the other queries are not run.
  if (query.Eof()) return std::nullopt;
  rows.TestName = TextAt(query, 0);
  rows.Discipline = TextAt(query, 1);

  // The keys: every question with its answers, in id order.
  OpenForTest(query,
              "select q.id, q.gr_num, q.qtext, a.id, a.is_true, a.atext from ravn.test_quests q left join "
              "ravn.tq_answers a on a.id_quest=q.id where q.id_test=:id_test order by q.id, a.id",
              testId);
  for (; !query.Eof(); query.Next()) {
    const int questionId = IntAt(query, 0);
    // Rows are ordered by q.id, so a new id starts a new question. Through the left join, a
    // question without answers gets one row with NULL answer columns, and that row adds no answer.
    if (rows.Questions.empty() || rows.Questions.back().Id != questionId)
      rows.Questions.push_back({questionId, IntAt(query, 1), TextAt(query, 2)});
    if (!IsNullValue(query.Cell(3)))
      rows.Answers.push_back({IntAt(query, 3), questionId, IntAt(query, 4) == 1, TextAt(query, 5)});
  }

  // The attempts: the started ones (a retake's cleared rows have try_num 0).
  OpenForTest(query,
              "select distinct id_account, try_num from ravn.log_test_passing where id_test=:id_test and try_num>0 "
              "order by id_account, try_num",
              testId);
  std::unordered_map<std::uint64_t, std::size_t> attemptIndex;
  // The map stores indexes rather than pointers, so the vector may grow while the map is filled.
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

  // Their sets (grouped by question here: the statistics do not need the order of the slots).
  OpenForTest(query,
              "select tqt.id_account, tqt.try_num, tqt.id_test_quests from ravn.test_quests tq join "
              "ravn.test_quests_to tqt on tqt.id_test_quests=tq.id where tq.id_test=:id_test",
              testId);
  // A set row whose account and try have no started log row gets null from attemptOf and is
  // dropped.
  for (; !query.Eof(); query.Next())
    if (TStoredAttempt* attempt = attemptOf(IntAt(query, 0), IntAt(query, 1)))
      attempt->QuestionIds.push_back(IntAt(query, 2));

  // Their answers, under any attachment of the test to a discipline.
  OpenForTest(query,
              "select af.id_account, af.try_num, af.id_answer, af.id_test_to from ravn.test_to tt join "
              "ravn.test_answers_from af on af.id_test_to=tt.id where tt.id_test=:id_test and af.try_num>0",
              testId);
  for (; !query.Eof(); query.Next())
    if (TStoredAttempt* attempt = attemptOf(IntAt(query, 0), IntAt(query, 1))) {
      attempt->AnswerIds.push_back(IntAt(query, 2));
      // An attempt's TestToId takes the id_test_to of whichever of its rows is read last.
      attempt->TestToId = IntAt(query, 3);
    }
  return rows;
}

std::optional<TAttemptPaper> ReadAttemptPaper(Connection& connection, int accountId, int testId, int tryNum) {
  // A try number of 0 or less is never a started attempt (cleared rows have 0), so nothing is
  // read.
  if (tryNum <= 0) return std::nullopt;
  TAttemptPaper record;
  Query query(connection);
  // The earliest tdate among the attempt's log rows is its start. The name is the account info
  // parts joined with spaces, or al.aname when that joined text is empty.
  query.SetSQL(
      "select date_format(min(l.tdate), '%d.%m.%Y %H:%i:%s'), coalesce(nullif(concat_ws(' ', ai.last_name, "
      "ai.first_name, ai.middle_name), ''), al.aname), t.test_name, d.dname from ravn.log_test_passing l join "
      "ravn.tests t on t.id=l.id_test join ravn.accounts_list al on al.id=l.id_account left join "
      "ravn.accounts_info ai on ai.id_account=l.id_account left join ravn.disciplines d on d.id=t.id_discipline "
      "where l.id_test=:id_test and l.id_account=:id_account and l.try_num=:try_num "
      "group by al.id, ai.last_name, ai.first_name, ai.middle_name, t.test_name, d.dname");
  query.SetIntegerParam("id_test", testId);
  query.SetIntegerParam("id_account", accountId);
  query.SetIntegerParam("try_num", tryNum);
  query.Open();
  // No log row for this attempt gives nullopt.
  if (query.Eof()) return std::nullopt;
  record.Started = TextAt(query, 0);
  record.Student = TextAt(query, 1);
  record.TestName = TextAt(query, 2);
  record.Discipline = TextAt(query, 3);
  // If FetchTest cannot rebuild the drawn test, the result is also nullopt.
  if (!FetchTest(connection, testId, tryNum, accountId, record.Test)) return std::nullopt;
  // Reads the answers stored under every attachment of the test, in the order they were stored
  // (af.id).
  query.SetSQL(
      "select af.id_answer from ravn.test_to tt join ravn.test_answers_from af on af.id_test_to=tt.id where "
      "tt.id_test=:id_test and af.id_account=:id_account and af.try_num=:try_num order by af.id");
  query.SetIntegerParam("id_test", testId);
  query.SetIntegerParam("id_account", accountId);
  query.SetIntegerParam("try_num", tryNum);
  query.Open();
  for (; !query.Eof(); query.Next()) record.AnswerIds.push_back(IntAt(query, 0));
  return record;
}
