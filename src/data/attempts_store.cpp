#include "data/attempts_store.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/db/command.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace {

// What the draw reads, in one statement: the number of slots the student already has stored
// for the test, Q and T of the test, and its questions' ids and groups. The pools are made
// here, group by group in ascending gr_num, within a group in ascending id, which is the order
// a query of one group returns them in (the key on (id_test, gr_num) holds them so). One round
// trip instead of one per group plus three: the draw is most of the start of an attempt when a
// whole group of students starts at once. The rows are put in order here, not by the server,
// which would sort them through a temporary table for every student.
// A test without questions gives one row without an id; a missing test gives none: no slots
// stored, Q = T = 0.
TDrawSource ReadDrawSource(Connection& db, int testId, int accountId) {
  Query query(db);
  query.SetSQL(
      "select (select Count(*) as C from   test_quests_to tqt left join test_quests tq on "
      "tqt.id_test_quests=tq.id where  tq.id_test=:id_test and tqt.id_account=:id_account ) as C, "
      "t.qcount, t.try_count, q.gr_num, q.id from   tests t left join test_quests q on "
      "q.id_test=t.id where  t.id=:id_test");
  query.SetIntegerParam("id_test", testId);
  query.SetIntegerParam("id_account", accountId);
  query.Open();
  TDrawSource source;
  if (query.Eof()) return source;
  source.StoredSlots = query.FieldByName("C").AsLargeInt();
  source.Questions = query.FieldByName("qcount").AsInteger();
  source.Sets = query.FieldByName("try_count").AsInteger();
  const TField group = query.FieldByName("gr_num"), id = query.FieldByName("id");
  std::vector<std::pair<int, int>> questions;  // group, id
  for (; !query.Eof(); query.Next())
    if (!id.IsNull()) questions.emplace_back(group.AsInteger(), id.AsInteger());
  std::sort(questions.begin(), questions.end());
  for (std::size_t i = 0; i < questions.size(); ++i) {
    if (i == 0 || questions[i].first != questions[i - 1].first) source.Pools.emplace_back();
    source.Pools.back().push_back(questions[i].second);
  }
  return source;
}

// The slots go in multi-row inserts of up to kRowsPerInsert rows, which keeps a statement small
// for a huge test. The numbers are the program's own integers and are written into the text:
// named parameters for 61 values meant parsing and looking up 61 names, each compared with the
// others, which cost the client more than the rest of the draw.
constexpr std::size_t kRowsPerInsert = 200;

std::string InsertSlotsText(int accountId, const std::vector<TDrawnSlot>& slots, std::size_t first) {
  const std::size_t count = std::min(kRowsPerInsert, slots.size() - first);
  const std::string account = std::to_string(accountId);
  std::string sql = "INSERT INTO ravn.test_quests_to(id_test_quests, id_account, try_num) VALUES";
  sql.reserve(sql.size() + count * (account.size() + 28));
  for (std::size_t i = 0; i < count; ++i) {
    const TDrawnSlot& slot = slots[first + i];
    sql += i ? ",(" : "(";
    sql += std::to_string(slot.QuestionId);
    sql += ',';
    sql += account;
    sql += ',';
    sql += std::to_string(slot.TryNum);
    sql += ')';
  }
  return sql;
}

// The statement that stores a draw: one block that the server runs from beginning to end
// without coming back to the client. It locks the student's account row, looks again whether
// slots of the test are stored for the student, and when none are, inserts the slots and
// commits. The lock makes two clients of the same student that draw at the same moment store
// one set of sets: the later one waits for the earlier one's commit, then finds its slots and
// stops with SQLSTATE 45000 and kAlreadyDrawn, writing nothing. Any failure inside rolls the
// transaction back before it reaches the client, so nothing half-written stays and no
// transaction stays open on the connection.
// The transaction is open only while the server runs the block. When it spanned the round trips
// of a lock, a read, an insert and a commit, every student starting at the same moment held one
// open while the program waited for its turn on the computer, and every read of every other
// student had to look through all those open transactions.
// The count is read with SELECT ... INTO: in a condition (IF EXISTS (SELECT ...)) the server
// reads with shared locks on the rows and the gaps between them, and two students whose rows
// lie in the same gap deadlock.
// Inside a transaction the caller holds (ownTransaction false) the block neither begins nor ends
// one: the lock and the rows stay the caller's until it commits or rolls back.
constexpr const char* kAlreadyDrawn = "question sets already drawn";

