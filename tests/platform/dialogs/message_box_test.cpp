// The message box: its layout (sizes, wrapping, button order), its keyboard, its icons, the real
// dialog window answered through its own event loop in SDL's offscreen mode while a timer runs,
// and the fallback when no window can be opened.
#include "platform/dialogs/message_box.h"

#include <gtest/gtest.h>

#include <optional>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/platform_dialogs.h"
#include "platform/graphics/wrapped_text.h"
#include "platform/host/host.h"
#include "platform/host/sdl_focus.h"
#include "platform/host/sdl_host.h"
#include "platform/host/timer.h"
#include "platform/text/encoding.h"

namespace {

// Builds text of exactly chars characters by repeating a word with single spaces, counted with
// CharCount and cut with FirstChars. For example, Words(8) is "слово сл".
std::string Words(std::size_t chars) {
  std::string s;
  while (CharCount(s) < chars) s += s.empty() ? "слово" : " слово";
  return std::string(FirstChars(s, chars));
}

}  // namespace

TEST(MessageBoxLayout, SizesTable) {
  struct {
    const char* id;
    int icon;
    std::string text;
    int lines;
    int minWidth, maxWidth;  // client width
  } cases[] = {
      {"one word: the minimum box", miError, "Готово", 1, 200, 200},
      {"120 characters: three lines", miWarning, Words(120), 3, 300, 480},
      {"line breaks are kept", miQuestion, "a\rb\r\nc", 3, 200, 200},
      {"empty text", miError, "", 1, 200, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const TMessageBoxLayout layout = MessageBoxLayout(c.icon, c.text, OkButtons());
    EXPECT_EQ(layout.Lines, c.lines);
    EXPECT_GE(layout.ClientWidth, c.minWidth);
    EXPECT_LE(layout.ClientWidth, c.maxWidth);
    // With one line and CharW 11, the height is 11 + 32 + 48 = 91. That is below the 110 floor, so
    // a one-line box is 110 high.
    EXPECT_EQ(layout.ClientHeight, std::max(110, c.lines * layout.CharW + 32 + 48));
  }
  const TMessageBoxLayout one = MessageBoxLayout(miError, "Готово", OkButtons());
  EXPECT_EQ(one.ClientWidth, 200);
  EXPECT_EQ(one.ClientHeight, 110);
  EXPECT_EQ(one.CharW, 11);  // "W" in Arial 9 at 96 dpi
}

TEST(MessageBoxLayout, LongTextStaysAboveTheButtons) {
  const TMessageBoxLayout layout = MessageBoxLayout(miError, Words(1000), OkButtons());
  ASSERT_GT(layout.Lines, 10);
  // Every drawn line ends above the button row.
  TFont arial9;
  arial9.Name = "Arial";
  arial9.Size = 9;
  // Text starts 16 pixels down and each line takes one WrappedLineStep. Even with more than ten
  // lines, the last one must end at or above the first button's top.
  EXPECT_LE(16 + layout.Lines * WrappedLineStep(arial9, 0), layout.Buttons[0].Top);
}

TEST(MessageBoxLayout, ButtonsRightAlignedInOrder) {
  const TMessageBoxLayout layout = MessageBoxLayout(miQuestion, "Удалить запись?", YesNoCancelButtons());
  ASSERT_EQ(layout.Buttons.size(), 3u);
  const auto& b = layout.Buttons;
  // The row ends 16 pixels from the right edge and its top is 16 + 24 above the bottom: 24-high
  // buttons with a 16-pixel margin.
  EXPECT_EQ(b[2].Right, layout.ClientWidth - 16);
  EXPECT_EQ(b[0].Top, layout.ClientHeight - 16 - 24);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b[i].Height(), 24);
    EXPECT_GE(b[i].Width(), 64);
    if (i > 0) {
      EXPECT_EQ(b[i].Left, b[i - 1].Right + 8);  // "Да", "Нет", "Отмена" from left to right
    }
  }
  // Hit testing gives the button's index, not its modal result, so a point 5 pixels inside the
  // second button gives 1.
  EXPECT_EQ(MessageBoxButtonAt(layout, b[1].Left + 5, b[1].Top + 5), 1);
  EXPECT_EQ(YesNoCancelButtons()[1].Caption, "Нет");
  EXPECT_EQ(YesNoCancelButtons()[1].Result, mrNo);
  // A long caption widens its button: caption width + 16.
  const TMessageBoxLayout wide = MessageBoxLayout(miNone, "x", {{"Сохранить как новый файл", TModalResult(9)}});
  EXPECT_GT(wide.Buttons[0].Width(), 64);
  // miNone drops the icon column, so text starts at the 16-pixel margin.
  EXPECT_EQ(wide.TextOrigin.X, 16);  // no icon column
}

