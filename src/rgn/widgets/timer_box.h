// TRgnTimerBox: a minutes:seconds count-down shown in a dark box, ticking on a platform timer
// (the screens use 1000 ms) and firing OnTimeOut once when the time is used up or when the box
// is stopped with Stop (SetEnabled(false) only pauses it).
//
// The time left is computed at each tick from a monotonic clock, not by taking one second off
// per tick: a tick that comes late (a busy GUI thread, a modal dialog, a slow query) must not
// give the student extra time. It is counted in whole seconds (rounded to nearest), so a
// one-minute count-down ticked on time runs 60 ticks and ends on the 60th, and no floating-point
// remainder can add a 61st.
#pragma once

#include <functional>

#include "platform/host/timer.h"
#include "rgn/core/object.h"

class TRgnTimerBox : public TRgnObject {
 public:
  // Milliseconds of a monotonic clock; only differences between two readings are used.
  using TClock = std::function<long long()>;

  // `clock` defaults to the timers' own clock (TTimer::NowMs: std::chrono::steady_clock, or the
  // manual clock of tests that drive the timers), so ticks and time left never disagree.
  TRgnTimerBox(int width, int height, TClock clock = {});
  ~TRgnTimerBox() override;  // stops the timer before freeing it

  TNotifyEvent OnTimeOut;  // the time is up, or the box was stopped with Stop

  int Minutes() const { return minutes_; }  // length of the count-down

  TTimer& Timer() { return timer_; }
  // Time left in days (1 second = 1/86400), always a whole number of seconds.
  double Remaining() const { return remainingSeconds_ / 86400.0; }
  long long RemainingSeconds() const { return remainingSeconds_; }
  // Minutes := m and the time left := m minutes, Draw; nothing when both are so already.
  void SetMinutes(int m);
  // The time left is `seconds` as of now (a deadline kept elsewhere): the count-down goes on
  // from this moment even when it is started later, so a wait before the start is counted.
  // An instruction rather than a value (the moment is part of it): it always takes effect.
  void SetRemaining(long long seconds);
  int Interval() const { return timer_.Interval(); }
  void SetInterval(int ms);         // if different: the timer's period
  bool Enabled() const { return timer_.Enabled(); }
  // If different: starts the count-down (from the time left now) or pauses it. No event.
  void SetEnabled(bool b);
  // Ends the time: the count-down stops and OnTimeOut fires, also when it was not running.
  void Stop();
  // The timer's tick: recomputes the time left; at zero stops the timer and fires OnTimeOut.
  void Tick();
  // "MM:SS" of the time left; minutes are not wrapped at 60 ("120:00").
  std::string Text() const;
  std::string ShownText() const override { return Text(); }

  void Draw() override;

 private:
  TClock clock_;
  TTimer timer_;
  int minutes_ = 0;
  long long remainingSeconds_ = 0;
  long long startMs_ = 0;          // clock reading when the count-down was (re)started
  long long secondsAtStart_ = 0;   // time left at that moment
  bool anchored_ = false;          // SetRemaining fixed the moment; starting keeps it
};
