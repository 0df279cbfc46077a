// Scroll bars (thumb length and place, track clicks, dragging), the scroll box's bars and wheel.
#include <gtest/gtest.h>

#include "rgn/core/edit.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/scroll_bar.h"
#include "rgn/widgets/check_box.h"
#include "rgn/widgets/scroll_box.h"

namespace {

// Tests a scroll bar's thumb size and place, how its position is clamped, clicks on its track and
// dragging of its thumb, then a scroll box's bars, content offset and wheel handling. Table cases
// build a bar through MakeBar, which sets orientation, Max and PageSize in that order. Interactive
// cases put the widget in a window on an 800 x 600 screen through TScreenWith, so mouse events
// reach it by screen position. Handlers on OnChange count or record each notification, so a case
// checks both the stored Position and whether an event fired. Block makes plain objects of a
// chosen size, giving a scroll box content larger or smaller than its viewport.
struct TBarCase {
  const char* Id;
  bool Vertical;
  int Width, Height;
  double Max, PageSize;
  // Expected thumb length along the bar's long side; 0 means the bar shows no thumb.
  int ThumbLength;
};

// Replaces whatever holder owned and returns a reference that stays valid only while holder keeps
// the bar.
TRgnScrollBar& MakeBar(std::unique_ptr<TRgnScrollBar>& holder, const TBarCase& c) {
  holder = std::make_unique<TRgnScrollBar>(c.Width, c.Height);
  holder->SetVertical(c.Vertical);
  holder->SetMax(c.Max);
  holder->SetPageSize(c.PageSize);
  return *holder;
}

// A screen with one window holding `obj` at (x, y) inside the window.
struct TScreenWith {
  TRgnScreen Screen{800, 600};
  TRgnWindow* Window;
  // The screen owns the window and the window owns obj, so callers keep raw references taken
  // before the move.
  explicit TScreenWith(std::unique_ptr<TRgnObject> obj, int x = 20, int y = 40) {
    // AddWindow returns a base pointer to the window it now owns; the cast is to the type just
    // created.
    Window = static_cast<TRgnWindow*>(Screen.AddWindow(std::make_unique<TRgnWindow>(600, 500, 10, 10)));
    obj->SetPos(x, y);
    Window->AddChild(std::move(obj));
  }
};

}  // namespace

TEST(ScrollBar, ThumbLengthIsThePageShareOfTheTrackButNeverBelowTheThickness) {
  // Worked lengths: 200 * 20 / 100 = 40 and 300 * 30 / 100 = 90. For the tiny page, 200 * 1 /
  // 100000 is below 1, so the thumb takes the bar's thickness of 10. 200 * 2 / 3 = 66.67 keeps 66.
  // A page at or above Max gives the whole length, and Max at or below 0 gives no thumb.
  const TBarCase cases[] = {
      {"vertical 200x10, 20 of 100", true, 10, 200, 100, 20, 40},
      {"horizontal 300x8, 30 of 100", false, 300, 8, 100, 30, 90},
      {"tiny page: square thumb", true, 10, 200, 100000, 1, 10},
      {"page equals max: whole bar", true, 10, 200, 50, 50, 200},
      {"page above max: whole bar", false, 150, 10, 10, 40, 150},
      {"truncated, not rounded", true, 10, 100, 3, 2, 66},
      {"max 0: no thumb", true, 10, 200, 0, 20, 0},
      {"negative max: no thumb", false, 200, 10, -5, 20, 0},
  };
  for (const TBarCase& c : cases) {
    SCOPED_TRACE(c.Id);
    std::unique_ptr<TRgnScrollBar> holder;
    TRgnScrollBar& bar = MakeBar(holder, c);
    EXPECT_EQ(bar.ThumbLength(), c.ThumbLength);
    // In every case the thumb's cross size equals the bar's thickness: its width on a vertical
    // bar, its height on a horizontal one.
    if (c.Vertical) {
      EXPECT_EQ(bar.Thumb()->Height(), c.ThumbLength);
      EXPECT_EQ(bar.Thumb()->Width(), c.Width);
    } else {
      EXPECT_EQ(bar.Thumb()->Width(), c.ThumbLength);
      EXPECT_EQ(bar.Thumb()->Height(), c.Height);
    }
  }
}