std::string StoreDrawStatement(int testId, int accountId, const std::vector<TDrawnSlot>& slots,
                               bool ownTransaction) {
  const std::string account = std::to_string(accountId);
  std::string sql = "BEGIN NOT ATOMIC DECLARE stored INT; ";
  if (ownTransaction)
    sql += "DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END; START TRANSACTION; ";
  sql +=
      "UPDATE ravn.accounts_list SET id=id WHERE id=" + account + "; "
      "SELECT Count(*) INTO stored FROM ravn.test_quests_to tqt JOIN ravn.test_quests tq ON "
      "tqt.id_test_quests=tq.id WHERE tq.id_test=" + std::to_string(testId) +
      " AND tqt.id_account=" + account + "; "
      "IF stored <> 0 THEN "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='" + std::string(kAlreadyDrawn) + "'; "
      "END IF; ";
  for (std::size_t first = 0; first < slots.size(); first += kRowsPerInsert)
    sql += InsertSlotsText(accountId, slots, first) + "; ";
  sql += ownTransaction ? "COMMIT; END" : "END";
  return sql;
}

// Holds the student's account row until the transaction ends, for a server that does not run
// blocks: the same lock as the block's, taken by a statement of its own.
void LockStudent(Connection& db, int accountId) {
  Command lock(db);
  lock.SetSQL("update ravn.accounts_list set id=id where id=:id_account");
  lock.SetIntegerParam("id_account", accountId);
  lock.Execute();
}

// The same store as StoreDrawStatement's block, one statement at a time inside a transaction,
// for a server that does not know blocks (BEGIN NOT ATOMIC is MariaDB's): begin, lock, the
// source read again, the inserts, commit.
TDrawOutcome StoreDrawInTransaction(Connection& db, int testId, int accountId,
                                    const std::vector<TDrawnSlot>& slots) {
  TDrawOutcome outcome = TDrawOutcome::Drawn;
  RunTransaction(db, [&] {
    outcome = TDrawOutcome::Drawn;
    LockStudent(db, accountId);
    if (ReadDrawSource(db, testId, accountId).StoredSlots != 0) {
      outcome = TDrawOutcome::AlreadyDrawn;  // nothing written: the commit only releases the lock
      return;
    }
    for (std::size_t first = 0; first < slots.size(); first += kRowsPerInsert) {
      Command insert(db);
      insert.SetSQL(InsertSlotsText(accountId, slots, first));
      insert.Execute();
    }
  });
  return outcome;
}

bool HasNativeError(const DbError& error, int code) {
  const auto& records = error.Records();
  return std::any_of(records.begin(), records.end(),
                     [code](const TDbErrorRecord& record) { return record.NativeError == code; });
}

bool IsAlreadyDrawn(const DbError& error) {
  const auto& records = error.Records();
  return std::any_of(records.begin(), records.end(), [](const TDbErrorRecord& record) {
    return record.SqlState == "45000" && record.Message.find(kAlreadyDrawn) != std::string::npos;
  });
}

}  // namespace

int TAttemptsStore::NextTryNumber(int testId, int accountId) const {
  Query query(db_);
  query.SetSQL(
      "select case when Max(try_num) is null then 0 else Max(try_num) end as TN from   "
      "ravn.log_test_passing where  id_test=:id_test and id_account=:id_account ");
  query.SetIntegerParam("id_test", testId);
  query.SetIntegerParam("id_account", accountId);
  query.Open();
  return query.FieldByName("TN").AsInteger() + 1;
}

TDrawOutcome TAttemptsStore::DrawQuestionSets(int testId, int accountId, const TDraw& draw) const {
  // The source is read without a lock: a student whose sets are stored (every start after the
  // first) ends here without a write. A first start draws on the client and sends the slots in
  // one block that checks again under the lock (StoreDrawStatement).
  TDrawSource source = ReadDrawSource(db_, testId, accountId);
  if (source.StoredSlots != 0) return TDrawOutcome::AlreadyDrawn;
  const std::optional<std::vector<TDrawnSlot>> slots = draw(std::move(source));
  if (!slots) return TDrawOutcome::Refused;
  if (slots->empty()) return TDrawOutcome::Drawn;  // Q or T is 0: nothing to store
  const std::string sql = StoreDrawStatement(testId, accountId, *slots, !db_.InTransaction());
  try {
    RunStatement(db_, [&] {
      Command store(db_);
      store.SetSQL(sql);
      store.Execute();
    });
  } catch (const DbError& error) {
    if (IsAlreadyDrawn(error)) return TDrawOutcome::AlreadyDrawn;
    // A server that cannot read the block (a syntax error, 1064, and nothing run) gets the
    // same store one statement at a time.
    constexpr int kParseError = 1064;
    if (!HasNativeError(error, kParseError)) throw;
    return StoreDrawInTransaction(db_, testId, accountId, *slots);
  }
  return TDrawOutcome::Drawn;
}

void TAttemptsStore::LogStart(int testId, int accountId, int tryNum) const {
  RunStatement(db_, [&] {
    Command insert(db_);
    insert.SetSQL("INSERT INTO ravn.log_test_passing(id_test, id_account, try_num, tdate) "
                  "VALUES(:id_test, :id_account, :try_num, Now()) ");
    insert.SetIntegerParam("id_test", testId);
    insert.SetIntegerParam("id_account", accountId);
    insert.SetIntegerParam("try_num", tryNum);
    insert.Execute();
  });
}