TEST(MessageBoxKeys, Table) {
  struct {
    const char* id;
    const TDialogButtons& buttons;
    std::vector<int> keys;  // key-downs; Space is also released
    std::optional<TModalResult> result;  // none: still open
  } cases[] = {
      {"Enter presses the first button", YesNoCancelButtons(), {vk::Return}, mrYes},
      {"Escape with a Cancel button", YesNoCancelButtons(), {vk::Escape}, mrCancel},
      {"Escape without one: 0", YesNoButtons(), {vk::Escape}, mrNone},
      {"Escape on OK alone: 0", OkButtons(), {vk::Escape}, mrNone},
      {"Tab then Enter: the second", YesNoCancelButtons(), {vk::Tab, vk::Return}, mrNo},
      {"Right wraps round", YesNoButtons(), {vk::Right, vk::Right, vk::Return}, mrYes},
      {"Left from the first: the last", YesNoCancelButtons(), {vk::Left, vk::Return}, mrCancel},
      {"Space presses the focused one", OkCancelButtons(), {vk::Tab, vk::Space}, mrCancel},
      {"other keys do nothing", OkButtons(), {'A', vk::Up}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TMessageBoxState state;
    std::optional<TModalResult> result;
    // Keys go in order and the first answer ends the case; a case whose keys all pass without an
    // answer expects the box still open.
    for (int key : c.keys) {
      auto r = MessageBoxKeyDown(state, key, false, c.buttons);
      // Space answers only on release. While it is held, the focused button must be the pressed
      // one.
      if (key == vk::Space) {
        EXPECT_EQ(state.Pressed, state.Focused);
        r = MessageBoxKeyUp(state, key, c.buttons);
      }
      if (r) {
        result = *r;
        break;
      }
    }
    EXPECT_EQ(result, c.result);
  }
}

TEST(MessageBoxDrawing, IconsAndButtons) {
  struct {
    const char* id;
    int icon;
    TArgb centre;  // pixel in the icon's middle row, left of its centre
  } cases[] = {
      {"error: white bar on red", miError, 0xFFFFFFFF},
      {"warning: yellow", miWarning, 0xFFFFCC1A},
      {"question: blue", miQuestion, 0xFF2467C8},
      {"no icon: the face colour", miNone, 0xFFF0F0F0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const TMessageBoxLayout layout = MessageBoxLayout(c.icon, "Текст", OkButtons());
    TBitmap frame;
    DrawMessageBox(frame, layout, c.icon, "Текст", OkButtons(), TMessageBoxState{});
    ASSERT_EQ(frame.Width(), layout.ClientWidth);
    // Both samples are measured from the icon's corner at (16, 16): p lies 9 right and 24 down, q
    // 11 right and 16 down. For the error icon, q falls on the white bar and p on the red below
    // it.
    const TArgb p = frame.Pixel(16 + 9, 16 + 24);
    const TArgb q = frame.Pixel(16 + 11, 16 + 16);
    if (c.icon == miError) {
      EXPECT_EQ(q, c.centre);
      EXPECT_EQ(p, 0xFFD9262Bu);  // red below the bar
    } else if (c.icon == miWarning) {
      EXPECT_EQ(p, c.centre);
    } else {
      // For the question icon and for no icon, a match at either sample is enough.
      EXPECT_EQ(q == c.centre || p == c.centre, true);
    }
  }
}

namespace {
struct OffscreenDialog : ::testing::Test {
  // The offscreen driver lets a real SDL window open without a display. TearDown clears the
  // variable so later tests get the default driver.
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
  void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};
}  // namespace

TEST_F(OffscreenDialog, KeysAnswerTheRealWindowWhileTimersRun) {
  struct {
    const char* id;
    const TDialogButtons& buttons;
    std::vector<int> keys;
    TModalResult result;
  } cases[] = {
      {"Enter", YesNoCancelButtons(), {vk::Return}, mrYes},
      {"Tab, Enter: Нет", YesNoCancelButtons(), {vk::Tab, vk::Return}, mrNo},
      {"Escape: Отмена", YesNoCancelButtons(), {vk::Escape}, mrCancel},
      {"Escape without Cancel", OkButtons(), {vk::Escape}, mrNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TTimer timer;
    int ticks = 0;
    timer.SetInterval(5);
    // The keys come from a timer: it proves the timers tick inside the dialog's loop.
    timer.OnTimer = [&] {
      if (++ticks == 3)
        for (int key : c.keys) PostMessageBoxKey(key);
    };
    timer.SetEnabled(true);
    // A window that cannot open reports the fallback text on stderr; that case is skipped, not
    // failed.
    testing::internal::CaptureStderr();
    const TModalResult result = ShowMessageBox(miQuestion, "Вопрос", "Удалить запись?", c.buttons);
    const std::string err = testing::internal::GetCapturedStderr();
    if (err.find("Ошибка при выводе") != std::string::npos) GTEST_SKIP() << err;
    EXPECT_EQ(result, c.result);
    // At least three ticks shows the answer came from the timer's keys.
    EXPECT_GE(ticks, 3);
  }
}

// Another program's window closed over the main window while a message box holds the main
// window's events: the main window shows its last frame again at once, not after the box.
TEST_F(OffscreenDialog, MainWindowExposedUnderTheBoxShowsItsFrameAgain) {
  std::unique_ptr<TSdlHost> host;
  try {
    host = std::make_unique<TSdlHost>("main", 64, 48, false);
  } catch (const std::exception& e) {
    // Without an SDL window the host cannot be built, and the test is skipped.
    GTEST_SKIP() << e.what();
  }
  // A mid-grey 64 × 48 frame with 3 bytes per pixel and a stride of 64 * 3.
  const std::vector<std::uint8_t> frame(64 * 48 * 3, 0x80);
  host->Present(frame.data(), 64, 48, 64 * 3, TRect{});
  host->ShowNow();
  // Pumping moves the window's pending events into the queue so that the flush can drop them.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_WINDOWEVENT);  // the window's own "shown": only the expose below counts
  // shownWhileUp stays -1 unless the sixth tick runs.
  int shown = 0, shownWhileUp = -1, ticks = 0;
  host->OnFramePresented = [&] { ++shown; };
  TTimer timer;
  timer.SetInterval(5);
  timer.OnTimer = [&] {
    // Tick 2 pushes an expose for the main window, as if another window had uncovered it. Tick 6
    // reads the present count and answers with Enter, giving the expose four ticks to be handled
    // while the box holds the loop.
    if (++ticks == 2) {
      SDL_Event exposed{};
      exposed.type = SDL_WINDOWEVENT;
      exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
      exposed.window.windowID = MainSdlWindowId();
      SDL_PushEvent(&exposed);
    } else if (ticks == 6) {
      shownWhileUp = shown;
      PostMessageBoxKey(vk::Return);
    }
  };
  timer.SetEnabled(true);
  testing::internal::CaptureStderr();
  ShowMessageBox(miError, "Ошибка", "Импорт не выполнен.", OkButtons());
  const std::string err = testing::internal::GetCapturedStderr();
  if (err.find("Ошибка при выводе") != std::string::npos) GTEST_SKIP() << err;
  // Exactly one present: the expose redrew the last frame during the box, and the flushed "shown"
  // event added none.
  EXPECT_EQ(shownWhileUp, 1);
}

TEST(MessageBoxFallback, NoDisplayPrintsAndReturnsZero) {
  // An unknown driver makes the window fail to open; the box then prints to stderr and answers
  // mrNone.
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  const TModalResult result = TPlatformDialogs().Message(TDialogKind::Error, "Ошибка", "Нет связи", OkButtons());
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(result, mrNone);
  EXPECT_NE(err.find("Нет связи"), std::string::npos);
  // The printed text has \n where MessageBoxFailureText puts \r.
  EXPECT_NE(err.find("Ошибка при выводе сообщения: \n"), std::string::npos);
  EXPECT_NE(err.find("\nСообщите об ошибке разработчику."), std::string::npos);
  EXPECT_EQ(MessageBoxFailureText("X"),
            "Ошибка при выводе сообщения: \rX\rСообщите об ошибке разработчику.");
}

TEST(PlatformDialogs, ScriptChosenByTheEnvironmentStaysInCharge) {
  const std::string script = testing::TempDir() + "message_box_script.txt";
  {
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("Нет\n", f);  // scripts are UTF-8
    std::fclose(f);
  }
  setenv("VESK_DIALOG_SCRIPT", script.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);  // a window, were one opened, would answer 0
  // The platform dialogs read VESK_DIALOG_SCRIPT. The line "Нет" matches the second caption of
  // YesNoCancelButtons, giving mrNo where a window would give mrNone.
  SetDialogs(std::make_unique<TPlatformDialogs>());
  const TModalResult result = Dialogs().Message(TDialogKind::Question, "Сохранение", "Сохранить?", YesNoCancelButtons());
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("VESK_DIALOG_SCRIPT");
  EXPECT_EQ(result, mrNo);
}
