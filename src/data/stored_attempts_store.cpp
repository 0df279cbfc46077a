/*
 * Reads a test's stored attempts from server procedures into plain structs. OpenWith binds
 * whole-number parameters, and IntAt and TextAt read cells by position. TestAttempts runs five
 * statements in turn on one Query: head, keys, attempts, sets and answers. It joins the last two
 * to the attempts through a hash index keyed by account and try.
 */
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
  // A double 3.0 gives 3 and the text "12" gives 12 through atoi. Any other alternative, such as
  // NULL, gives 0.
  const TDbValue& value = query.Cell(index);
  if (const long long* number = std::get_if<long long>(&value)) return int(*number);
  if (const double* number = std::get_if<double>(&value)) return int(*number);
  if (const std::string* text = std::get_if<std::string>(&value)) return std::atoi(text->c_str());
  return 0;
}

std::string TextAt(const Query& query, int index) {
  const TDbValue& value = query.Cell(index);
  // Only a text cell yields its string; a number or NULL yields an empty one.
  if (const std::string* text = std::get_if<std::string>(&value)) return *text;
  return {};
}

// Every procedure here takes whole-number parameters only, after the session's key.
void OpenWith(Query& query, std::string_view sql, std::initializer_list<std::pair<const char*, int>> params) {
  // The same Query object can be given new SQL and opened again, which is how TestAttempts runs
  // its five procedures in turn.
  query.SetSQL(sql);
  for (const auto& [name, value] : params) query.SetIntegerParam(name, value);
  query.Open();
}

std::uint64_t AttemptKey(int accountId, int tryNum) {
  // The account goes into the high 32 bits and the try into the low 32, so account 7, try 2 gives
  // 7·2^32 + 2 = 30064771074.
  return (std::uint64_t(std::uint32_t(accountId)) << 32) | std::uint32_t(tryNum);
}

}  // namespace

std::optional<TTestAttempts> TStoredAttemptsStore::TestAttempts(int testId) const {
  TTestAttempts rows;
  rows.TestId = testId;
  Query query(db_);
  OpenWith(query, "CALL ravn.stored_test_head(:session, :id_test)", {{"id_test", testId}});
  // With no head row, nothing is returned and the other four statements are not run.
  if (query.Eof()) return std::nullopt;
  rows.TestName = TextAt(query, 0);
  rows.Discipline = TextAt(query, 1);

  // The keys: every question with its answers, in id order.
  OpenWith(query, "CALL ravn.stored_test_keys(:session, :id_test)", {{"id_test", testId}});
  for (; !query.Eof(); query.Next()) {
    const int questionId = IntAt(query, 0);
    // Key rows come one per answer, with the question repeated. A new question is detected only
    // when its id differs from the previous row's, so the rows must arrive grouped by question.
    if (rows.Questions.empty() || rows.Questions.back().Id != questionId)
      rows.Questions.push_back({questionId, IntAt(query, 1), TextAt(query, 2)});
    // A row whose answer id is NULL adds the question without an answer.
    if (!IsNullValue(query.Cell(3)))
      rows.Answers.push_back({IntAt(query, 3), questionId, IntAt(query, 4) == 1, TextAt(query, 5)});
  }

  // The attempts: the started ones (a retake's cleared rows have try_num 0).
  OpenWith(query, "CALL ravn.stored_test_attempts(:session, :id_test)", {{"id_test", testId}});
  std::unordered_map<std::uint64_t, std::size_t> attemptIndex;
  attemptIndex.reserve(std::size_t(query.RecordCount()));
  rows.Attempts.reserve(std::size_t(query.RecordCount()));
  for (; !query.Eof(); query.Next()) {
    TStoredAttempt& attempt = rows.Attempts.emplace_back();
    attempt.AccountId = IntAt(query, 0);
    attempt.TryNum = IntAt(query, 1);
    attemptIndex.emplace(AttemptKey(attempt.AccountId, attempt.TryNum), rows.Attempts.size() - 1);
  }
  // Rows of sets and answers whose account and try match no started attempt are dropped. The
  // pointer is taken after Attempts stops growing.
  auto attemptOf = [&](int accountId, int tryNum) -> TStoredAttempt* {
    const auto found = attemptIndex.find(AttemptKey(accountId, tryNum));
    return found == attemptIndex.end() ? nullptr : &rows.Attempts[found->second];
  };

  // Their sets.
  OpenWith(query, "CALL ravn.stored_test_sets(:session, :id_test)", {{"id_test", testId}});
  for (; !query.Eof(); query.Next())
    if (TStoredAttempt* attempt = attemptOf(IntAt(query, 0), IntAt(query, 1)))
      attempt->QuestionIds.push_back(IntAt(query, 2));

  // Their answers, under any attachment of the test to a discipline.
  OpenWith(query, "CALL ravn.stored_test_answers(:session, :id_test)", {{"id_test", testId}});
  for (; !query.Eof(); query.Next())
    if (TStoredAttempt* attempt = attemptOf(IntAt(query, 0), IntAt(query, 1))) {
      attempt->AnswerIds.push_back(IntAt(query, 2));
      // Each answer row overwrites TestToId, so the attempt keeps the test_to of its last answer
      // row, or 0 with none.
      attempt->TestToId = IntAt(query, 3);
    }
  return rows;
}

