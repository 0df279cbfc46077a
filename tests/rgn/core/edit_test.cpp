// The text editor: caret movement and selection by keys, editing at line ends, Escape, the
// password look, paste (foreign characters, huge clipboards), mouse placement, the wheel and
// the blinking caret.
#include "rgn/core/edit.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/host/headless_host.h"
#include "platform/host/timer.h"
#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "rgn/core/window.h"
#include "rgn/core/screen.h"

namespace {

struct EditFixture : ::testing::Test {
  THeadlessHost host{400, 300};
  TRgnScreen screen{400, 300, &host};
  TRgnWindow* window = nullptr;
  TRgnEdit* edit = nullptr;

  void SetUp() override {
    TTimer::UseManualClock(true);
    auto owned = std::make_unique<TRgnWindow>(360, 260, 10, 10);
    window = owned.get();
    window->SetPos(20, 20);
    screen.AddWindow(std::move(owned));
    edit = &window->Add<TRgnEdit>(300, 28);
    edit->SetPos(20, 40);
    screen.RefreshObject(window);
  }
  void TearDown() override { TTimer::UseManualClock(false); }

  void Focus() { edit->SetFocus(); }
  // A key as the host delivers it: key-down, the character (if any), key-up.
  void Key(int key, TShiftState shift = 0, char ch = 0) {
    TKeyMsg msg{key, false};
    screen.HostPreKeyDown(msg);
    screen.HostKeyDown(key, shift);
    if (ch) screen.HostKeyPress(ch);
    screen.HostKeyUp(key, shift);
  }
  // Typed text as SDL hands it over (UTF-8).
  void Type(const std::string& text) { screen.HostTextInput(text); }
  void ShiftDown() {
    int key = vk::Shift;
    screen.HostKeyDown(key, ssShift);
  }
  void ShiftUp() {
    int key = vk::Shift;
    screen.HostKeyUp(key, 0);
  }
  TEditPos Caret() const { return {edit->Caret().Col(), edit->Caret().Line()}; }
};

TEST_F(EditFixture, KeysMoveTheCaret) {
  struct {
    const char* id;
    bool multiline;
    TEditPos start;
    int key;
    TEditPos expected;
  } cases[] = {
      {"left at start does nothing", true, {0, 1}, vk::Left, {0, 1}},
      {"left at line start goes to previous end", true, {0, 2}, vk::Left, {3, 1}},
      {"right at line end goes to next start", true, {3, 1}, vk::Right, {0, 2}},
      {"right at text end does nothing", true, {2, 3}, vk::Right, {2, 3}},
      {"up clamps the column", true, {5, 2}, vk::Up, {3, 1}},
      {"down clamps the column", true, {5, 2}, vk::Down, {2, 3}},
      {"down on the last line does nothing", true, {1, 3}, vk::Down, {1, 3}},
      {"down in a single-line edit does nothing", false, {1, 1}, vk::Down, {1, 1}},
      {"home", true, {4, 2}, vk::Home, {0, 2}},
      {"end", true, {1, 2}, vk::End, {5, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    edit->SetMultiline(c.multiline);
    // Characters of two and three bytes: columns count characters.
    edit->SetText(c.multiline ? "aбc\r\nд×fgh\r\n≤j" : "ab×≤ef");
    Focus();
    edit->SetCaret(c.start.Col, c.start.Line);
    Key(c.key);
    EXPECT_EQ(Caret(), c.expected);
  }
}

TEST_F(EditFixture, ShiftSelectsAndTypingReplaces) {
  edit->SetText("abcdef");
  Focus();
  ShiftDown();
  for (int i = 0; i < 3; ++i) Key(vk::Right, ssShift);
  ShiftUp();
  EXPECT_EQ(edit->SelectionStart(), (TEditPos{0, 1}));
  EXPECT_EQ(edit->SelectionEnd(), (TEditPos{3, 1}));
  Type("X");
  EXPECT_EQ(edit->Text(), "Xdef");
  EXPECT_EQ(Caret(), (TEditPos{1, 1}));
  EXPECT_EQ(edit->SelectionStart(), edit->SelectionEnd());
  // Backwards across a line break, then Delete removes the selection with the break.
  edit->SetMultiline(true);
  edit->SetText("ab\r\ncd");
  Focus();
  edit->SetCaret(1, 2);
  ShiftDown();
  Key(vk::Left, ssShift);
  Key(vk::Left, ssShift);
  ShiftUp();
  Key(vk::Delete);
  EXPECT_EQ(edit->Text(), "abd");
  EXPECT_EQ(Caret(), (TEditPos{2, 1}));
}

// Text beyond the code page, in characters of two, three and four bytes: the caret, the
// selection, Delete, Backspace, typing and paste each take whole characters.
TEST_F(EditFixture, MultiByteTextIsEditedByCharacter) {
  const std::string text = "23 × 4 ≤ π²😀";
  struct {
    const char* id;
    std::function<void(EditFixture&)> act;
    std::string text;
    TEditPos caret;
    std::string clipboard;  // after the act ("old" when nothing was copied)
  } cases[] = {
      {"Backspace at the end takes the emoji", [](EditFixture& f) { f.Key(vk::End); f.Key(vk::Back, 0, '\b'); },
       "23 × 4 ≤ π²", {11, 1}, "old"},
      {"Delete after three characters takes ×",
       [](EditFixture& f) { for (int i = 0; i < 3; ++i) f.Key(vk::Right); f.Key(vk::Delete); },
       "23  4 ≤ π²😀", {3, 1}, "old"},
      {"Shift+Right selects two characters, Ctrl+X cuts them",
       [](EditFixture& f) {
         for (int i = 0; i < 7; ++i) f.Key(vk::Right);
         f.ShiftDown();
         f.Key(vk::Right, ssShift);
         f.Key(vk::Right, ssShift);
         f.ShiftUp();
         f.Key('X', ssCtrl, char('X' - 'A' + 1));
       },
       "23 × 4 π²😀", {7, 1}, "≤ "},
      {"typed Greek and a paste go in at the caret",
       [](EditFixture& f) {
         f.Key(vk::End);
         f.Key(vk::Left);
         f.Type("α√");
         f.host.SetClipboardText("½×");
         f.Key('V', ssCtrl);
       },
       "23 × 4 ≤ π²α√½×😀", {15, 1}, "½×"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    edit->SetText(text);
    Focus();
    Key(vk::Home);
    host.SetClipboardText("old");
    c.act(*this);
    EXPECT_EQ(edit->Text(), c.text);
    EXPECT_EQ(Caret(), c.caret);
    EXPECT_EQ(host.ClipboardText(), c.clipboard);
  }
  // A click just inside the end of "23 × 4" puts the caret after its sixth character.
  edit->SetText(text);
  Focus();
  const int x = edit->AbsLeft() + edit->LeftMargin() + int(TextWidth(edit->Font(), "23 × 4", edit->TextHint())) - 1;
  screen.HostMouseDown(TMouseButton::Left, ssLeft, x, edit->AbsTop() + 10);
  screen.HostMouseUp(TMouseButton::Left, 0, x, edit->AbsTop() + 10);
  EXPECT_EQ(Caret(), (TEditPos{6, 1}));
}

TEST_F(EditFixture, EditingAtLineEnds) {
  edit->SetMultiline(true);
  edit->SetText("one\r\ntwo");
  Focus();
  edit->SetCaret(0, 2);
  Key(vk::Back, 0, '\b');  // joins onto line 1, caret at the join
  EXPECT_EQ(edit->TextLines(), (std::vector<std::string>{"onetwo"}));
  EXPECT_EQ(Caret(), (TEditPos{3, 1}));
  Key(vk::Return, 0, '\r');  // splits again
  EXPECT_EQ(edit->TextLines(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Caret(), (TEditPos{0, 2}));
  Key(vk::Up);
  Key(vk::End);
  Key(vk::Delete);  // at the end of line 1: joins the next line
  EXPECT_EQ(edit->Text(), "onetwo");
  // A single-line edit ignores Enter; an empty edit gets its first line on typing.
  edit->SetMultiline(false);
  edit->SetText("");
  Focus();
  Key(vk::Return, 0, '\r');
  Type("Ёж");
  EXPECT_EQ(edit->TextLines(), (std::vector<std::string>{"Ёж"}));
  EXPECT_EQ(Caret(), (TEditPos{2, 1}));
}

TEST_F(EditFixture, EscapeRestoresTheTextOfFocusTime) {
  edit->SetText("Иванов");
  Focus();
  Key(vk::End);
  Type("ский");
  Key(vk::Back, 0, '\b');
  EXPECT_EQ(edit->Text(), "Ивановски");
  Key(vk::Escape, 0, '\x1B');
  EXPECT_EQ(edit->Text(), "Иванов");
  EXPECT_EQ(Caret(), (TEditPos{0, 1}));
}

TEST_F(EditFixture, PasswordIsShownAndMeasuredAsBullets) {
  edit->SetPasswordChar(U'•');
  edit->SetText("WЖ×😀ii");  // one bullet a character, whatever its size in bytes
  Focus();
  // Clicking just right of the second bullet puts the caret after it, whatever the letters are.
  const float bullet = TextWidth(edit->Font(), "•", edit->TextHint());
  const int x = edit->AbsLeft() + edit->LeftMargin() + int(2 * bullet) + 1;
  screen.HostMouseDown(TMouseButton::Left, ssLeft, x, edit->AbsTop() + 10);
  screen.HostMouseUp(TMouseButton::Left, 0, x, edit->AbsTop() + 10);
  EXPECT_EQ(Caret().Col, 3);
  // A multi-line edit has no password character.
  edit->SetMultiline(true);
  edit->SetPasswordChar(U'•');
  EXPECT_EQ(edit->PasswordChar(), '\0');
}

TEST_F(EditFixture, PasteTakesTheFirstLineAndStaysBounded) {
  edit->SetText("ab");
  Focus();
  Key(vk::End);
  host.SetClipboardText("x×y\r\nsecond line");  // every character kept
  Key('V', ssCtrl);
  EXPECT_EQ(edit->Text(), "abx×y");
  EXPECT_EQ(Caret(), (TEditPos{5, 1}));
  std::string huge;
  for (int i = 0; i < (1 << 20); ++i) huge += "жz";  // three megabytes on one line
  host.SetClipboardText(huge);
  Key('V', ssCtrl);
  EXPECT_EQ(CharCount(edit->Text()), 5 + TRgnEdit::kMaxPaste);  // characters, none cut in two
  EXPECT_TRUE(IsValidUtf8(edit->Text()));
  host.SetClipboardText("");
  Key('V', ssCtrl);  // nothing to paste: nothing changes
  EXPECT_EQ(CharCount(edit->Text()), 5 + TRgnEdit::kMaxPaste);
}

// Ctrl+A selects the whole text; Ctrl+C copies the selection and Ctrl+X cuts it, lines joined by
// CR LF; a password edit gives nothing away; without Ctrl the letters are typed.
TEST_F(EditFixture, SelectAllCopyAndCut) {
  struct {
    const char* Id;
    bool Multiline;
    char32_t PasswordChar;
    std::vector<int> Keys;  // each with Ctrl, after the text is set and the caret is at its start
    std::string Clipboard;  // afterwards (it starts as "old")
    std::string Text;       // afterwards
  } cases[] = {
      {"select all and copy", false, 0, {'A', 'C'}, "Пётр Иванов", "Пётр Иванов"},
      {"select all and cut", false, 0, {'A', 'X'}, "Пётр Иванов", ""},
      {"copy with no selection", false, 0, {'C'}, "old", "Пётр Иванов"},
      {"cut with no selection", false, 0, {'X'}, "old", "Пётр Иванов"},
      {"several lines", true, 0, {'A', 'X'}, "Пётр\r\nИванов", ""},
      {"password: select all, but no copy", false, U'•', {'A', 'C'}, "old", "Пётр Иванов"},
      {"password: no cut", false, U'•', {'A', 'X'}, "old", "Пётр Иванов"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    edit->SetMultiline(c.Multiline);
    edit->SetPasswordChar(c.PasswordChar);
    edit->SetText(c.Multiline ? "Пётр\r\nИванов" : "Пётр Иванов");
    Focus();
    Key(vk::Home);
    host.SetClipboardText("old");
    for (const int key : c.Keys) Key(key, ssCtrl, char(key - 'A' + 1));
    EXPECT_EQ(host.ClipboardText(), c.Clipboard);
    EXPECT_EQ(edit->Text(), c.Text);
  }
  // The selection of Ctrl+A is what typing replaces; plain A, C and X are typed.
  edit->SetPasswordChar(0);
  edit->SetMultiline(false);
  edit->SetText("abc");
  Focus();
  Key('A', ssCtrl, 1);
  EXPECT_EQ(Caret(), (TEditPos{3, 1}));
  Type("x");
  EXPECT_EQ(edit->Text(), "x");
  Key('C', 0, 'c');
  EXPECT_EQ(edit->Text(), "xc");
}

TEST_F(EditFixture, WheelStopsAtTheLastFullPage) {
  edit->SetMultiline(true);
  edit->SetHeight(100);
  std::string text;
  for (int i = 1; i <= 20; ++i) text += (i > 1 ? "\r\n" : "") + std::to_string(i);
  edit->SetText(text);
  Focus();
  const int lastTop = 20 - int(edit->VisibleLines());
  ASSERT_GT(lastTop, 0);
  for (int i = 0; i < 40; ++i) screen.HostMouseWheel(true, 0, {30, 70});
  EXPECT_EQ(edit->TopLine(), lastTop);
  for (int i = 0; i < 40; ++i) screen.HostMouseWheel(false, 0, {30, 70});
  EXPECT_EQ(edit->TopLine(), 0);
}

TEST_F(EditFixture, CaretBlinksOnlyWhileFocused) {
  edit->SetText("abc");
  Focus();
  ASSERT_TRUE(edit->Caret().Active());
  EXPECT_TRUE(edit->Caret().Shown());
  TTimer::AdvanceManualClock(300);
  EXPECT_FALSE(edit->Caret().Shown());
  TTimer::AdvanceManualClock(300);
  EXPECT_TRUE(edit->Caret().Shown());
  // The edit moved into another window behind its back: it no longer has the focus of the window
  // it is in, and the next tick stops the caret.
  auto other = std::make_unique<TRgnWindow>(200, 100, 10, 10);
  TRgnWindow& otherWindow = *other;
  screen.AddWindow(std::move(other));
  otherWindow.AddChild(edit);
  ASSERT_FALSE(edit->IsFocused());
  TTimer::AdvanceManualClock(300);
  EXPECT_FALSE(edit->Caret().Active());
}

TEST_F(EditFixture, PlaceholderOnlyWhenEmptyAndUnfocused) {
  // Dark placeholder text lies in the left part of an empty, unfocused edit.
  const auto darkPixels = [&] {
    int dark = 0;
    const TBitmap& b = *edit->Buffer();
    for (int y = 6; y < b.Height() - 6; ++y)
      for (int x = 6; x < 60; ++x)
        if (AlphaOf(b.Pixel(x, y)) == 255 && RedOf(b.Pixel(x, y)) < 200) ++dark;
    return dark;
  };
  edit->SetText("");
  edit->Draw();
  EXPECT_GT(darkPixels(), 10);
  Focus();
  TTimer::AdvanceManualClock(300);  // the caret in its hidden phase
  ASSERT_FALSE(edit->Caret().Shown());
  edit->Draw();
  EXPECT_EQ(darkPixels(), 0);
}

}  // namespace
