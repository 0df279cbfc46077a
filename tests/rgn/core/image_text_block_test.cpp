// The picture widget's scale modes and border, the text block's fitting and layout (pictures in
// the text, word wrap, words longer than the block), and the button's order of modal result and
// click handler.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/image.h"
#include "rgn/core/screen.h"
#include "rgn/core/text_block.h"

namespace {

// Gives a solid picture of w by h in a single colour, so every one of its pixels counts as ink
// once drawn.
TBitmap Filled(int w, int h, TArgb color) {
  TBitmap b(w, h);
  b.Clear(color);
  return b;
}

// Bounding box of the opaque pixels of a picture (Right/Bottom exclusive); empty when none.
TRect Ink(const TBitmap& b) {
  // Starts inverted, with Left at the width and Right at 0, so the first opaque pixel sets all
  // four sides through min and max; with no opaque pixel Left stays above Right and the box stays
  // empty.
  TRect r{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (AlphaOf(b.Pixel(x, y)) > 128) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  // An empty box is returned as the default TRect, which is what the "unknown mode" case compares
  // against.
  return r.Empty() ? TRect{} : r;
}

// Concatenates the texts of the pieces in order and writes '#' for any piece that is not text, so
// one string shows both that no text was lost and where the picture sits.
std::string Joined(const TRgnTextBlock& block) {
  std::string s;
  for (const TTextBlockItem* piece : block.Pieces())
    if (auto* text = dynamic_cast<const TTextBlockTextItem*>(piece)) s += text->Text();
    else s += '#';
  return s;
}

}  // namespace

TEST(Image, ScaleModesPlaceThePicture) {
  struct {
    const char* id;
    int picW, picH;
    std::uint8_t mode;
    // Worked example for "fit large": 200 x 100 scaled by 0.5 gives 100 x 50, centred with top (60
    // - 50) / 2 = 5. For "fit small" the picture keeps its size: left (100 - 20) / 2 = 40, top (60
    // - 10) / 2 = 25. For the tall picture: 60 x 120 by 0.5 gives 30 x 60, left (100 - 30) / 2 =
    // 35.
    TRect expected;  // in a 100 x 60 box
  } cases[] = {
      {"stretch small", 20, 10, TRgnImage::ScaleStretch, {0, 0, 100, 60}},
      {"fit small: own size, centred", 20, 10, TRgnImage::ScaleFit, {40, 25, 60, 35}},
      {"fill small: own size, centred", 20, 10, TRgnImage::ScaleFill, {40, 25, 60, 35}},
      {"fit large: whole picture, centred", 200, 100, TRgnImage::ScaleFit, {0, 5, 100, 55}},
      {"fill large: box covered, edges cut", 200, 100, TRgnImage::ScaleFill, {0, 0, 100, 60}},
      {"fit: tall picture", 60, 120, TRgnImage::ScaleFit, {35, 0, 65, 60}},
      {"unknown mode draws nothing", 20, 10, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TRgnImage image(100, 60);
    const TBitmap picture = Filled(c.picW, c.picH, 0xFFFF0000);
    image.SetImage(&picture);
    image.SetScaleMode(c.mode);
    const TRect ink = Ink(*image.Buffer());
    // A tolerance of one pixel absorbs rounding at the edges of a scaled picture.
    EXPECT_NEAR(ink.Left, c.expected.Left, 1);
    EXPECT_NEAR(ink.Top, c.expected.Top, 1);
    EXPECT_NEAR(ink.Right, c.expected.Right, 1);
    EXPECT_NEAR(ink.Bottom, c.expected.Bottom, 1);
  }
}

TEST(Image, BorderWithoutPictureAndUnreadableFile) {
  TRgnImage image(50, 40);
  // A file that cannot be read makes SetImageFile return false and leaves the buffer without ink.
  EXPECT_FALSE(image.SetImageFile("/nonexistent/picture.png"));
  EXPECT_TRUE(Ink(*image.Buffer()).Empty());
  image.SetColor(0xFF0000FF);
  image.SetShowBorder(true);
  image.Draw();
  // With a border but no picture, the left and top edges are opaque while the middle stays fully
  // transparent.
  EXPECT_GT(AlphaOf(image.Buffer()->Pixel(0, 20)), 100);
  EXPECT_GT(AlphaOf(image.Buffer()->Pixel(25, 0)), 100);
  EXPECT_EQ(AlphaOf(image.Buffer()->Pixel(25, 20)), 0);
  // A 0 x 0 image given a picture must simply return; this line checks only that nothing crashes.
  TRgnImage tiny(0, 0);  // below 1 x 1: nothing to draw, no crash
  tiny.SetImage(image.Buffer());
}

TEST(TextBlock, FitText) {
  TFont font;
  font.Name = "Arial";
  font.Size = 10;
  // Widths are rounded to whole pixels, so a maxWidth built from w() is an exact fit for that
  // text.
  auto w = [&](std::string_view s) { return int(std::nearbyint(TextWidth(font, s))); };
  const std::string text = "aaa bbb ccc";
  const std::string word = "abcdefghijklmnop";
  struct {
    const char* id;
    const std::string& s;
    // Indexes are 1-based: start 1 is the first character, and an EndIndex of 11 is the last
    // character of "aaa bbb ccc".
    int start;
    bool wrap;
    int maxWidth;
    std::string piece;
    int endIndex;
    bool hasSpace;
  } cases[] = {
      {"all fits", text, 1, true, w(text), text, 11, true},
      {"tail fits from the middle", text, 5, true, w("bbb ccc"), "bbb ccc", 11, true},
      {"breaks after the last blank that fits", text, 1, true, w("aaa bbb") + 1, "aaa ", 4, true},
      {"no blank: no word fits, the cut marked", word, 1, true, w("abcde"), "", 5, false},
      {"without wrap: cut at the width", word, 1, false, w("abcde"), "abcde", 5, false},
      {"nothing fits: still one character", word, 3, true, 0, "", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The last argument bounds the scan at the end of the string.
    const TFitPiece p = FitText(font, c.s, c.start, c.wrap, c.maxWidth, int(c.s.size()));
    EXPECT_EQ(p.Text, c.piece);
    EXPECT_EQ(p.EndIndex, c.endIndex);
    EXPECT_EQ(p.HasSpace, c.hasSpace);
  }
}

TEST(TextBlock, LayoutTable) {
  const TBitmap picture = Filled(12, 30, 0xFFFF0000);
  struct {
    const char* id;
    int width;
    std::string text;
    // The 1-based position of the '?' that the picture replaces in the text.
    int picturePos;  // 0: none
    std::string joined;  // the pieces' texts, '#' for the picture
    // A range rather than a count, since where lines break depends on the measured font widths.
    int minLines, maxLines;
  } cases[] = {
      {"empty text: height 0", 200, "", 0, "", 0, 0},
      {"picture replaces its character, one line", 300, "ab?cd", 3, "ab#cd", 1, 1},
      {"picture at the end of the text", 300, "ab?", 3, "ab#", 1, 1},
      {"picture only", 300, "?", 1, "#", 1, 1},
      {"words wrap, nothing lost", 80, "one two three four five six seven", 0,
       "one two three four five six seven", 3, 8},
      {"long word broken at the block width", 60, std::string(40, 'W'), 0, std::string(40, 'W'), 3, 40},
      {"long word before a picture", 60, std::string(30, 'W') + "?x", 31, std::string(30, 'W') + "#x", 3, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TRgnTextBlock block(c.width, 10);
    TFont font = block.Font();
    font.Name = "Arial";
    font.Size = 10;
    block.SetFont(font);
    block.SetText(c.text);
    if (c.picturePos) block.AddPicture(c.picturePos, picture);
    const int height = block.Layout();
    EXPECT_EQ(Joined(block), c.joined);
    const int lines = int(block.Lines().size());
    EXPECT_GE(lines, c.minLines);
    EXPECT_LE(lines, c.maxLines);
    int sum = 0;
    for (const auto& line : block.Lines()) {
      sum += line.Height;
      int lineWidth = 0;
      for (int i = line.FirstPiece; i < line.FirstPiece + line.PieceCount; ++i)
        lineWidth += block.Pieces()[std::size_t(i)]->Width();
      // A line holding one piece is exempt, because a single piece may be wider than the block.
      if (line.PieceCount > 1) {
        EXPECT_LE(lineWidth, c.width);
      }
    }
    // Layout returns the total height, which must equal the sum of the line heights.
    EXPECT_EQ(height, sum);
  }
}

TEST(TextBlock, PicturesAreDrawnAndPiecesCentredInTheirLine) {
  TRgnTextBlock block(300, 10);
  block.SetFontSize(10);
  block.SetText("ab?cd");
  // The picture is 40 pixels tall, taller than the text, so it sets the height of the single line.
  block.AddPicture(3, Filled(12, 40, 0xFF00FF00));
  const int height = block.Layout();
  ASSERT_EQ(block.Lines().size(), 1u);
  EXPECT_EQ(height, 40);
  block.SetHeight(height);
  block.Draw();
  // x is the width of the "ab" piece, so x + 5 at y 20 lies inside the picture.
  const int x = block.Pieces()[0]->Width();
  EXPECT_EQ(block.Buffer()->Pixel(x + 5, 20), 0xFF00FF00u);
  // The text before it sits in the middle of the 40-pixel line, not at the top.
  const TBitmap& text = *block.Buffer();
  // Scans the columns left of the picture for the topmost opaque pixel. Starting at 40 means that
  // finding no text also passes the check below.
  int textTop = 40;
  for (int y = 0; y < 40; ++y)
    for (int px = 0; px < x; ++px)
      if (AlphaOf(text.Pixel(px, y)) > 128) textTop = std::min(textTop, y);
  EXPECT_GE(textTop, 8);
  EXPECT_EQ(block.PictureCount(), 1);
  // Position keeps the 1-based text position that was given to AddPicture.
  EXPECT_EQ(block.PictureAt(0).Position(), 3);
}

TEST(Button, ModalResultIsSetBeforeOnClick) {
  TRgnScreen screen(300, 200);
  auto owned = std::make_unique<TRgnWindow>(200, 100, 10, 10);
  TRgnWindow& window = *owned;
  screen.AddWindow(std::move(owned));
  auto& button = window.Add<TRgnButton>(60, 24, 4, 4);
  button.SetModalResult(mrCancel);
  TModalResult seen = mrNone;
  // The handler reads the window's modal result at click time, so seen shows whether
  // SetModalResult was applied before OnClick ran.
  button.OnClick = [&](TRgnObject*) { seen = window.ModalResult(); };
  button.Click();
  EXPECT_EQ(seen, mrCancel);
}
