/*
 * A countdown box that shows the remaining time as MM:SS and fires OnTimeOut when it reaches zero.
 * The time left is not counted down tick by tick. Each start records startMs_ and secondsAtStart_
 * from the injectable millisecond clock, and every tick recomputes from the elapsed clock time, so
 * late ticks do not add drift. SetRemaining anchors a start point that the next SetEnabled(true)
 * keeps instead of restarting from now.
 */
#include "rgn/widgets/timer_box.h"

#include <cmath>
#include <cstdio>


TRgnTimerBox::TRgnTimerBox(int width, int height, TClock clock)
    : TRgnObject(width, height), clock_(clock ? std::move(clock) : TClock(&TTimer::NowMs)) {
  font_.Size = 14;
  font_.Color = TWinColor(0xFFFFFF);
  color_ = 0xFF404040;
  timer_.OnTimer = [this] { Tick(); };
}

TRgnTimerBox::~TRgnTimerBox() {
  timer_.SetEnabled(false);
  // Stopping the timer and dropping the handler keeps a pending tick from calling into a destroyed
  // box.
  timer_.OnTimer = nullptr;
}

void TRgnTimerBox::SetMinutes(int m) {
  const long long seconds = m > 0 ? 60LL * m : 0;
  if (m == minutes_ && seconds == remainingSeconds_ && !anchored_) return;
  minutes_ = m;
  remainingSeconds_ = seconds;
  startMs_ = clock_();
  secondsAtStart_ = remainingSeconds_;
  anchored_ = false;
  Draw();  // the time shown is the new length
}

void TRgnTimerBox::SetRemaining(long long seconds) {
  remainingSeconds_ = seconds > 0 ? seconds : 0;
  startMs_ = clock_();
  secondsAtStart_ = remainingSeconds_;
  anchored_ = true;
  Draw();
}

void TRgnTimerBox::SetInterval(int ms) {
  if (ms == timer_.Interval()) return;
  timer_.SetInterval(ms);
}

void TRgnTimerBox::SetEnabled(bool b) {
  if (b == timer_.Enabled()) return;
  // An anchored start from SetRemaining is kept; otherwise enabling restarts the countdown from
  // the current clock reading.
  if (b && !anchored_) {
    startMs_ = clock_();
    secondsAtStart_ = remainingSeconds_;
  }
  anchored_ = false;
  timer_.SetEnabled(b);
}

void TRgnTimerBox::Stop() {
  anchored_ = false;
  timer_.SetEnabled(false);
  // Stop fires OnTimeOut even when time remains.
  if (OnTimeOut) OnTimeOut(this);
}

void TRgnTimerBox::Tick() {
  if (!timer_.Enabled()) return;  // a tick that was queued before the box stopped
  const long long elapsedMs = clock_() - startMs_;
  const long long leftMs = secondsAtStart_ * 1000 - elapsedMs;
  // In the default rounding mode 1499 ms left shows 1 s and 1500 ms shows 2 s. At 500 ms, halves
  // round to even, so the result is 0 and the time is up.
  remainingSeconds_ = leftMs <= 0 ? 0 : std::llround(std::nearbyint(double(leftMs) / 1000.0));
  const bool timeUp = remainingSeconds_ <= 0;
  if (timeUp) timer_.SetEnabled(false);
  Draw();
  // Last: the handler may free this box (a finished test closing its window).
  if (timeUp && OnTimeOut) OnTimeOut(this);
}

std::string TRgnTimerBox::Text() const {
  char text[32];
  // For example, 125 seconds shows as 02:05.
  std::snprintf(text, sizeof text, "%02lld:%02lld", remainingSeconds_ / 60, remainingSeconds_ % 60);
  return text;
}

void TRgnTimerBox::Draw() {
  if (!BeginDraw()) return;
  TCanvas g(*buffer_);
  g.Font = font_;
  const int w = Width(), h = Height();
  g.FillRoundRect(0, 0, w - 1, h - 1, 0, 0, 1.4f, BlendColors(color_, 0xFF000000, 40), color_);
  g.DrawTextInRect(
      Text(), TRect{0, 0, w - 1, h - 1},
      TTextStyle{.Color = ColorRefToARGB(font_.Color, 255), .Alignment = saCenter, .LineAlignment = saCenter});
}
