/*
 * Sends each step of a student's attempt to the server's attempt procedures and turns their result
 * rows into plain structs. The steps are Prepare at login, NextTry before asking,
 * StartAttemptClock once, SaveTick per answer, Check from time to time and Finish at the end;
 * AttemptState and RunningAttempts let an attempt be picked up again. Every deadline comes back
 * together with the server's own now, so time left is counted on the server's clock, not the
 * desk's. IsAttemptError tells apart the numbered refusals the callers handle. ImportFile is the
 * staff path, scoring a result file within the caller's transaction.
 */
#include "data/attempts_store.h"

#include <algorithm>
#include <string>
#include <utility>

#include "data/tests_store.h"

#include "platform/db/command.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace {

// A query of one of the attempt's procedures with the plan row and the attempt's number set.
void SetAttempt(Query& query, const char* sql, int testToId, int tryNum) {
  query.SetSQL(sql);
  query.SetIntegerParam("test_to", testToId);
  query.SetIntegerParam("try_num", tryNum);
}

TServerDeadline DeadlineOf(const Query& query) {
  // Both values are read from the same row, so SecondsLeft compares two readings of the server's
  // clock: deadline 1000 and now_ 940 give 60.
  return {query.FieldByName("deadline").AsLargeInt(), query.FieldByName("now_").AsLargeInt()};
}

}  // namespace

bool IsAttemptError(const DbError& error, int number) {
  // Only the first error record is compared, and an error with no records never matches.
  return !error.Records().empty() && error.Records().front().NativeError == number;
}

void TAttemptsStore::Prepare() const {
  Command prepare(db_);
  prepare.SetSQL("CALL ravn.attempt_prepare(:session)");
  prepare.Execute();
}

int TAttemptsStore::NextTry(int testToId) const {
  Query query(db_);
  query.SetSQL("CALL ravn.attempt_next_try(:session, :test_to)");
  query.SetIntegerParam("test_to", testToId);
  query.Open();
  return query.FieldByName("try_num").AsInteger();
}

TServerDeadline TAttemptsStore::StartAttemptClock(int testToId, int tryNum) const {
  Query query(db_);
  SetAttempt(query, "CALL ravn.attempt_clock(:session, :test_to, :try_num)", testToId, tryNum);
  query.Open();
  return DeadlineOf(query);
}

std::optional<TLoggedAttempt> TAttemptsStore::AttemptState(int testToId, int tryNum) const {
  Query query(db_);
  SetAttempt(query, "CALL ravn.attempt_state(:session, :test_to, :try_num)", testToId, tryNum);
  try {
    query.Open();
  } catch (const DbError& error) {
    // Only kAttemptNotFound means there is no attempt; any other error, such as a takeover,
    // propagates.
    if (IsAttemptError(error, kAttemptNotFound)) return std::nullopt;
    throw;
  }
  TLoggedAttempt attempt;
  attempt.TestId = query.FieldByName("id_test").AsInteger();
  attempt.DisToId = query.FieldByName("id_discipline_to").AsInteger();
  attempt.Deadline = DeadlineOf(query);
  // A nonzero finished means the answers were stored already.
  attempt.Stored = query.FieldByName("finished").AsInteger() != 0;
  return attempt;
}

void TAttemptsStore::SaveTick(int testToId, int tryNum, int answerId, bool checked) const {
  RunStatement(db_, [&] {
    Command save(db_);
    save.SetSQL("CALL ravn.attempt_save(:session, :test_to, :try_num, :answer, :checked)");
    save.SetIntegerParam("test_to", testToId);
    save.SetIntegerParam("try_num", tryNum);
    save.SetIntegerParam("answer", answerId);
    save.SetIntegerParam("checked", checked ? 1 : 0);
    save.Execute();
  });
}

TAttemptCheck TAttemptsStore::Check(int testToId, int tryNum) const {
  Query query(db_);
  SetAttempt(query, "CALL ravn.attempt_check(:session, :test_to, :try_num)", testToId, tryNum);
  query.Open();
  return {DeadlineOf(query), query.FieldByName("finished").AsInteger() != 0};
}

void TAttemptsStore::ReportFocus(int testToId, int tryNum, bool lost) const {
  Command report(db_);
  report.SetSQL("CALL ravn.attempt_focus(:session, :test_to, :try_num, :lost)");
  report.SetIntegerParam("test_to", testToId);
  report.SetIntegerParam("try_num", tryNum);
  report.SetIntegerParam("lost", lost ? 1 : 0);
  report.Execute();
}

