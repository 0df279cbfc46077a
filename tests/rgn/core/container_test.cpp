// Containers, windows, panels, the information window, labels and buttons, and
// the canvas text helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/functions.h"
#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/core/text_layout.h"

namespace {
// A child whose Draw runs the base Draw and then clears its buffer to its colour. Every pixel it
// covers therefore reads exactly that colour. It is returned owned, so tests can move it into
// AddChild.
std::unique_ptr<TRgnObject> Solid(int w, int h, TArgb color) {
  struct Box : TRgnObject {
    Box(int w, int h) : TRgnObject(w, h) {}
    void Draw() override {
      TRgnObject::Draw();
      Buffer()->Clear(Color());
    }
  };
  auto b = std::make_unique<Box>(w, h);
  b->SetColor(color);
  return b;
}
}  // namespace

// inside spans x 45..54, so only 45..49 show, and x 44 stays 0 because the container itself draws
// nothing there. left spans x -6..3, so green covers x 0..3 and x 4 is 0.
TEST(Container, ChildrenAreClippedToTheContainer) {
  TRgnContainer c(50, 40);
  auto insideOwn = Solid(10, 10, 0xFFFF0000);
  TRgnObject* inside = insideOwn.get();
  inside->SetPos(45, 5);  // half outside on the right
  auto leftOwn = Solid(10, 10, 0xFF00FF00);
  TRgnObject* left = leftOwn.get();
  left->SetPos(-6, 20);  // only its right part shows
  // AddChild returns the new child's index. Adding an object that is already a child returns -1
  // and adds nothing.
  EXPECT_EQ(c.AddChild(std::move(insideOwn)), 0);
  EXPECT_EQ(c.AddChild(std::move(leftOwn)), 1);
  EXPECT_EQ(c.AddChild(left), -1);  // already a child
  c.Draw();
  const TBitmap& b = *c.Buffer();
  EXPECT_EQ(b.Pixel(49, 8), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(44, 8), 0u);
  EXPECT_EQ(b.Pixel(0, 22), 0xFF00FF00u);
  EXPECT_EQ(b.Pixel(3, 22), 0xFF00FF00u);
  EXPECT_EQ(b.Pixel(4, 22), 0u);
  left->SetVisible(false);
  c.Draw();
  EXPECT_EQ(c.Buffer()->Pixel(0, 22), 0u);  // invisible: not drawn
  // 55 is inside's right edge (45 + 10), and 30 is left's bottom (20 + 10). left is invisible here
  // and still counts toward the size.
  EXPECT_EQ(c.ContentSize(), (TPoint{55, 30}));
  // Every child moves by (1, 2): inside goes from (45, 5) to (46, 7).
  c.OffsetChildren(1, 2);
  EXPECT_EQ(inside->Left(), 46);
  EXPECT_EQ(inside->Top(), 7);
  c.DeleteChild(inside);
  EXPECT_EQ(c.Items().size(), 1u);
  // stranger is not a child, so DeleteChild leaves the count at 1.
  TRgnObject stranger(5, 5);
  c.DeleteChild(&stranger);  // not a child: nothing
  EXPECT_EQ(c.Items().size(), 1u);
}

// Half-alpha red over opaque blue: the result stays fully opaque, with red and blue near 128 and
// 127. Outside the small child, (15, 15) stays pure blue.
TEST(Container, LaterChildrenCoverEarlierOnesAndAlphaIsRespected) {
  TRgnContainer c(20, 20);
  c.AddChild(Solid(20, 20, 0xFF0000FF));
  c.AddChild(Solid(10, 10, 0x80FF0000));
  c.Draw();
  TArgb p = c.Buffer()->Pixel(5, 5);
  EXPECT_EQ(AlphaOf(p), 255);
  EXPECT_NEAR(RedOf(p), 128, 2);
  EXPECT_NEAR(BlueOf(p), 127, 2);
  EXPECT_EQ(c.Buffer()->Pixel(15, 15), 0xFF0000FFu);
}

// FindByName reaches a grandchild and ignores case for both Cyrillic and Latin names. Contains is
// false for the object itself.
TEST(Container, FindByNameIsCaseInsensitiveForCyrillicAndNested) {
  TRgnContainer root(100, 100);
  auto panelOwn = std::make_unique<TRgnPanel>(50, 50);
  auto* panel = panelOwn.get();
  panel->Name = "Panel";
  root.AddChild(std::move(panelOwn));
  auto groupOwn = std::make_unique<TRgnLabel>(10, 10);
  auto* group = groupOwn.get();
  group->Name = "Группа";
  panel->AddChild(std::move(groupOwn));
  EXPECT_EQ(root.FindByName("гРУППА"), group);
  EXPECT_EQ(root.FindByName("PANEL"), panel);
  EXPECT_EQ(root.FindByName("none"), nullptr);
  EXPECT_TRUE(root.Contains(group));
  EXPECT_FALSE(panel->Contains(panel));
}

