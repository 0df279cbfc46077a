#include "testing/question_set.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "data/attempts_store.h"
#include "platform/db/db_error.h"

namespace {

// Each group's question ids in their drawn order, groups in ascending gr_num.
using TGroupOrders = std::vector<std::vector<int>>;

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
// wrapping when used up; try_num goes up after every Q slots. Nullopt when there is a slot to
// fill and no group to fill it from.
std::optional<std::vector<TDrawnSlot>> DrawSlots(const TGroupOrders& orders, int questions, int sets) {
  // A negative count is damaged data; it draws nothing rather than a run of nonsense slots.
  const long long count = questions > 0 && sets > 0 ? static_cast<long long>(questions) * sets : 0;
  std::vector<TDrawnSlot> slots;
  if (count == 0) return slots;
  if (orders.empty()) return std::nullopt;
  for (const auto& order : orders)
    if (order.empty()) return std::nullopt;  // never index into an empty group

  slots.reserve(static_cast<std::size_t>(count));
  std::vector<std::size_t> cursors(orders.size(), 0);
  std::size_t g = 0;
  int t = 1;
  for (long long n = 0; n < count; ++n) {
    slots.push_back({orders[g][cursors[g]], t});
    if ((n + 1) % questions == 0) ++t;
    if (++cursors[g] == orders[g].size()) cursors[g] = 0;
    if (++g == orders.size()) g = 0;
  }
  return slots;
}

}  // namespace

int NextTryNumber(Connection& connection, int testId, int accountId) {
  return TAttemptsStore(connection).NextTryNumber(testId, accountId);
}

int BuildQuestionSet(Connection& connection, int testId, int accountId) {
  TRandom random = TRandom::FromClock();
  return BuildQuestionSet(connection, testId, accountId, random);
}

int BuildQuestionSet(Connection& connection, int testId, int accountId, TRandom& random) {
  // A failure of the lock, the check or a write is the draw's: -1, nothing stored.
  try {
    const TDrawOutcome outcome = TAttemptsStore(connection).DrawQuestionSets(
        testId, accountId, [&](TDrawSource&& source) {
          return DrawSlots(ShuffledGroups(std::move(source.Pools), random), source.Questions,
                           source.Sets);
        });
    switch (outcome) {
      case TDrawOutcome::Drawn: return 1;
      case TDrawOutcome::AlreadyDrawn: return 0;
      case TDrawOutcome::Refused: return -1;
    }
  } catch (const DbError&) {
  }
  return -1;
}