TEST(ScrollBar, SetPositionClampsToTheRangeAndPlacesTheThumb) {
  struct {
    const char* Id;
    double Max, PageSize, Set, Position;
    // Offset is the thumb's distance from the track start, Trunc(Position / (Max - PageSize) *
    // free length). A 200-pixel bar with a 40-pixel thumb leaves 160 free; 0.9 / 80 * 160 = 1.8
    // gives 1.
    int Offset;
  } cases[] = {
      {"middle: Trunc(40 / 80 * 160)", 100, 20, 40, 40, 80},
      {"end of the page range", 100, 20, 80, 80, 160},
      {"fraction truncated", 100, 20, 0.9, 0.9, 1},
      {"above max stores max; thumb stays on the track", 100, 20, 500, 100, 160},
      {"negative stores 0", 100, 20, -3, 0, 0},
      {"page >= max: thumb at 0", 10, 40, 5, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    std::unique_ptr<TRgnScrollBar> holder;
    // Every case uses a vertical 10 x 200 bar; the expected-length field is not read here.
    TRgnScrollBar& bar = MakeBar(holder, {"", true, 10, 200, c.Max, c.PageSize, 0});
    int changes = 0;
    // Attached after MakeBar, so the setup calls fire nothing that is counted.
    bar.OnChange = [&](TRgnObject* sender) {
      EXPECT_EQ(sender, &bar);
      ++changes;
    };
    bar.SetPosition(c.Set);
    EXPECT_DOUBLE_EQ(bar.Position(), c.Position);
    EXPECT_EQ(bar.ThumbOffset(), c.Offset);
    const int moved = c.Position != 0 ? 1 : 0;  // the bar starts at 0: no move, no event
    EXPECT_EQ(changes, moved);
    // Moves back to 0 without notifying, so the count keeps the value SetPosition left.
    bar.SetPositionEx(0, false);
    EXPECT_EQ(changes, moved);  // without notification
  }
}

TEST(ScrollBar, SetMaxAndPageSizeNeitherClampNorNotify) {
  std::unique_ptr<TRgnScrollBar> holder;
  TRgnScrollBar& bar = MakeBar(holder, {"", true, 10, 200, 100, 20, 0});
  bar.SetPosition(70);
  int changes = 0;
  bar.OnChange = [&](TRgnObject*) { ++changes; };
  // Shrinking Max below the stored Position of 70 leaves the position as it was; only SetPosition
  // clamps.
  bar.SetMax(10);
  bar.SetPageSize(5);
  EXPECT_DOUBLE_EQ(bar.Position(), 70);
  EXPECT_EQ(changes, 0);
}

TEST(ScrollBar, TrackClicksPageBeforeAndAfterTheThumb) {
  struct {
    const char* Id;
    double Max, PageSize, Start;
    int ClickY;
    double Position;
  } cases[] = {
      // Thumb 40 long on a 200 bar; at Position 40 its top is at 80.
      {"after the thumb pages forward", 100, 20, 40, 150, 60},
      {"forward stops at max - page", 100, 20, 70, 199, 80},
      {"before the thumb pages back", 100, 20, 40, 10, 20},
      {"back stops at 0", 100, 20, 10, 0, 0},
      {"exactly on the leading edge pages back", 100, 20, 40, 80, 20},
      {"one past the leading edge pages forward", 100, 20, 40, 81, 60},
      {"page >= max: forward stays at 0", 10, 40, 0, 150, 0},
  };
  // A click pages by PageSize: from 40 it goes to 60 after the thumb or to 20 before it. The
  // result is held within 0 and Max - PageSize, so 70 + 20 stops at 80 and 10 - 20 stops at 0. A
  // click on the thumb's top edge at 80 counts as before it; one at 81 counts as after.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    auto owned = std::make_unique<TRgnScrollBar>(10, 200);
    TRgnScrollBar& bar = *owned;
    bar.SetVertical(true);
    bar.SetMax(c.Max);
    bar.SetPageSize(c.PageSize);
    // The start position is set before the bar joins the screen and before OnChange is attached,
    // so it is not counted.
    bar.SetPosition(c.Start);
    TScreenWith s(std::move(owned), 20, 40);
    int changes = 0;
    bar.OnChange = [&](TRgnObject*) { ++changes; };
    // The thumb covers its own place; clicks elsewhere land on the bar.
    bar.MouseDown(TMouseButton::Left, 0, 5, c.ClickY);
    bar.MouseUp(TMouseButton::Left, 0, 5, c.ClickY);
    EXPECT_DOUBLE_EQ(bar.Position(), c.Position);
    // An event fires only when the page step moved the position, so clicks that clamp to the same
    // value count none.
    EXPECT_EQ(changes, c.Position != c.Start ? 1 : 0);
  }
}