std::vector<int> TAttemptsStore::Ticks(int testToId, int tryNum) const {
  Query query(db_);
  SetAttempt(query, "CALL ravn.attempt_ticks_of(:session, :test_to, :try_num)", testToId, tryNum);
  query.Open();
  std::vector<int> ticks;
  // One row per ticked answer; an attempt with nothing ticked gives an empty vector.
  for (; !query.Eof(); query.Next()) ticks.push_back(query.FieldByName("id_answer").AsInteger());
  return ticks;
}

TServerResult TAttemptsStore::Finish(int testToId, int tryNum, std::vector<TLoadedQuestion>* keyed) const {
  TServerResult result;
  RunStatement(db_, [&] {
    Query query(db_);
    SetAttempt(query, "CALL ravn.attempt_finish(:session, :test_to, :try_num)", testToId, tryNum);
    query.Open();
    // The result's row and one row per answer of the set, in no order: each goes to its question.
    if (keyed) keyed->clear();
    for (; !query.Eof(); query.Next()) {
      // A head of 1 marks the single result row; if no such row comes, result stays all zero.
      if (query.FieldByName("head").AsInteger() == 1) {
        result = {query.FieldByName("score").AsInteger(), query.FieldByName("mark").AsInteger(),
                  query.FieldByName("mark_written").AsInteger() != 0};
        continue;
      }
      if (!keyed) continue;
      const int questionId = query.FieldByName("id_quest").AsInteger();
      // Questions are matched by id with a linear search, so rows of one question that arrive
      // apart still land together; a question not yet seen gets a new entry at the end.
      auto question = std::find_if(keyed->begin(), keyed->end(),
                                   [&](const TLoadedQuestion& q) { return q.Id == questionId; });
      if (question == keyed->end()) {
        question = keyed->insert(keyed->end(), TLoadedQuestion{});
        question->Id = questionId;
      }
      TLoadedAnswer& answer = question->Answers.emplace_back();
      answer.Id = query.FieldByName("id_answer").AsInteger();
      answer.IsTrue = query.FieldByName("is_true").AsInteger();
    }
  });
  return result;
}

std::vector<TRunningAttempt> TAttemptsStore::RunningAttempts() const {
  Query query(db_);
  query.SetSQL("CALL ravn.attempt_running(:session)");
  query.Open();
  std::vector<TRunningAttempt> attempts;
  for (; !query.Eof(); query.Next())
    attempts.push_back({query.FieldByName("id_test_to").AsInteger(), query.FieldByName("try_num").AsInteger(),
                        DeadlineOf(query)});
  return attempts;
}

TFileResult TAttemptsStore::ImportFile(int accountId, int testToId, int tryNum,
                                       const std::optional<std::vector<int>>& answerIds, bool store) const {
  Query query(db_);
  query.SetSQL("CALL ravn.result_import(:session, :account, :test_to, :try_num, :answers, :store)");
  query.SetIntegerParam("account", accountId);
  query.SetIntegerParam("test_to", testToId);
  query.SetIntegerParam("try_num", tryNum);
  if (answerIds) {
    std::string list;
    // The ids go as one comma list, so 3, 7 and 12 give "3,7,12"; an empty vector gives an empty
    // string, unlike a missing one, which is sent as NULL.
    for (const int id : *answerIds) list += (list.empty() ? "" : ",") + std::to_string(id);
    query.SetStringParam("answers", list);
  } else {
    query.SetNullParam("answers", TDataType::String);
  }
  query.SetIntegerParam("store", store ? 1 : 0);
  query.Open();
  TFileResult result;
  // The integer maps onto the enum in declared order: 0 Scored, 1 NotStarted, 2 AlreadyStored.
  result.Outcome = static_cast<TFileResult::TOutcome>(query.FieldByName("outcome").AsInteger());
  result.Score = query.FieldByName("score").AsInteger();
  result.Mark = query.FieldByName("mark").AsInteger();
  result.MarkWritten = query.FieldByName("mark_written").AsInteger() != 0;
  // A NULL kept_mark leaves KeptMark empty.
  if (const TField kept = query.FieldByName("kept_mark"); !kept.IsNull()) result.KeptMark = kept.AsInteger();
  result.FromFile = query.FieldByName("from_file").AsInteger();
  result.LastHeard = query.FieldByName("last_heard").AsString();
  return result;
}
