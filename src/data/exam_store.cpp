/*
 * Gives staff the live state of exam attempts through the server's exam procedures: a filtered
 * status listing, either as a row source or as TExamRow values, with counts over it. It also acts
 * on one attempt's log row: extending its time, finishing it now, or allowing a new try. SetFilter
 * binds the same three filter parameters for both listing forms, so both show the same rows.
 */
#include "data/exam_store.h"

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

TExamCounts CountStates(const std::vector<TExamRow>& rows) {
  TExamCounts counts;
  for (const TExamRow& row : rows) {
    // Each row counts once, as finished or as running; Silent is counted in addition, so it
    // overlaps the other two.
    if (row.Ended)
      ++counts.Finished;
    else
      ++counts.Running;
    // The match is on the server's exact state text; any other wording is not counted as silent.
    if (row.State == "нет связи") ++counts.Silent;
  }
  return counts;
}

void TExamStore::SetFilter(Query& query, const TExamFilter& filter) {
  query.SetIntegerParam("group", filter.GroupId);
  query.SetIntegerParam("test", filter.TestId);
  // The flag goes to the server as 1 or 0.
  query.SetIntegerParam("running", filter.RunningOnly ? 1 : 0);
}

std::unique_ptr<TQueryRows> TExamStore::StatusRows(const TExamFilter& filter) const {
  // The same procedure as Status, but the rows come back with the filter bound and not yet opened.
  auto rows = RowsOf(db_, "CALL ravn.exam_status(:session, :group, :test, :running)");
  SetFilter(rows->Sql(), filter);
  return rows;
}

TExamRow TExamStore::RowOf(const Query& query) {
  TExamRow row;
  row.LogId = query.FieldByName("id_log").AsInteger();
  row.AccountId = query.FieldByName("id_account").AsInteger();
  row.Student = query.FieldByName("student").AsString();
  row.Group = query.FieldByName("gname").AsString();
  row.TestId = query.FieldByName("id_test").AsInteger();
  row.TestName = query.FieldByName("test_name").AsString();
  row.TryNum = query.FieldByName("try_num").AsInteger();
  row.Started = query.FieldByName("started").AsString();
  row.SecondsLeft = query.FieldByName("seconds_left").AsInteger();
  row.Answered = query.FieldByName("answered").AsInteger();
  row.SetSize = query.FieldByName("set_size").AsInteger();
  row.LastSeen = query.FieldByName("last_seen").AsString();
  row.State = query.FieldByName("state").AsString();
  row.Ended = query.FieldByName("ended").AsInteger() != 0;
  row.Score = query.FieldByName("score").AsInteger();
  row.Mark = query.FieldByName("mark").AsInteger();
  row.FocusLosses = query.FieldByName("focus_losses").AsInteger();
  row.FocusSeconds = query.FieldByName("focus_seconds").AsInteger();
  return row;
}

std::vector<TExamRow> TExamStore::Status(const TExamFilter& filter) const {
  Query query(db_);
  query.SetSQL("CALL ravn.exam_status(:session, :group, :test, :running)");
  SetFilter(query, filter);
  query.Open();
  std::vector<TExamRow> rows;
  for (; !query.Eof(); query.Next()) rows.push_back(RowOf(query));
  return rows;
}

int TExamStore::Extend(int logId, int minutes) const {
  int left = 0;
  RunStatement(db_, [&] {
    Query query(db_);
    query.SetSQL("CALL ravn.exam_extend(:session, :log, :minutes)");
    query.SetIntegerParam("log", logId);
    query.SetIntegerParam("minutes", minutes);
    query.Open();
    // The time left after the extension, as the server reckons it.
    left = query.FieldByName("seconds_left").AsInteger();
  });
  return left;
}

TServerResult TExamStore::FinishNow(int logId) const {
  TServerResult result;
  RunStatement(db_, [&] {
    Query query(db_);
    query.SetSQL("CALL ravn.exam_finish(:session, :log)");
    query.SetIntegerParam("log", logId);
    query.Open();
    // Read inside the statement, from the row the finish returns.
    result = {query.FieldByName("score").AsInteger(), query.FieldByName("mark").AsInteger(),
              query.FieldByName("mark_written").AsInteger() != 0};
  });
  return result;
}

void TExamStore::AllowNewTry(int logId) const {
  RunStatement(db_, [&] {
    Command command(db_);
    command.SetSQL("CALL ravn.exam_new_try(:session, :log)");
    command.SetIntegerParam("log", logId);
    command.Execute();
  });
}

TNamedIds TExamStore::Tests() const {
  Query query(db_);
  query.SetSQL("CALL ravn.exam_tests(:session)");
  // Pairs each id with its test_name for a picker.
  return ReadNamedIds(query, "id", "test_name");
}
