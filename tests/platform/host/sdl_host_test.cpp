// The SDL window in SDL's offscreen mode: the loop reports the size, paints, runs the timers and
// stops on Quit. Skipped where SDL offers no offscreen video driver.
#include "platform/host/sdl_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/host/desktop.h"
#include "platform/host/sdl_wait.h"
#include "platform/host/timer.h"

namespace {
struct Sink : THostEvents {
  std::vector<std::string> log;
  void HostPaint() override { log.push_back("paint"); }
  void HostResize(int w, int h) override { log.push_back("size " + std::to_string(w) + "x" + std::to_string(h)); }
  void HostMouseDown(TMouseButton, TShiftState, int, int) override {}
  void HostMouseMove(TShiftState, int, int) override {}
  void HostMouseUp(TMouseButton, TShiftState, int, int) override {}
  void HostClick() override {}
  void HostDblClick() override {}
  bool HostMouseWheel(bool, TShiftState, TPoint) override { return true; }
  void HostPreKeyDown(TKeyMsg&) override {}
  void HostPreKeyUp(TKeyMsg&) override {}
  void HostKeyDown(int&, TShiftState) override {}
  void HostKeyUp(int&, TShiftState) override {}
  void HostKeyPress(char&) override {}
  void HostTextInput(std::string_view) override {}
};
}  // namespace

TEST(SdlHost, LoopRunsTimersAndStopsOnQuit) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::unique_ptr<TSdlHost> host;
  try {
    host = std::make_unique<TSdlHost>("test", 320, 200, true);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }
  EXPECT_EQ(host->ClientWidth(), 320);
  EXPECT_EQ(host->ClientHeight(), 200);
  std::vector<std::uint8_t> frame(320 * 200 * 3, 128);
  host->Present(frame.data(), 320, 200, 320 * 3, TRect{});
  host->Present(frame.data(), 320, 200, 320 * 3, TRect{10, 10, 20, 20});
  Sink sink;
  TTimer stop;
  int ticks = 0;
  stop.SetInterval(10);
  stop.OnTimer = [&] {
    if (++ticks == 3) host->Quit();
  };
  stop.SetEnabled(true);
  host->Run(sink);
  EXPECT_EQ(ticks, 3);
  ASSERT_FALSE(sink.log.empty());
  EXPECT_EQ(sink.log.front(), "size 320x200");
}

// With no timer enabled the loop's wait lasts until the next event, however long that takes:
// an idle program must not wake up on its own.
TEST(SdlHost, WaitWithoutTimersLastsUntilTheNextEvent) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::unique_ptr<TSdlHost> host;
  try {
    host = std::make_unique<TSdlHost>("test", 320, 200, true);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }
  ASSERT_EQ(TTimer::MsUntilNext(), -1) << "a timer of another test is still enabled";
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  const Uint32 wake = SDL_RegisterEvents(1);
  std::thread late([wake] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SDL_Event event{};
    event.type = wake;
    SDL_PushEvent(&event);
  });
  SDL_Event event{};
  const bool got = WaitForSdlEvent(event);
  late.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(event.type, wake);
}

// SDL's offscreen driver is a desktop only when asked for by name; as a fallback for a missing
// display it is none.
TEST(Desktop, OffscreenCountsOnlyWhenAskedFor) {
  const char* saved = std::getenv("SDL_VIDEODRIVER");
  const std::string savedValue = saved ? saved : "";
  int width = 0, height = 0;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_TRUE(DesktopSize(width, height));
  EXPECT_GT(width, 0);
  // Asked for something else that is not there: SDL tries only that and finds no display.
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(DesktopSize(width, height));
  EXPECT_EQ(width, 0);
  if (saved) setenv("SDL_VIDEODRIVER", savedValue.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
}