TEST(ScrollBar, DraggingTheThumbMovesThePositionAndStopsAtTheTrackEnds) {
  auto owned = std::make_unique<TRgnScrollBar>(10, 200);
  TRgnScrollBar& bar = *owned;
  bar.SetVertical(true);
  bar.SetMax(100);
  bar.SetPageSize(20);
  TScreenWith s(std::move(owned), 20, 40);
  std::vector<double> seen;
  bar.OnChange = [&](TRgnObject*) { seen.push_back(bar.Position()); };
  // Ten pixels into the thumb, which sits at the top of the track because Position starts at 0.
  const int x = bar.AbsLeft() + 5, y = bar.AbsTop() + 10;
  s.Screen.HostMouseDown(TMouseButton::Left, 0, x, y);
  // The press on the thumb captures the mouse, so later moves reach it even far outside the bar.
  ASSERT_EQ(s.Screen.Captured(), bar.Thumb());
  s.Screen.HostMouseMove(0, x, y + 40);  // 40 of the 160-pixel track: a quarter of 80
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_DOUBLE_EQ(seen.back(), 20);
  EXPECT_EQ(bar.ThumbOffset(), 40);
  // The offset clamps to 0 and to 160, the track's free length, giving positions 0 and Max -
  // PageSize = 80.
  s.Screen.HostMouseMove(0, x, y + 1000);  // far past the end
  EXPECT_EQ(bar.ThumbOffset(), 160);
  EXPECT_DOUBLE_EQ(bar.Position(), 80);
  s.Screen.HostMouseMove(0, x, y - 1000);
  EXPECT_EQ(bar.ThumbOffset(), 0);
  EXPECT_DOUBLE_EQ(bar.Position(), 0);
  s.Screen.HostMouseUp(TMouseButton::Left, 0, x, y - 1000);
  const std::size_t n = seen.size();
  s.Screen.HostMouseMove(0, x, y + 50);  // released: no drag
  EXPECT_EQ(seen.size(), n);
}

TEST(ScrollBar, ThumbThatFillsTheTrackCannotBeDragged) {
  auto owned = std::make_unique<TRgnScrollBar>(10, 200);
  TRgnScrollBar& bar = *owned;
  bar.SetVertical(true);
  // Max 10 with PageSize 10 makes the thumb as long as the 200-pixel bar and leaves no free track,
  // so a 30-pixel drag moves nothing and fires no event.
  bar.SetMax(10);
  bar.SetPageSize(10);
  TScreenWith s(std::move(owned));
  int changes = 0;
  bar.OnChange = [&](TRgnObject*) { ++changes; };
  const int x = bar.AbsLeft() + 5, y = bar.AbsTop() + 10;
  s.Screen.HostMouseDown(TMouseButton::Left, 0, x, y);
  s.Screen.HostMouseMove(0, x, y + 30);
  s.Screen.HostMouseUp(TMouseButton::Left, 0, x, y + 30);
  EXPECT_EQ(bar.ThumbOffset(), 0);
  EXPECT_DOUBLE_EQ(bar.Position(), 0);
  EXPECT_EQ(changes, 0);
}

