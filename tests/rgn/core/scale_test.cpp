// Drawing at a scale: the one rounding rule that maps the layout onto device pixels, the screen's
// frame at a scale against a fresh whole drawing of the same state, and text drawn at the
// device's resolution rather than enlarged.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/host/headless_host.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"

namespace {

const double kScales[] = {1, 1.25, 1.5, 1.75, 2, 2.75, 3};

// Sets the drawing scale for one test and puts 1 back after it, whatever happens.
struct TScaleScope {
  explicit TScaleScope(double s) { SetDrawScale(s); }
  ~TScaleScope() { SetDrawScale(1); }
};

}  // namespace

TEST(DeviceScale, RectanglesTileWithoutGapsWhereverTheirOriginLies) {
  for (double s : kScales) {
    SCOPED_TRACE(s);
    for (int origin = 0; origin < 9; ++origin) {
      // Neighbours share their device edge; a child's pixels within its parent are the parent's
      // pixels of the same logical place, moved by the child's device origin.
      for (int a = -3; a < 9; ++a)
        for (int b = a; b < a + 7; ++b) {
          const TRect left = DeviceRect(TRect{a, 0, b, 1}, origin, origin, s);
          const TRect right = DeviceRect(TRect{b, 0, b + 5, 1}, origin, origin, s);
          ASSERT_EQ(left.Right, right.Left);
          ASSERT_LE(left.Left, left.Right);
          const TRect inChild = DeviceRect(TRect{0, 0, b - a, 1}, origin + a, origin, s);
          ASSERT_EQ(inChild.Width(), left.Width());
          ASSERT_EQ(left.Left, DeviceCoord(origin + a, s) - DeviceCoord(origin, s));
        }
    }
  }
  EXPECT_EQ(DeviceRect(TRect{3, 4, 10, 20}, 7, 9, 1), (TRect{3, 4, 10, 20}));
  EXPECT_EQ(DeviceCoord(1024, 1.5), 1536);
  EXPECT_EQ(DeviceCoord(720, 2.75), 1980);
}

namespace {

// A window with panels, a label and a nested panel, in a state given by a few numbers, so that
// the same state can be built fresh and reached by changes.
struct TScene {
  int WindowX = 20, WindowY = 15, PanelX = 11, PanelY = 7, InnerX = 3;
  TArgb PanelColor = 0xFF3060A0;
  std::string Text = "Вход в систему";
};

struct TBuilt {
  TRgnWindow* Window;
  TRgnPanel* Panel;
  TRgnPanel* Inner;
  TRgnLabel* Label;
};

TBuilt Build(TRgnScreen& screen, const TScene& scene) {
  auto owned = std::make_unique<TRgnWindow>(230, 150, 10, 10);
  TRgnWindow* window = owned.get();
  window->SetPos(scene.WindowX, scene.WindowY);
  window->SetColor(0xFFE8E8F0);
  TRgnPanel& panel = window->Add<TRgnPanel>(121, 61);
  panel.SetPos(scene.PanelX, scene.PanelY);
  panel.SetColor(scene.PanelColor);
  TRgnPanel& inner = panel.Add<TRgnPanel>(31, 17);
  inner.SetPos(scene.InnerX, 5);
  inner.SetColor(0xC0F0C000);
  TRgnLabel& label = window->Add<TRgnLabel>(200, 24);
  label.SetPos(9, 100);
  label.SetText(scene.Text);
  screen.AddWindow(std::move(owned));
  return {window, &panel, &inner, &label};
}

bool SameFrame(const TScanLinedBMP& a, const TScanLinedBMP& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x)
      if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
  return true;
}

}  // namespace