// Adding a child owned by another container moves it: a is left empty, and the child gets b as
// parent and index 0.
TEST(Container, RemovingMovesBetweenParents) {
  TRgnContainer a(50, 50), b(50, 50);
  auto childOwn = Solid(5, 5, 0xFFFFFFFF);
  TRgnObject* child = childOwn.get();
  a.AddChild(std::move(childOwn));
  EXPECT_EQ(b.AddChild(child), 0);  // moved over from a
  EXPECT_TRUE(a.Items().empty());
  EXPECT_EQ(child->Parent(), &b);
  EXPECT_EQ(child->ZIndex(), 0);
  b.RemoveAndFree(child);
  EXPECT_TRUE(b.Items().empty());
}

// (401 - 100) / 2 = 150.5 gives 150, and (301 - 50) / 2 = 125.5 gives 125: the half pixel is
// dropped.
TEST(Container, CenterOnScreenAndFindFocused) {
  TRgnScreen screen(401, 301);
  auto wOwn = std::make_unique<TRgnWindow>(100, 50, 10, 10);
  auto* w = wOwn.get();
  screen.AddWindow(std::move(wOwn));
  w->CenterOnScreen();
  EXPECT_EQ(w->Left(), 150);
  EXPECT_EQ(w->Top(), 125);
  auto panelOwn = std::make_unique<TRgnPanel>(80, 30);
  auto* panel = panelOwn.get();
  w->AddChild(std::move(panelOwn));
  auto buttonOwn = std::make_unique<TRgnButton>(24, 24, 4, 4);
  auto* button = buttonOwn.get();
  panel->AddChild(std::move(buttonOwn));
  EXPECT_EQ(w->FindFocused(), nullptr);
  button->SetFocus();
  EXPECT_EQ(w->FindFocused(), button);
  EXPECT_EQ(screen.FocusedObject(), button);
  // Freeing the focused object clears the window's reference.
  panel->DeleteChild(button);
  EXPECT_EQ(w->Focused(), nullptr);
}

// The close button is 19 wide, 8 from the top and from the right edge: 200 - 19 - 8 = 173.
// StylePlain removes it, StyleNormal brings it back, and SetShowClose(false) removes it again.
// Each removal leaves the window with no children.
TEST(Window, StylesAndCloseButton) {
  TRgnWindow w(200, 120, 10, 10);
  ASSERT_NE(w.CloseButton(), nullptr);
  EXPECT_EQ(w.CloseButton()->Width(), 19);
  EXPECT_EQ(w.CloseButton()->Top(), 8);
  EXPECT_EQ(w.CloseButton()->Left(), 200 - 19 - 8);
  EXPECT_FALSE(w.CloseButton()->TabStop());
  EXPECT_EQ(w.CloseButton()->Color(), 0xFFAF3F3Fu);
  EXPECT_EQ(w.Font().Size, 14);
  w.SetStyle(TRgnWindow::StylePlain);
  EXPECT_EQ(w.CloseButton(), nullptr);
  EXPECT_TRUE(w.Items().empty());
  EXPECT_FALSE(w.Movable());
  w.SetStyle(TRgnWindow::StyleNormal);
  EXPECT_NE(w.CloseButton(), nullptr);
  w.SetShowClose(false);
  EXPECT_EQ(w.CloseButton(), nullptr);
  EXPECT_TRUE(w.Items().empty());
}

// Setting the caption redraws the window. The corner pixel is transparent and outside the region,
// the body pixel is the body colour, and some light caption ink falls in the box x 8..79, y 8..39.
TEST(Window, DrawsBodyCaptionAndRoundCorners) {
  TRgnWindow w(200, 120, 10, 10);
  w.SetCaption("Caption");
  const TBitmap& b = *w.Buffer();
  EXPECT_EQ(AlphaOf(b.Pixel(0, 0)), 0);         // rounded corner
  EXPECT_EQ(b.Pixel(100, 100), 0xFF404040u);    // body
  int white = 0;                                 // caption ink in the caption box
  for (int y = 8; y < 40; ++y)
    for (int x = 8; x < 80; ++x)
      if (RedOf(b.Pixel(x, y)) > 200) ++white;
  EXPECT_GT(white, 20);
  EXPECT_FALSE(w.Region().Contains(0, 0));
  EXPECT_TRUE(w.Region().Contains(100, 60));
}