void TAttemptsStore::SaveAnswers(const std::vector<int>& answerIds, int tryNum, int accountId, int testToId) const {
  if (answerIds.empty()) return;
  // The program's own integers, written into the text as the slots of a draw are.
  const std::string rest = "," + std::to_string(tryNum) + "," + std::to_string(accountId) + "," +
                           std::to_string(testToId) + ")";
  std::string sql = "INSERT INTO ravn.test_answers_from(id_answer, try_num, id_account, id_test_to) VALUES";
  sql.reserve(sql.size() + answerIds.size() * (rest.size() + 12));
  for (std::size_t i = 0; i < answerIds.size(); ++i) {
    sql += i ? ",(" : "(";
    sql += std::to_string(answerIds[i]);
    sql += rest;
  }
  RunStatement(db_, [&] {
    Command insert(db_);
    insert.SetSQL(sql);
    insert.Execute();
  });
}

TServerDeadline TAttemptsStore::Deadline(int testId, int accountId, int tryNum, int minutes) const {
  Query query(db_);
  query.SetSQL(
      "select Unix_Timestamp(Min(tdate)) as START, Unix_Timestamp(Now()) as NOW_ "
      "from ravn.log_test_passing where id_test=:id_test and id_account=:id_account and try_num=:try_num");
  query.SetIntegerParam("id_test", testId);
  query.SetIntegerParam("id_account", accountId);
  query.SetIntegerParam("try_num", tryNum);
  query.Open();
  TServerDeadline deadline;
  deadline.Now = query.FieldByName("NOW_").AsLargeInt();
  const TField start = query.FieldByName("START");
  deadline.Deadline = (start.IsNull() ? deadline.Now : start.AsLargeInt()) + 60LL * minutes;
  return deadline;
}

TServerDeadline TAttemptsStore::StartClock(int testId, int accountId, int tryNum, int minutes) const {
  RunStatement(db_, [&] {
    Command update(db_);
    update.SetSQL(
        "update ravn.log_test_passing set tdate=Now() "
        "where id_test=:id_test and id_account=:id_account and try_num=:try_num");
    update.SetIntegerParam("id_test", testId);
    update.SetIntegerParam("id_account", accountId);
    update.SetIntegerParam("try_num", tryNum);
    update.Execute();
  });
  return Deadline(testId, accountId, tryNum, minutes);
}

std::optional<TLoggedAttempt> TAttemptsStore::LoggedAttempt(int accountId, int testToId, int tryNum) const {
  // Attempts are numbered from 1; the rows of attempts cleared for a retake are numbered 0.
  if (tryNum < 1) return std::nullopt;
  Query query(db_);
  query.SetSQL(
      "select tt.id_test, tt.id_discipline_to, Unix_Timestamp(Min(l.tdate)) + 60 * t.test_time as DEADLINE, "
      "Unix_Timestamp(Now()) as NOW_, (select count(*) from ravn.test_answers_from a join ravn.test_to a_tt on "
      "a_tt.id=a.id_test_to where a.id_account=:account1 and a.try_num=:try1 and a_tt.id_test=tt.id_test) as STORED "
      "from ravn.test_to tt join ravn.tests t on t.id=tt.id_test "
      "join ravn.discipline_to dt on dt.id=tt.id_discipline_to "
      "join ravn.log_test_passing l on l.id_test=tt.id_test and l.id_account=:account2 and l.try_num=:try2 "
      "where tt.id=:test_to and dt.session<=ravn.ses_num(:account3) and exists(select 1 from ravn.group_struct gs "
      "join ravn.`groups` g on g.id=gs.id_group where gs.id_account=:account4 and g.id_faculty=dt.id_faculty) "
      "group by tt.id_test, tt.id_discipline_to, t.test_time");
  for (const char* name : {"account1", "account2", "account3", "account4"}) query.SetIntegerParam(name, accountId);
  for (const char* name : {"try1", "try2"}) query.SetIntegerParam(name, tryNum);
  query.SetIntegerParam("test_to", testToId);
  query.Open();
  if (query.RecordCount() == 0) return std::nullopt;
  TLoggedAttempt attempt;
  attempt.TestId = query.FieldByName("id_test").AsInteger();
  attempt.DisToId = query.FieldByName("id_discipline_to").AsInteger();
  attempt.Deadline.Deadline = query.FieldByName("DEADLINE").AsLargeInt();
  attempt.Deadline.Now = query.FieldByName("NOW_").AsLargeInt();
  attempt.Stored = query.FieldByName("STORED").AsLargeInt() > 0;
  return attempt;
}

