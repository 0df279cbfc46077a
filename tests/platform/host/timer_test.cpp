/*
 * Checks timers on a manual clock, so that firings can be counted exactly: each enabled timer
 * fires once per whole interval the clock advances, a disabled timer stops firing and drops out of
 * MsUntilNext, and one handler may destroy another timer during dispatch. It also checks that the
 * headless host keeps the last presented frame, the cursor and the clipboard.
 */
#include "platform/host/timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/host/headless_host.h"

TEST(Timers, FireEveryIntervalOnTheManualClock) {
  TTimer::UseManualClock(true);
  TTimer fast, slow;
  int f = 0, s = 0;
  fast.OnTimer = [&] { ++f; };
  slow.OnTimer = [&] { ++s; };
  fast.SetInterval(20);
  slow.SetInterval(300);
  fast.SetEnabled(true);
  slow.SetEnabled(true);
  TTimer::AdvanceManualClock(19);
  EXPECT_EQ(f, 0);
  TTimer::AdvanceManualClock(1);
  EXPECT_EQ(f, 1);
  // The clock goes from 20 to 620 ms. The 20 ms timer has now fired 620 / 20 = 31 times, and the
  // 300 ms timer has fired at 300 and 600, which is twice.
  TTimer::AdvanceManualClock(600);
  EXPECT_EQ(f, 31);
  EXPECT_EQ(s, 2);
  slow.SetEnabled(false);
  TTimer::AdvanceManualClock(600);
  EXPECT_EQ(s, 2);
  // The clock now stands at 1220, a multiple of 20, so the one timer left is a full interval away
  // from its next firing.
  EXPECT_EQ(TTimer::MsUntilNext(), 20);
  fast.SetEnabled(false);
  EXPECT_EQ(TTimer::MsUntilNext(), -1);
  TTimer::UseManualClock(false);
}

TEST(Timers, HandlerMayDeleteATimer) {
  TTimer::UseManualClock(true);
  auto victim = std::make_unique<TTimer>();
  TTimer killer;
  int victimRuns = 0;
  victim->OnTimer = [&] { ++victimRuns; };
  victim->SetInterval(10);
  victim->SetEnabled(true);
  killer.SetInterval(10);
  killer.OnTimer = [&] { victim.reset(); };
  killer.SetEnabled(true);
  TTimer::AdvanceManualClock(50);
  // Both timers fire every 10 ms, and the test does not fix which handler runs first at the shared
  // tick, so at most one run of the victim is allowed; after the reset, no later tick may reach
  // it.
  EXPECT_LE(victimRuns, 1);
  TTimer::UseManualClock(false);
}

TEST(HeadlessHost, KeepsFrameCursorAndClipboard) {
  THeadlessHost h(4, 2);
  std::vector<std::uint8_t> px(4 * 3 * 2, 7);
  // The frame is 4 pixels wide at 3 bytes each, hence the stride of 12. Every byte is 7, so the
  // pixel at (3, 1) reads back as 0x070707.
  h.Present(px.data(), 4, 2, 12, TRect{});
  EXPECT_EQ(h.PresentCount(), 1);
  EXPECT_EQ(h.Frame().PixelColor(3, 1), TWinColor(0x070707));
  h.SetCursorPos({5, 6});
  EXPECT_EQ(h.CursorPos(), (TPoint{5, 6}));
  h.SetClipboardText("abc");
  EXPECT_EQ(h.ClipboardText(), "abc");
  h.SetCursor(TCursorKind::IBeam);
  EXPECT_EQ(h.Cursor(), TCursorKind::IBeam);
}