TEST(ScrollBar, ThumbIsOpaqueOnlyUnderThePointer) {
  auto owned = std::make_unique<TRgnScrollBar>(10, 200);
  TRgnScrollBar& bar = *owned;
  bar.SetVertical(true);
  TScreenWith s(std::move(owned));
  const TArgb color = bar.Thumb()->Color();
  EXPECT_EQ(color, 0xFFCC8033u);
  // Until hovered, the thumb's drawn pixel carries a different alpha from its stored colour. With
  // the pointer over it the pixel equals the colour, and moving away to (5, 590), outside the bar,
  // brings the alpha back.
  EXPECT_EQ(AlphaOf(bar.Thumb()->Buffer()->Pixel(5, 5)), 159);
  s.Screen.HostMouseMove(0, bar.AbsLeft() + 5, bar.AbsTop() + 5);
  EXPECT_EQ(bar.Thumb()->Buffer()->Pixel(5, 5), 0xFFCC8033u);
  s.Screen.HostMouseMove(0, 5, 590);
  EXPECT_EQ(AlphaOf(bar.Thumb()->Buffer()->Pixel(5, 5)), 159);
}

namespace {
// A plain w x h object at (x, y), used as scroll box content.
std::unique_ptr<TRgnObject> Block(int w, int h, int x = 0, int y = 0) {
  auto b = std::make_unique<TRgnObject>(w, h);
  b->SetPos(x, y);
  return b;
}
}  // namespace

TEST(ScrollBox, BarsAppearOnlyForContentLargerThanTheViewport) {
  // Box 204 x 154: viewport 200 x 150, bars 10 thick.
  struct {
    const char* Id;
    int W, H;
    bool Vert, Horz;
    int ViewW, ViewH;
  } cases[] = {
      {"fits both ways", 200, 150, false, false, 200, 150},
      {"one pixel taller", 190, 151, true, false, 190, 150},
      {"taller; the narrower viewport makes it too wide", 195, 151, true, true, 190, 140},
      {"one pixel wider", 201, 140, false, true, 200, 140},
      {"wider; the lower viewport makes it too tall", 201, 145, true, true, 190, 140},
      {"larger both ways", 400, 400, true, true, 190, 140},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    // Each bar takes 10 pixels from the viewport: 200 - 10 = 190 wide with a vertical bar, 150 -
    // 10 = 140 high with a horizontal one. One bar can bring the other: content 195 wide fits 200
    // but not 190.
    TRgnScrollBox box(204, 154);
    box.AddObject(Block(c.W, c.H));
    ASSERT_EQ(box.VertBar() != nullptr, c.Vert);
    ASSERT_EQ(box.HorzBar() != nullptr, c.Horz);
    EXPECT_EQ(box.Viewport()->Width(), c.ViewW);
    EXPECT_EQ(box.Viewport()->Height(), c.ViewH);
    if (c.Vert) {
      EXPECT_EQ(box.VertBar()->Left(), box.Viewport()->Right());
      EXPECT_EQ(box.VertBar()->Height(), c.ViewH);  // re-fitted when the horizontal bar came
      EXPECT_DOUBLE_EQ(box.VertBar()->PageSize(), c.ViewH);
      // The bar's Max follows the content's height and its PageSize the viewport's height.
      EXPECT_DOUBLE_EQ(box.VertBar()->Max(), box.Content()->Height());
    }
    if (c.Horz) {
      EXPECT_EQ(box.HorzBar()->Top(), box.Viewport()->Bottom() + 1);
      EXPECT_EQ(box.HorzBar()->Width(), c.ViewW);
      EXPECT_DOUBLE_EQ(box.HorzBar()->Max(), box.Content()->Width());
    }
  }
}

