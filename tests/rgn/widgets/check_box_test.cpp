// The check box: which input toggles it, which fires OnChange, and how it looks checked.
#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "rgn/core/window.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/check_box.h"

namespace {

// The window sits at (10, 10) and the box at (20, 60) inside it, so the screen point (30, 72)
// falls inside the 200 x 24 box.
struct CheckBoxFixture : ::testing::Test {
  THeadlessHost host{300, 200};
  TRgnScreen screen{300, 200, &host};
  TRgnWindow* window = nullptr;
  TRgnCheckBox* box = nullptr;
  int changes = 0;

  void SetUp() override {
    window = static_cast<TRgnWindow*>(screen.AddWindow(std::make_unique<TRgnWindow>(300, 200, 10, 10)));
    box = &window->Add<TRgnCheckBox>(200, 24);
    box->SetPos(20, 60);
    box->SetColor(0xFFC0C0C0);
    box->SetCaption("Вариант ответа");
    box->OnChange = [this](TRgnObject*) { ++changes; };
    // Key presses reach only the focused box.
    box->SetFocus();
  }
};

// Every case starts unchecked and focused. Only a left click, Enter and space toggle, each firing
// OnChange exactly once.
TEST_F(CheckBoxFixture, EveryUserToggleFiresOnChangeAndOtherInputDoesNotToggle) {
  struct Case {
    const char* id;
    std::function<void(CheckBoxFixture&)> act;
    bool toggles;
  };
  const Case cases[] = {
      {"left click", [](CheckBoxFixture& f) { f.screen.HostMouseDown(TMouseButton::Left, ssLeft, 30, 72); }, true},
      {"right click", [](CheckBoxFixture& f) { f.screen.HostMouseDown(TMouseButton::Right, ssRight, 30, 72); }, false},
      {"middle click", [](CheckBoxFixture& f) { f.screen.HostMouseDown(TMouseButton::Middle, ssMiddle, 30, 72); }, false},
      {"Enter", [](CheckBoxFixture& f) { char c = '\r'; f.screen.HostKeyPress(c); }, true},
      {"space", [](CheckBoxFixture& f) { char c = ' '; f.screen.HostKeyPress(c); }, true},
      {"letter", [](CheckBoxFixture& f) { char c = 'x'; f.screen.HostKeyPress(c); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    box->SetChecked(false);
    box->SetFocus();
    // The reset comes after SetChecked(false), so an OnChange fired by that reset is not counted.
    changes = 0;
    c.act(*this);
    // A left mouse-up follows every case, so a left click must toggle once in total, not once on
    // down and again on up.
    screen.HostMouseUp(TMouseButton::Left, 0, 30, 72);
    EXPECT_EQ(box->Checked(), c.toggles);
    EXPECT_EQ(changes, c.toggles ? 1 : 0);
  }
}

// SetChecked from code fires OnChange as user input does. SetBoxSize raises the height to fit a
// larger box (30), but a smaller box (10) leaves the height at 30.
TEST_F(CheckBoxFixture, SetCheckedFiresOnChangeAndSetBoxSizeOnlyGrowsTheHeight) {
  box->SetChecked(true);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(changes, 1);
  box->SetBoxSize(30);
  EXPECT_EQ(box->Height(), 30);
  box->SetBoxSize(10);
  EXPECT_EQ(box->Height(), 30);
  EXPECT_EQ(box->BoxSize(), 10);
}

TEST_F(CheckBoxFixture, TheTickShowsOnlyWhenChecked) {
  // The tick's lowest point, (24, 36) of 48, lands at (Margin + 8, top + 12) in a 16-pixel box.
  const int x = box->Margin() + 8, y = (box->Height() - 16) / 2 + 12;
  box->SetChecked(false);
  const TArgb unchecked = box->Buffer()->Pixel(x, y);
  box->SetChecked(true);
  const TArgb checked = box->Buffer()->Pixel(x, y);
  EXPECT_GT(RedOf(unchecked), 0xC0);  // the light box face
  EXPECT_LT(RedOf(checked), 0x90);    // the dark tick over it
  // The image's corner is transparent; its tick point is the dark 0xFF404040.
  EXPECT_EQ(AlphaOf(box->CheckImage().Pixel(0, 0)), 0);
  EXPECT_EQ(box->CheckImage().Pixel(24, 36), 0xFF404040u);
}

// The handler deletes the box from inside its own OnChange. The click must finish without touching
// it, and the window is left with nothing focused.
TEST_F(CheckBoxFixture, OnChangeMayFreeTheBox) {
  box->OnChange = [this](TRgnObject* sender) { window->DeleteChild(sender); };
  screen.HostMouseDown(TMouseButton::Left, ssLeft, 30, 72);
  screen.HostMouseUp(TMouseButton::Left, 0, 30, 72);
  EXPECT_EQ(window->FindFocused(), nullptr);
}

}  // namespace
