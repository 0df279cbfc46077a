// A container's whole drawing against a plain model of it: its own look with each child's
// picture blended over it in order. Opaque children are copied rather than blended, and the
// container keeps its own look apart for later partial repaints; neither may change a pixel.
#include <gtest/gtest.h>

#include <functional>

#include "rgn/core/window.h"

namespace {

// A box of one colour whose middle, `inset` pixels in from each side, is opaque and says so; the
// edge around it keeps the box's colour (translucent when the colour is).
class TFramedBox : public TRgnObject {
 public:
  TFramedBox(int w, int h, TArgb edge, TArgb middle, int inset, bool saysOpaque)
      : TRgnObject(w, h), edge_(edge), middle_(middle), inset_(inset), saysOpaque_(saysOpaque) {}
  void Draw() override {
    if (!BeginDraw()) return;
    TBitmap& b = *Buffer();
    b.Clear(edge_);
    for (int y = inset_; y < Height() - inset_; ++y)
      for (int x = inset_; x < Width() - inset_; ++x) b.SetPixel(x, y, middle_);
  }
  TRect OpaqueArea() const override {
    return saysOpaque_ ? TRect{inset_, inset_, Width() - inset_, Height() - inset_} : TRect{};
  }

 private:
  TArgb edge_, middle_;
  int inset_;
  bool saysOpaque_;
};

struct TChildCase {
  int Left, Top, Width, Height;
  TArgb Edge, Middle;
  int Inset;
  bool SaysOpaque;
};

// Overlapping children of every kind: translucent, opaque all over, opaque in the middle only,
// partly outside the panel on each side, one under another.
const TChildCase kChildren[] = {
    {10, 8, 120, 20, 0x80FF0000, 0x80FF0000, 0, false},  // translucent
    {-6, 20, 60, 30, 0xFF00A000, 0xFF00A000, 0, true},   // opaque, cut on the left
    {40, 24, 90, 40, 0x4000FF00, 0xFF0000FF, 3, true},   // translucent edge, opaque middle
    {100, 50, 80, 30, 0xFFFFFFFF, 0xFF202020, 2, true},  // cut on the right and the bottom
    {30, 60, 50, 10, 0x00000000, 0x00000000, 0, false},  // clear
    {0, 0, 150, 2, 0xC0C0C000, 0xC0C0C000, 0, false},    // a line along the top
};

std::unique_ptr<TRgnPanel> Panel(int w, int h) {
  auto p = std::make_unique<TRgnPanel>(w, h);
  p->SetColor(0xFFE8E8F0);
  p->SetBorderColor(0xFF404040);
  return p;
}

// The model: an empty panel of the same size and look, each child blended over it in order.
TBitmap Model(TRgnPanel& panel) {
  auto bare = Panel(panel.Width(), panel.Height());
  bare->Draw();
  TBitmap picture = *bare->Buffer();
  for (const auto& child : panel.Items())
    AlphaBlendBitmap(picture, *child->Buffer(), child->Left(), child->Top(),
                     TRect{0, 0, child->Width(), child->Height()});
  return picture;
}

int DifferingPixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.Row(y)[x] != b.Row(y)[x];
  return n;
}

}  // namespace

TEST(Compositor, WholeDrawingIsTheOwnLookWithEachChildBlendedInOrder) {
  auto panel = Panel(160, 72);
  for (const TChildCase& c : kChildren) {
    auto& box = panel->Add<TFramedBox>(c.Width, c.Height, c.Edge, c.Middle, c.Inset, c.SaysOpaque);
    box.SetPos(c.Left, c.Top);
  }
  // Drawn first, again at the same size (the kept look is reused), narrower and wider (a list's
  // rows panel fitted to its columns), and after a child moved.
  struct TStep {
    const char* Id;
    std::function<void()> Apply;
  };
  const TStep steps[] = {
      {"first", [] {}},
      {"again", [] {}},
      {"narrower", [&] { panel->SetWidth(120); }},
      {"wider", [&] { panel->SetWidth(180); }},
      {"moved", [&] { panel->Items()[2]->SetPos(70, 10); }},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Id);
    step.Apply();
    for (const auto& child : panel->Items()) child->Draw();
    panel->Draw();
    EXPECT_EQ(DifferingPixels(*panel->Buffer(), Model(*panel)), 0);
  }
}