bool TAttemptsStore::Started(int testId, int accountId, int tryNum) const {
  Query query(db_);
  query.SetSQL(
      "select count(*) as N from ravn.log_test_passing "
      "where id_test=:id_test and id_account=:id_account and try_num=:try_num");
  query.SetIntegerParam("id_test", testId);
  query.SetIntegerParam("id_account", accountId);
  query.SetIntegerParam("try_num", tryNum);
  query.Open();
  return query.FieldByName("N").AsLargeInt() > 0;
}

bool TAttemptsStore::Stored(int accountId, int testToId, int tryNum) const {
  Query query(db_);
  query.SetSQL(
      "select count(*) as N from ravn.test_answers_from "
      "where id_account=:id_account and id_test_to=:id_test_to and try_num=:try_num");
  query.SetIntegerParam("id_account", accountId);
  query.SetIntegerParam("id_test_to", testToId);
  query.SetIntegerParam("try_num", tryNum);
  query.Open();
  return query.FieldByName("N").AsLargeInt() > 0;
}

namespace {

// A query of one of the attempt's procedures with the plan row and the attempt's number set.
void SetAttempt(Query& query, const char* sql, int testToId, int tryNum) {
  query.SetSQL(sql);
  query.SetIntegerParam("test_to", testToId);
  query.SetIntegerParam("try_num", tryNum);
}

TServerDeadline DeadlineOf(const Query& query) {
  return {query.FieldByName("deadline").AsLargeInt(), query.FieldByName("now_").AsLargeInt()};
}

// The message attempt_of gives for an attempt the student did not start.
constexpr const char* kNoAttempt = "Попытка не найдена";

}  // namespace

int TAttemptsStore::NextTry(int testToId) const {
  Query query(db_);
  query.SetSQL("CALL ravn.attempt_next_try(:session, :test_to)");
  query.SetIntegerParam("test_to", testToId);
  query.Open();
  return query.FieldByName("try_num").AsInteger();
}

TBegunAttempt TAttemptsStore::Begin(int testToId, int expectedTry) const {
  TBegunAttempt begun;
  RunStatement(db_, [&] {
    Query query(db_);
    query.SetSQL("CALL ravn.attempt_begin(:session, :test_to, :try_num)");
    query.SetIntegerParam("test_to", testToId);
    query.SetIntegerParam("try_num", expectedTry);
    query.Open();
    begun = {query.FieldByName("try_num").AsInteger(), query.FieldByName("id_test").AsInteger(),
             query.FieldByName("id_discipline_to").AsInteger(), query.FieldByName("qcount").AsInteger(),
             query.FieldByName("test_time").AsInteger()};
  });
  return begun;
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
    if (std::string(error.what()).find(kNoAttempt) != std::string::npos) return std::nullopt;
    throw;
  }
  TLoggedAttempt attempt;
  attempt.TestId = query.FieldByName("id_test").AsInteger();
  attempt.DisToId = query.FieldByName("id_discipline_to").AsInteger();
  attempt.Deadline = DeadlineOf(query);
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

std::vector<int> TAttemptsStore::Ticks(int testToId, int tryNum) const {
  Query query(db_);
  SetAttempt(query, "CALL ravn.attempt_ticks_of(:session, :test_to, :try_num)", testToId, tryNum);
  query.Open();
  std::vector<int> ticks;
  for (; !query.Eof(); query.Next()) ticks.push_back(query.FieldByName("id_answer").AsInteger());
  return ticks;
}

TServerResult TAttemptsStore::Finish(int testToId, int tryNum) const {
  TServerResult result;
  RunStatement(db_, [&] {
    Query query(db_);
    SetAttempt(query, "CALL ravn.attempt_finish(:session, :test_to, :try_num)", testToId, tryNum);
    query.Open();
    result = {query.FieldByName("score").AsInteger(), query.FieldByName("mark").AsInteger(),
              query.FieldByName("mark_written").AsInteger() != 0};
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
    for (const int id : *answerIds) list += (list.empty() ? "" : ",") + std::to_string(id);
    query.SetStringParam("answers", list);
  } else {
    query.SetNullParam("answers", TDataType::String);
  }
  query.SetIntegerParam("store", store ? 1 : 0);
  query.Open();
  TFileResult result;
  result.Outcome = static_cast<TFileResult::TOutcome>(query.FieldByName("outcome").AsInteger());
  result.Score = query.FieldByName("score").AsInteger();
  result.Mark = query.FieldByName("mark").AsInteger();
  result.MarkWritten = query.FieldByName("mark_written").AsInteger() != 0;
  if (const TField kept = query.FieldByName("kept_mark"); !kept.IsNull()) result.KeptMark = kept.AsInteger();
  result.FromFile = query.FieldByName("from_file").AsInteger();
  result.LastHeard = query.FieldByName("last_heard").AsString();
  return result;
}
