// Periodic timers on the GUI thread (the platform's TTimer). The host's message loop fires the
// due timers; tests drive a manual clock instead of the real one.
#pragma once

#include <functional>

class TTimer {
 public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  std::function<void()> OnTimer;
  int Interval() const { return interval_; }
  void SetInterval(int ms);          // restarts the period when enabled
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);     // enabling starts a new period

  // Milliseconds of the clock the timers use.
  static long long NowMs();
  // Switch to a manual clock starting at 0 (tests), or back to the monotonic clock (the boot
  // clock, which counts a suspend).
  static void UseManualClock(bool manual);
  // Advance the manual clock by `ms`, firing every timer that falls due on the way, in order.
  static void AdvanceManualClock(int ms);
  // Fire every enabled timer whose period has elapsed (the message loop calls this).
  static void RunDue();
  // Milliseconds until the next timer falls due; -1 when none is enabled.
  static int MsUntilNext();

 private:
  int interval_ = 1000;
  bool enabled_ = false;
  long long due_ = 0;
};