// The info window's label starts 8 pixels in and is 284 wide, 300 less 8 on each side. The dark
// pixels on row 30 are the label's text after SetText.
TEST(Window, PanelAndInfoWindow) {
  TRgnPanel p(60, 40);
  EXPECT_EQ(p.Color(), BlendColors(0xFF404040, 0xFF000080, 80));
  p.Draw();
  EXPECT_EQ(p.Buffer()->Pixel(30, 20), p.Color());
  p.SetBorderColor(0xFFFFFFFF);
  EXPECT_GT(RedOf(p.Buffer()->Pixel(30, 0)), 150);
  TRgnInfoWnd info(300, 60);
  EXPECT_EQ(info.Style(), TRgnWindow::StylePlain);
  EXPECT_EQ(info.CloseButton(), nullptr);
  EXPECT_EQ(info.Color(), 0xFFE0E0E0u);
  ASSERT_NE(info.TextLabel(), nullptr);
  EXPECT_EQ(info.TextLabel()->Left(), 8);
  EXPECT_EQ(info.TextLabel()->Width(), 284);
  info.SetText("Loading...");
  EXPECT_EQ(info.TextLabel()->Text(), "Loading...");
  int dark = 0;
  for (int x = 0; x < 300; ++x)
    if (RedOf(info.Buffer()->Pixel(x, 30)) < 100 && AlphaOf(info.Buffer()->Pixel(x, 30)) == 255) ++dark;
  EXPECT_GT(dark, 3);
}

// A panel's look is its rounded-rectangle fill of (0, 0) - (W - 1, H - 1) with the border over
// it, whichever way it is painted: drawn again at the same size, smaller and larger over what it
// showed before, square or rounded, opaque or not, with and without a border.
TEST(Window, PanelLooksLikeItsFillAtEverySize) {
  // Each look is painted at every size in turn on one panel. The repeated 60x40 checks a redraw at
  // an unchanged size, and 2x2 and 1x5 check sizes too small for the border or corners.
  const struct {
    int CornerW;
    TArgb Color, Border;
  } looks[] = {
      {0, 0xFFFFFFFF, 0},           // a list's rows panel
      {0, 0xFFE0E0E0, 0},           // a list's header
      {0, 0x80FF0000, 0},           // translucent
      {0, 0xFF204080, 0xFFFFFFFF},  // with a border
      {4, 0xFF204080, 0},           // rounded
  };
  const TPoint sizes[] = {{60, 40}, {60, 40}, {30, 50}, {90, 20}, {2, 2}, {1, 5}};
  for (const auto& look : looks) {
    TRgnPanel panel(10, 10);
    panel.SetCorners(std::uint16_t(look.CornerW), std::uint16_t(look.CornerW));
    panel.SetBorderColor(look.Border);
    panel.SetColor(look.Color);
    for (const TPoint size : sizes) {
      SCOPED_TRACE(testing::Message() << std::hex << look.Color << std::dec << " " << size.X << "x" << size.Y);
      panel.SetWidth(size.X);
      panel.SetHeight(size.Y);
      if (TBitmap* old = panel.Buffer()) old->Clear(0xFF00FF00);  // what an earlier drawing left
      panel.Draw();
      TBitmap fill(size.X, size.Y);
      {
        TCanvas g(fill);
        // The reference is drawn on a fresh bitmap with the same corner, border and fill. The
        // panel's drawing must match it pixel for pixel even over the green left in its old
        // buffer.
        g.FillRoundRect(0, 0, size.X - 1, size.Y - 1, look.CornerW, look.CornerW, 1.2f, look.Border, look.Color);
      }
      const TBitmap& drawn = *panel.Buffer();
      ASSERT_EQ(drawn.Width(), size.X);
      ASSERT_EQ(drawn.Height(), size.Y);
      int differing = 0;
      for (int y = 0; y < size.Y; ++y)
        for (int x = 0; x < size.X; ++x) differing += drawn.Row(y)[x] != fill.Row(y)[x];
      EXPECT_EQ(differing, 0);
    }
  }
}

