// The tool bar: button layout and the border lines of the chosen sides.
#include <gtest/gtest.h>

#include <memory>

#include "rgn/core/button.h"
#include "rgn/widgets/toolbar.h"

namespace {

TEST(ToolBar, ButtonsAreLaidEdgeToEdgeFromTheIndentAndCentredVertically) {
  TRgnToolBar bar(300, 40);
  bar.SetIndent(6);
  for (int i = 0; i < 3; ++i) bar.AddNewButton<TRgnButton>(10, 10, 3, 3);
  ASSERT_EQ(bar.ButtonCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TRgnObject* b = bar.ButtonAt(i);
    EXPECT_EQ(b->Left(), 6 + 32 * i);
    EXPECT_EQ(b->Top(), 4);
    EXPECT_EQ(b->Width(), 32);
    EXPECT_EQ(b->Height(), 32);
    EXPECT_FALSE(static_cast<TRgnButton*>(b)->TabStop());
  }
  EXPECT_EQ(bar.AddButton(bar.ButtonAt(0)), -1);  // already a child
  EXPECT_EQ(bar.ButtonAt(-1), nullptr);
  EXPECT_EQ(bar.ButtonAt(3), nullptr);

  TRgnObject* last = bar.ButtonAt(2);
  bar.SetButtonSize(24);
  EXPECT_EQ(last->Left(), 54);
  EXPECT_EQ(last->Top(), 8);
}

TEST(ToolBar, OnlyTheChosenSidesShowABorderLine) {
  struct Case {
    unsigned borders;
    bool left, top, right, bottom;
  };
  const Case cases[] = {
      {0, false, false, false, false}, {15, true, true, true, true},  {10, false, true, false, true},
      {1, true, false, false, false},  {2, false, true, false, false}, {4, false, false, true, false},
      {8, false, false, false, true},  {5, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.borders);
    TRgnToolBar bar(120, 40);
    bar.SetBorders(c.borders);
    bar.Draw();  // the default sides change nothing, and a bar off screen is not drawn yet
    const TBitmap& b = *bar.Buffer();
    // A side shows a line when its edge pixel, halfway along, is lighter than the fill.
    const auto lit = [&](int x, int y) { return RedOf(b.Pixel(x, y)) > 0x60; };
    EXPECT_EQ(lit(0, 20), c.left);
    EXPECT_EQ(lit(60, 0), c.top);
    EXPECT_EQ(lit(119, 20), c.right);
    EXPECT_EQ(lit(60, 39), c.bottom);
    EXPECT_EQ(b.Pixel(60, 20), 0xFF404040u);
  }
}

}  // namespace
