// The count-down box driven by a fake clock: on-time ticks, late ticks, stopping, and the
// platform timer firing it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/host/timer.h"
#include "rgn/widgets/timer_box.h"

namespace {

struct CountDown {
  long long now = 0;
  int timeOuts = 0;
  TRgnTimerBox box{80, 30, [this] { return now; }};

  explicit CountDown(int minutes) {
    box.OnTimeOut = [this](TRgnObject*) { ++timeOuts; };
    box.SetMinutes(minutes);
    box.SetEnabled(true);
  }
  void TickAt(long long ms) {
    now = ms;
    box.Tick();
  }
};

TEST(TimerBox, OneMinuteOnTimeRunsSixtyTicksAndTimesOutOnTheSixtieth) {
  CountDown c(1);
  EXPECT_EQ(c.box.Text(), "01:00");
  for (int tick = 1; tick <= 59; ++tick) {
    c.TickAt(tick * 1000LL);
    ASSERT_EQ(c.timeOuts, 0) << "tick " << tick;
  }
  EXPECT_EQ(c.box.Text(), "00:01");
  c.TickAt(60000);
  EXPECT_EQ(c.box.Text(), "00:00");
  EXPECT_EQ(c.timeOuts, 1);
  EXPECT_FALSE(c.box.Enabled());
  EXPECT_EQ(c.box.Remaining(), 0.0);
}

TEST(TimerBox, LateTicksCountTheRealTimeNotTheNumberOfTicks) {
  struct Step {
    long long at;
    const char* text;
    int timeOuts;
  };
  // A 2-minute count-down whose ticks are held up by a modal dialog and a slow query.
  const Step steps[] = {
      {1000, "01:59", 0},    {2000, "01:58", 0},
      {9400, "01:51", 0},    // 7.4 s late: 110.6 s left, rounded to whole seconds
      {10400, "01:50", 0},   {100499, "00:20", 0},  // 19.501 s left
      {119600, "00:00", 1},  // under half a second left: the time is up
  };
  CountDown c(2);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    c.TickAt(s.at);
    EXPECT_EQ(c.box.Text(), s.text);
    EXPECT_EQ(c.timeOuts, s.timeOuts);
  }
  c.TickAt(121000);  // a stray tick after the end fires nothing more
  EXPECT_EQ(c.timeOuts, 1);
}

TEST(TimerBox, JitteryTicksOverTwoHoursEndExactlyOnTheLastTick) {
  CountDown c(120);
  EXPECT_EQ(c.box.Text(), "120:00");
  const int ticks = 120 * 60;
  for (int tick = 1; tick < ticks; ++tick) {
    c.TickAt(tick * 1000LL + (tick % 3 - 1) * 7);  // a few milliseconds early or late
    ASSERT_EQ(c.box.RemainingSeconds(), ticks - tick) << "tick " << tick;
  }
  EXPECT_EQ(c.timeOuts, 0);
  c.TickAt(ticks * 1000LL + 3);
  EXPECT_EQ(c.timeOuts, 1);
}

// Stop ends the time (OnTimeOut, also when the box stood already); disabling only pauses it, and
// enabling it again goes on from the time that was left.
TEST(TimerBox, StopEndsTheTimeAndDisablingOnlyPauses) {
  CountDown c(5);
  c.TickAt(1000);
  c.box.SetEnabled(false);
  EXPECT_EQ(c.timeOuts, 0);
  EXPECT_FALSE(c.box.Enabled());
  EXPECT_EQ(c.box.Text(), "04:59");
  c.box.SetEnabled(false);
  EXPECT_EQ(c.timeOuts, 0);
  c.now = 5000;  // the paused seconds are not counted
  c.box.SetEnabled(true);
  c.TickAt(6000);
  EXPECT_EQ(c.box.Text(), "04:58");
  c.box.Stop();
  EXPECT_EQ(c.timeOuts, 1);
  EXPECT_FALSE(c.box.Enabled());
  EXPECT_EQ(c.box.Text(), "04:58");
  c.box.Stop();
  EXPECT_EQ(c.timeOuts, 2);
}

TEST(TimerBox, ThePlatformTimerDrivesItAndTheTimeOutHandlerMayFreeTheBox) {
  TTimer::UseManualClock(true);
  auto box = std::make_unique<TRgnTimerBox>(80, 30);  // on the timers' clock
  int timeOuts = 0;
  box->OnTimeOut = [&](TRgnObject*) {
    ++timeOuts;
    box.reset();  // a finished test closing its window
  };
  box->SetMinutes(1);
  box->SetInterval(1000);
  box->SetEnabled(true);
  TTimer::AdvanceManualClock(59000);
  EXPECT_EQ(box->Text(), "00:01");
  TTimer::AdvanceManualClock(5000);
  EXPECT_EQ(timeOuts, 1);
  EXPECT_EQ(box, nullptr);
  TTimer::UseManualClock(false);
}

TEST(TimerBox, TheDisplayIsWhiteTextOnTheDarkBox) {
  CountDown c(1);
  c.box.Draw();
  const TBitmap& b = *c.box.Buffer();
  EXPECT_EQ(b.Pixel(40, 3), 0xFF404040u);
  int white = 0;
  for (int x = 0; x < 80; ++x)
    for (int y = 0; y < 30; ++y) white += b.Pixel(x, y) == 0xFFFFFFFFu;
  EXPECT_GT(white, 10);
}

}  // namespace

namespace {

// A deadline kept elsewhere: the time left is fixed at one moment, and a box started later
// (after a message the student reads) counts from that moment, not from its start.
TEST(TimerBox, TimeLeftSetBeforeTheStartCountsTheWaitToo) {
  long long now = 5000;
  int timeOuts = 0;
  TRgnTimerBox box{80, 30, [&now] { return now; }};
  box.OnTimeOut = [&timeOuts](TRgnObject*) { ++timeOuts; };
  box.SetMinutes(30);
  box.SetRemaining(90);
  EXPECT_EQ(box.Text(), "01:30");
  now += 20000;  // the message read for twenty seconds
  box.SetEnabled(true);
  now += 1000;
  box.Tick();
  EXPECT_EQ(box.Text(), "01:09");
  now += 69000;
  box.Tick();
  EXPECT_EQ(timeOuts, 1);
}

}  // namespace