// Left-aligned ink starts within 3 pixels of the left edge. Centred ink starts at (200 - w) / 2 -
// 2, within 1.5, where w is the text's measured width.
TEST(Label, CentredTextSitsTwoPixelsLeftOfCentre) {
  TRgnLabel l(200, 30);
  l.SetFontSize(12);
  l.SetText("Centre");
  auto inkLeft = [](const TBitmap& b) {
    for (int x = 0; x < b.Width(); ++x)
      for (int y = 0; y < b.Height(); ++y)
        if (AlphaOf(b.Pixel(x, y)) > 64) return x;
    return -1;
  };
  const int nearLeft = inkLeft(*l.Buffer());
  EXPECT_GE(nearLeft, 0);
  EXPECT_LE(nearLeft, 3);
  l.SetAlignment(saCenter);
  const int centred = inkLeft(*l.Buffer());
  const float w = TextWidth(l.Font(), "Centre");
  EXPECT_NEAR(centred, (200 - w) / 2 - 2, 1.5);
  // With auto height, the label's height is the measured wrapped height at its width of 200,
  // rounded. The callback's extra is added on the next SetText.
  l.SetAutoHeight(true);
  EXPECT_EQ(l.Height(), int(std::nearbyint(MeasureTextHeight(l.Font(), "Centre", 200))));
  // The extra height is asked for when a new text is measured.
  l.OnMeasureExtra = [](TRgnObject*, int& extra) { extra = 10; };
  l.SetText("Centre again");
  EXPECT_EQ(l.Height(), int(std::nearbyint(MeasureTextHeight(l.Font(), "Centre again", 200))) + 10);
}

// The mouse press at (30, 60) lands on the button, pushing it down and focusing it. Release after
// HostClick counts one click and sets the window's ModalResult to mrNo. Space down and up is a
// second click, and an Enter key press a third.
TEST(Button, ClickKeysAndModalResult) {
  TRgnScreen screen(300, 200);
  auto wOwn = std::make_unique<TRgnWindow>(200, 100, 10, 10);
  auto* w = wOwn.get();
  screen.AddWindow(std::move(wOwn));
  auto bOwn = std::make_unique<TRgnButton>(60, 24, 4, 4);
  auto* b = bOwn.get();
  b->SetPos(20, 50);
  b->SetModalResult(mrNo);
  int clicks = 0;
  b->OnClick = [&](TRgnObject*) { ++clicks; };
  w->AddChild(std::move(bOwn));
  screen.HostMouseDown(TMouseButton::Left, ssLeft, 30, 60);
  EXPECT_TRUE(b->Down());
  EXPECT_TRUE(b->IsFocused());
  screen.HostClick();
  screen.HostMouseUp(TMouseButton::Left, 0, 30, 60);
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(w->ModalResult(), mrNo);
  int space = vk::Space;
  screen.HostKeyDown(space, 0);
  EXPECT_TRUE(b->Down());
  screen.HostKeyUp(space, 0);
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(clicks, 2);
  char enter = '\r';
  screen.HostKeyPress(enter);
  EXPECT_EQ(clicks, 3);
  // Pressed look: the face shrinks by one pixel on each side.
  b->SetDown(true);
  // Pressed, the top row at x 30 becomes transparent; released, it has ink again.
  EXPECT_EQ(AlphaOf(b->Buffer()->Pixel(30, 0)), 0);
  b->SetDown(false);
  EXPECT_GT(AlphaOf(b->Buffer()->Pixel(30, 0)), 0);
}

// WrapLines, WrappedMaxWidth and DrawWrapped all get the same wrap argument 11. So the widest of
// WrapLines' lines, rounded, should equal WrappedMaxWidth, and each DrawWrapped call should report
// that line count.
TEST(TextLayout, WrappedWidthAndDrawing) {
  TBitmap b(300, 200);
  TCanvas c(b);
  c.Font.Size = 12;
  const std::string text = "alpha beta gamma delta";
  const auto lines = WrapLines(text, 11);
  float widest = 0;
  for (auto& l : lines) widest = std::max(widest, TextWidth(c.Font, l));
  EXPECT_EQ(WrappedMaxWidth(c, text, 11), int(std::nearbyint(widest)));
  EXPECT_EQ(DrawWrapped(c, 10, 10, 0, 0, 11, text), int(lines.size()));
  EXPECT_EQ(DrawWrapped(c, 290, 100, 1, 5, 11, text), int(lines.size()));
  int ink = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) ink += AlphaOf(b.Pixel(x, y)) > 100;
  EXPECT_GT(ink, 100);
  // Right-aligned lines end at x.
  int rightmost = 0;
  // Only the lower right quarter is scanned, where the second, right-aligned drawing at (290, 100)
  // lands. Its ink should end near 289, just left of x.
  for (int y = 100; y < 200; ++y)
    for (int x = 150; x < 300; ++x)
      if (AlphaOf(b.Pixel(x, y)) > 100) rightmost = std::max(rightmost, x);
  EXPECT_NEAR(rightmost, 289, 2);
}
