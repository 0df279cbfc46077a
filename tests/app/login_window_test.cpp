// The login window's own picture: rounded 10 x 10 corners, and the caption starting 10 pixels
// from the left edge, where the corners put it.
#include "app/login_window.h"

#include <gtest/gtest.h>

namespace {

// A pixel of the white caption text (the window itself is dark grey).
bool CaptionInk(TArgb pixel) { return RedOf(pixel) > 0xC0 && GreenOf(pixel) > 0xC0 && BlueOf(pixel) > 0xC0; }

}  // namespace

TEST(LoginWindow, CaptionStartsAtTheCorner) {
  TWndLogin window;
  window.BuildChildren();
  window.Draw();
  const TBitmap& picture = *window.Buffer();
  // The caption's line: below the corner, above the status label (top 28).
  int firstInkColumn = -1;
  for (int x = 0; x < 40 && firstInkColumn < 0; ++x)
    for (int y = 10; y < 28; ++y)
      if (CaptionInk(picture.Pixel(x, y))) {
        firstInkColumn = x;
        break;
      }
  EXPECT_GE(firstInkColumn, 10);
  EXPECT_LE(firstInkColumn, 12);  // the first letter's stem, not 16 and more
  // The corner is cut: its outermost pixel is left transparent, the edge's middle is not.
  EXPECT_EQ(AlphaOf(picture.Pixel(0, 0)), 0);
  EXPECT_NE(AlphaOf(picture.Pixel(0, 100)), 0);
}
