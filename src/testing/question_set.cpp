#include "testing/question_set.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <optional>
#include <vector>

#include "platform/db/command.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace {

// Each group's question ids in their drawn order, groups in ascending gr_num.
using TGroupOrders = std::vector<std::vector<int>>;

// Holds the student's account row until the transaction ends, so that the count of the stored
// slots and the inserts after it are one step against another client doing the same. The count
// (in the statement that reads the draw's source) then runs after any earlier holder has
// committed and sees its rows. It is not part of this locking statement: there its rows would
// be locked too, the questions of the test among them, and every student starting the test
// would wait for the one before. The lock is taken by an update that changes nothing rather
// than a locking select: a statement without rows goes to the server as plain text, where the
// driver prepares every select on the server and closes it after (two commands more).
void LockStudent(Connection& connection, int accountId) {
  Command lock(connection);
  lock.SetSQL("update ravn.accounts_list set id=id where id=:id_account");
  lock.SetIntegerParam("id_account", accountId);
  lock.Execute();
}

struct TSetShape {
  int Questions = 0;  // Q: questions per set
  int Sets = 0;       // T: sets, one per allowed attempt
};

// What the draw reads, in one statement: the number of slots the student already has stored
// for the test, Q and T of the test, and its questions' ids and groups. The pools are made
// here, group by group in ascending gr_num, within a group in ascending id, which is the order
// a query of one group returns them in (the key on (id_test, gr_num) holds them so). One round
// trip instead of one per group plus three: the draw is most of the start of an attempt when a
// whole group of students starts at once. The rows are put in order here, not by the server,
// which would sort them through a temporary table for every student.
// A test without questions gives one row without an id; a missing test gives none: no slots
// stored, Q = T = 0.
struct TDrawSource {
  long long StoredSlots = 0;
  TSetShape Shape;
  std::vector<std::vector<int>> Pools;  // ids per group, groups in ascending gr_num
};

TDrawSource ReadDrawSource(Connection& connection, int testId, int accountId) {
  Query query(connection);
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
  source.Shape = {query.FieldByName("qcount").AsInteger(), query.FieldByName("try_count").AsInteger()};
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

// Every group's pool shuffled by drawing one position of the remaining pool at a time.
TGroupOrders ShuffledGroups(std::vector<std::vector<int>> pools, TRandom& random) {
  TGroupOrders orders;
  for (std::vector<int>& pool : pools) {
    std::vector<int>& order = orders.emplace_back();
    while (!pool.empty()) {
      const auto k = random.Below(static_cast<std::uint32_t>(pool.size()));
      order.push_back(pool[k]);
      pool.erase(pool.begin() + k);
    }
  }
  return orders;
}

// Fills the Q x T slots: groups in turn over the whole run, each group's order from its cursor,
// wrapping when used up; try_num goes up after every Q slots. False when there is a slot to
// fill and no group to fill it from.
bool WriteSets(Connection& connection, int accountId, const TGroupOrders& orders, TSetShape shape) {
  // A negative count is damaged data; it draws nothing rather than a run of nonsense slots.
  const long long slots = shape.Questions > 0 && shape.Sets > 0
                              ? static_cast<long long>(shape.Questions) * shape.Sets
                              : 0;
  if (slots == 0) return true;
  if (orders.empty()) return false;
  for (const auto& order : orders)
    if (order.empty()) return false;  // never index into an empty group

  // The slots go in multi-row inserts of up to kRowsPerInsert rows: one round trip per draw
  // for a usual test instead of one per slot, which is what the start of an attempt cost most
  // when a whole group starts at once; the bound keeps a statement small for a huge test.
  constexpr std::size_t kRowsPerInsert = 200;
  std::vector<std::pair<int, int>> rows;  // question id, try_num
  rows.reserve(static_cast<std::size_t>(slots));
  std::vector<std::size_t> cursors(orders.size(), 0);
  std::size_t g = 0;
  int t = 1;
  for (long long n = 0; n < slots; ++n) {
    rows.emplace_back(orders[g][cursors[g]], t);
    if ((n + 1) % shape.Questions == 0) ++t;
    if (++cursors[g] == orders[g].size()) cursors[g] = 0;
    if (++g == orders.size()) g = 0;
  }
  for (std::size_t first = 0; first < rows.size(); first += kRowsPerInsert) {
    const std::size_t count = std::min(kRowsPerInsert, rows.size() - first);
    std::string sql = "INSERT INTO ravn.test_quests_to(id_test_quests, id_account, try_num) VALUES";
    for (std::size_t i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      sql += std::string(i ? "," : "") + "(:q" + n + ", :id_account, :t" + n + ")";
    }
    Command insert(connection);
    insert.SetSQL(sql);
    for (std::size_t i = 0; i < count; ++i) {
      insert.SetIntegerParam("q" + std::to_string(i), rows[first + i].first);
      insert.SetIntegerParam("t" + std::to_string(i), rows[first + i].second);
    }
    insert.SetIntegerParam("id_account", accountId);
    insert.Execute();
  }
  return true;
}

}  // namespace

int NextTryNumber(Connection& connection, int testId, int accountId) {
  Query query(connection);
  query.SetSQL(
      "select case when Max(try_num) is null then 0 else Max(try_num) end as TN from   "
      "ravn.log_test_passing where  id_test=:id_test and id_account=:id_account ");
  query.SetIntegerParam("id_test", testId);
  query.SetIntegerParam("id_account", accountId);
  query.Open();
  return query.FieldByName("TN").AsInteger() + 1;
}

int BuildQuestionSet(Connection& connection, int testId, int accountId) {
  TRandom random = TRandom::FromClock();
  return BuildQuestionSet(connection, testId, accountId, random);
}

int BuildQuestionSet(Connection& connection, int testId, int accountId, TRandom& random) {
  // The lock, the check and the writes share one transaction; leaving by any path before
  // the commit rolls it back and releases the lock. A deadlock or lock wait time-out runs the
  // whole draw again from the lock on (a fresh draw: nothing of the refused one was stored).
  // The check and the reads are one statement, so a failure of either is the check's: -1.
  int result = 1;
  try {
    RunTransaction(connection, [&] {
      result = 1;
      LockStudent(connection, accountId);
      TDrawSource source = ReadDrawSource(connection, testId, accountId);
      if (source.StoredSlots != 0) {
        result = 0;  // nothing written: the commit only releases the lock
        return;
      }
      const TGroupOrders orders = ShuffledGroups(std::move(source.Pools), random);
      // WriteSets refuses before its first insert, so committing then stores nothing.
      if (!WriteSets(connection, accountId, orders, source.Shape)) result = -1;
    });
  } catch (const DbError&) {
    return -1;
  }
  return result;
}