// Moves by odd and even steps (at 1.5 an odd step changes an object's device size and shift),
// a recolour and a new text, each shown by the next Update, give the frame that building the
// final state fresh and composing it whole gives.
TEST(DrawingAtAScale, ChangesShownStepByStepGiveTheFrameOfAFreshDrawing) {
  for (double s : kScales) {
    SCOPED_TRACE(s);
    TScaleScope scope(s);
    THeadlessHost host(300, 200);
    TRgnScreen screen(300, 200, &host);
    screen.SetBackgroundColor(0xFF204060);
    TScene scene;
    TBuilt built = Build(screen, scene);
    screen.Compose(true);
    std::mt19937 random(7);
    for (int step = 0; step < 12; ++step) {
      switch (random() % 5) {
        case 0: scene.WindowX += int(random() % 5) - 2; break;
        case 1: scene.PanelY += int(random() % 3) - 1; break;
        case 2: scene.InnerX = int(random() % 9); break;
        case 3: scene.PanelColor ^= 0x00FFFF00; break;
        case 4: scene.Text += "!"; break;
      }
      built.Window->SetPos(scene.WindowX, scene.WindowY);
      built.Panel->SetPos(scene.PanelX, scene.PanelY);
      built.Panel->SetColor(scene.PanelColor);
      built.Inner->SetPos(scene.InnerX, 5);
      built.Label->SetText(scene.Text);
      screen.Update();
    }
    THeadlessHost freshHost(300, 200);
    TRgnScreen fresh(300, 200, &freshHost);
    fresh.SetBackgroundColor(0xFF204060);
    Build(fresh, scene);
    fresh.Compose(true);
    EXPECT_EQ(screen.BackBuffer().Width(), DeviceCoord(300, s));
    EXPECT_TRUE(SameFrame(screen.BackBuffer(), fresh.BackBuffer()));
  }
}

// The plain panel's fill covers the device pixels of its logical rectangle, its last logical
// column and row left clear, as at scale 1.
TEST(DrawingAtAScale, APanelCoversTheDevicePixelsOfItsPlace) {
  for (double s : kScales) {
    SCOPED_TRACE(s);
    TScaleScope scope(s);
    TRgnScreen screen(200, 120);
    screen.SetBackgroundColor(0xFF000000);
    auto owned = std::make_unique<TRgnPanel>(41, 21);
    owned->SetColor(0xFFFF0000);
    owned->SetCorners(0, 0);  // the plain square panel, written by hand
    owned->SetPos(13, 7);
    screen.RefreshObject(screen.AddWindow(std::move(owned)));
    screen.Compose(true);
    const TRect fill = DeviceRect(TRect{13, 7, 13 + 40, 7 + 20}, 0, 0, s);
    const TScanLinedBMP& frame = screen.BackBuffer();
    EXPECT_EQ(frame.PixelColor(fill.Left, fill.Top), TWinColor(0x0000FF));
    EXPECT_EQ(frame.PixelColor(fill.Right - 1, fill.Bottom - 1), TWinColor(0x0000FF));
    EXPECT_EQ(frame.PixelColor(fill.Right, fill.Top), TWinColor(0));
    EXPECT_EQ(frame.PixelColor(fill.Left - 1, fill.Top), TWinColor(0));
    EXPECT_EQ(frame.PixelColor(fill.Left, fill.Bottom), TWinColor(0));
  }
}

// Text at scale 2 is laid out at the device's resolution: were it the scale-1 picture blown up,
// every 2 x 2 block of its picture would be one colour.
TEST(DrawingAtAScale, TextIsDrawnAtTheDeviceResolution) {
  TScaleScope scope(2);
  TRgnLabel label(160, 30);
  label.SetText("Вход в систему ВЕСК");
  label.Draw();
  const TBitmap& picture = *label.Buffer();
  ASSERT_EQ(picture.Width(), 320);
  ASSERT_EQ(picture.Height(), 60);
  int inked = 0, detailed = 0;
  for (int y = 0; y + 1 < picture.Height(); y += 2)
    for (int x = 0; x + 1 < picture.Width(); x += 2) {
      const std::uint32_t a = picture.Row(y)[x];
      const bool uniform = a == picture.Row(y)[x + 1] && a == picture.Row(y + 1)[x] && a == picture.Row(y + 1)[x + 1];
      inked += a != 0;
      detailed += !uniform;
    }
  EXPECT_GT(inked, 50);
  EXPECT_GT(detailed, inked / 2);
}

// Back at scale 1 every picture is drawn again at 1: the frame is the frame of a drawing that
// never left it.
TEST(DrawingAtAScale, BackToScaleOneGivesTheFrameOfScaleOne) {
  THeadlessHost host(300, 200);
  TRgnScreen screen(300, 200, &host);
  TScene scene;
  Build(screen, scene);
  screen.Compose(true);
  TScanLinedBMP before = screen.BackBuffer();
  {
    TScaleScope scope(1.5);
    screen.ScaleChanged();
    EXPECT_EQ(host.Frame().Width(), 450);
  }
  screen.ScaleChanged();
  EXPECT_TRUE(SameFrame(screen.BackBuffer(), before));
  EXPECT_EQ(host.Frame().Width(), 300);
}