TEST(ScrollBox, ScrollingMovesTheContentAndOnlyASizeChangeResetsIt) {
  TRgnScrollBox box(204, 154);
  // AddObject returns the new object's index in the content: 0 for the first, 1 for the second,
  // and -1 for nullptr.
  EXPECT_EQ(box.AddObject(Block(100, 400)), 0);
  ASSERT_NE(box.VertBar(), nullptr);
  // The content moves opposite to the bar, so Position 100 puts its top at -100.
  box.VertBar()->SetPosition(100);
  EXPECT_EQ(box.Content()->Top(), -100);
  EXPECT_EQ(box.AddObject(Block(50, 50, 10, 10)), 1);  // inside: same content size
  EXPECT_EQ(box.Content()->Top(), -100);
  box.AddObject(Block(50, 50, 0, 500));  // taller: bars rebuilt, view back at the top
  EXPECT_EQ(box.Content()->Top(), 0);
  EXPECT_DOUBLE_EQ(box.VertBar()->Position(), 0);
  EXPECT_EQ(box.AddObject(nullptr), -1);
}

// The wheel over a scroll box scrolls it when the focused object does not take the wheel (a check
// box does not, an edit does), by WheelStep and never past either end; Shift scrolls sideways.
TEST(ScrollBox, WheelOverTheBoxScrollsItUnlessTheFocusedObjectTakesIt) {
  auto owned = std::make_unique<TRgnScrollBox>(204, 154);
  TRgnScrollBox& box = *owned;
  TScreenWith s(std::move(owned), 20, 40);  // the box's top-left on the screen: (30, 80)
  // Content 500 x 400 is larger than the viewport both ways, so both bars exist and the wheel can
  // scroll either axis.
  box.AddObject(Block(500, 400));
  // The box takes ownership through the unique_ptr; check stays usable as a reference while the
  // box lives.
  auto& check = *new TRgnCheckBox(80, 20);
  box.AddObject(std::unique_ptr<TRgnObject>(&check));
  // The edit sits in the window beside the box, at left 300, not in the box's content.
  auto& edit = s.Window->Add<TRgnEdit>(100, 24);
  edit.SetLeft(300);
  ASSERT_NE(box.VertBar(), nullptr);
  ASSERT_NE(box.HorzBar(), nullptr);
  const TPoint over{100, 150}, beside{500, 150};
  auto wheel = [&](bool down, TPoint at, TShiftState shift = 0) { s.Screen.HostMouseWheel(down, shift, at); };

  wheel(true, over);  // nothing focused
  // One notch moves the content by the box's wheel step, 40 pixels here.
  EXPECT_EQ(box.Content()->Top(), -40);
  check.SetFocus();
  wheel(true, over);
  EXPECT_EQ(box.Content()->Top(), -80);
  wheel(true, beside);  // not over the box
  EXPECT_EQ(box.Content()->Top(), -80);
  // Twenty notches ask for 800 pixels, more than Max - PageSize, so the content stops at last.
  for (int i = 0; i < 20; ++i) wheel(true, over);
  const int last = -int(box.VertBar()->Max() - box.VertBar()->PageSize());
  EXPECT_EQ(box.Content()->Top(), last);
  wheel(false, over);
  EXPECT_EQ(box.Content()->Top(), last + 40);
  // With Shift the same notch scrolls sideways: Left moves by 40 and Top stays.
  wheel(true, over, ssShift);
  EXPECT_EQ(box.Content()->Left(), -40);
  EXPECT_EQ(box.Content()->Top(), last + 40);

  edit.SetFocus();  // an edit scrolls its own lines
  wheel(true, over);
  // With the edit focused, the wheel over the box leaves the content where it was, even though the
  // pointer is not over the edit.
  EXPECT_EQ(box.Content()->Top(), last + 40);
  check.SetFocus();
  box.SetBusy();  // a long operation on the box swallows the wheel
  wheel(false, over);
  EXPECT_EQ(box.Content()->Top(), last + 40);
  box.ClearBusy();
  for (int i = 0; i < 20; ++i) wheel(false, over);
  // Twenty notches up reach the top at 0 and stop there.
  EXPECT_EQ(box.Content()->Top(), 0);
}
