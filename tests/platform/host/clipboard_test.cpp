// The host's clipboard in SDL's offscreen mode: CP1251 text goes out as UTF-8 and comes back
// the same, a clipboard of megabytes included. Skipped where SDL offers no offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/host/sdl_host.h"

TEST(SdlHostClipboard, CyrillicAndMegabytesRoundTrip) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::unique_ptr<TSdlHost> host;
  try {
    host = std::make_unique<TSdlHost>("clipboard", 100, 100, true);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }
  struct {
    const char* id;
    std::string text;
  } cases[] = {
      {"Cyrillic and the euro sign", "Ёлкина Пётр €5"},
      {"four megabytes of two-byte UTF-8", [] {
         std::string text;
         for (int i = 0; i < (2 << 20); ++i) text += "Ж";
         return text;
       }()},
      {"symbols and an emoji", "23 × 4 ≤ √2, π² 😀"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    host->SetClipboardText(c.text);
    EXPECT_EQ(host->ClipboardText(), c.text);
  }
}
