/*
 * Keeps a process-wide list of live timers, added at construction and removed at destruction, and
 * fires them against one clock: the boot clock, or a manual clock that tests move forward. The
 * message loop waits MsUntilNext milliseconds, then calls RunDue. AdvanceManualClock steps the
 * manual clock from one due time to the next, so the timers fire in order.
 */
#include "platform/host/timer.h"

#include <algorithm>
#include <time.h>

#include <vector>

namespace {
std::vector<TTimer*>& Live() {
  static std::vector<TTimer*> timers;
  return timers;
}
bool gManual = false;
long long gManualNow = 0;

bool IsLive(TTimer* t) {
  auto& l = Live();
  return std::find(l.begin(), l.end(), t) != l.end();
}
}  // namespace

TTimer::TTimer() { Live().push_back(this); }

TTimer::~TTimer() {
  auto& l = Live();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void TTimer::SetInterval(int ms) {
  interval_ = std::max(1, ms);
  if (enabled_) due_ = NowMs() + interval_;
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled && !enabled_) due_ = NowMs() + interval_;
  enabled_ = enabled;
}

long long TTimer::NowMs() {
  if (gManual) return gManualNow;
  // CLOCK_BOOTTIME: monotonic like steady_clock, but it goes on while the machine is suspended,
  // so a count-down does not stand still (and give extra time) over a suspend.
  timespec ts{};
  ::clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void TTimer::UseManualClock(bool manual) {
  gManual = manual;
  gManualNow = 0;
  for (TTimer* t : Live())
    if (t->enabled_) t->due_ = NowMs() + t->interval_;
}

void TTimer::RunDue() {
  const long long now = NowMs();
  // The loop works on a copy because OnTimer may create or destroy timers. IsLive skips any timer
  // destroyed during this pass.
  std::vector<TTimer*> snapshot = Live();
  for (TTimer* t : snapshot) {
    if (!IsLive(t) || !t->enabled_ || t->due_ > now) continue;
    // The next period counts from now, not from the missed due time, so a late timer fires once
    // rather than catching up.
    t->due_ = now + t->interval_;
    if (t->OnTimer) t->OnTimer();
  }
}

int TTimer::MsUntilNext() {
  long long best = -1;
  const long long now = NowMs();
  for (TTimer* t : Live())
    if (t->enabled_) {
      long long d = std::max(0LL, t->due_ - now);
      if (best < 0 || d < best) best = d;
    }
  return int(best);
}

void TTimer::AdvanceManualClock(int ms) {
  const long long end = gManualNow + ms;
  while (true) {
    long long next = -1;
    for (TTimer* t : Live())
      if (t->enabled_ && (next < 0 || t->due_ < next)) next = t->due_;
    if (next < 0 || next > end) break;
    // The max keeps the clock from going backwards when a timer was already overdue.
    gManualNow = std::max(gManualNow, next);
    RunDue();
  }
  gManualNow = end;
}