std::map<int, int> TStoredAttemptsStore::DisciplinesOfAttachments(int testId) const {
  Query query(db_);
  OpenWith(query, "CALL ravn.stored_test_attachments(:session, :id_test)", {{"id_test", testId}});
  std::map<int, int> disciplines;
  for (; !query.Eof(); query.Next()) disciplines[IntAt(query, 0)] = IntAt(query, 1);
  return disciplines;
}

std::vector<TMarkRow> TStoredAttemptsStore::MarksOfTakers(int testId) const {
  Query query(db_);
  OpenWith(query, "CALL ravn.stored_taker_marks(:session, :id_test)", {{"id_test", testId}});
  std::vector<TMarkRow> marks;
  for (; !query.Eof(); query.Next()) {
    TMarkRow& row = marks.emplace_back();
    row.AccountId = IntAt(query, 0);
    row.DisciplineToId = IntAt(query, 1);
    // A NULL cell leaves Mark empty, which keeps an emptied mark apart from a mark of 0.
    if (!IsNullValue(query.Cell(2))) row.Mark = IntAt(query, 2);
  }
  return marks;
}

std::map<int, std::string> TStoredAttemptsStore::TakerNames(int testId) const {
  Query query(db_);
  OpenWith(query, "CALL ravn.stored_taker_names(:session, :id_test)", {{"id_test", testId}});
  std::map<int, std::string> names;
  for (; !query.Eof(); query.Next()) names[IntAt(query, 0)] = TextAt(query, 1);
  return names;
}

std::optional<TAttemptHeading> TStoredAttemptsStore::AttemptHeading(int accountId, int testId, int tryNum) const {
  // A try of zero or less is never a started attempt, so no statement is sent.
  if (tryNum <= 0) return std::nullopt;
  Query query(db_);
  OpenWith(query, "CALL ravn.stored_attempt_heading(:session, :id_account, :id_test, :try_num)",
           {{"id_test", testId}, {"id_account", accountId}, {"try_num", tryNum}});
  if (query.Eof()) return std::nullopt;
  // The procedure returns the start time first; here it is placed last, into Started.
  return TAttemptHeading{TextAt(query, 1), TextAt(query, 2), TextAt(query, 3), TextAt(query, 0)};
}

std::vector<int> TStoredAttemptsStore::AttemptAnswers(int accountId, int testId, int tryNum) const {
  Query query(db_);
  OpenWith(query, "CALL ravn.stored_attempt_answers(:session, :id_account, :id_test, :try_num)",
           {{"id_test", testId}, {"id_account", accountId}, {"try_num", tryNum}});
  std::vector<int> answers;
  for (; !query.Eof(); query.Next()) answers.push_back(IntAt(query, 0));
  return answers;
}

std::vector<TAttemptStart> TStoredAttemptsStore::AttemptsOf(int accountId, int testId) const {
  Query query(db_);
  OpenWith(query, "CALL ravn.stored_attempts_of(:session, :id_account, :id_test)",
           {{"id_test", testId}, {"id_account", accountId}});
  std::vector<TAttemptStart> attempts;
  for (; !query.Eof(); query.Next()) attempts.push_back({IntAt(query, 0), TextAt(query, 1), IntAt(query, 2) != 0});
  return attempts;
}
