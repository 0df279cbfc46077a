// A changed widget shows itself: setters with no refresh call reach the host's frame at the end
// of the batch of events, exactly as a whole redraw of the screen would show them.
#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "rgn/core/button.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"
#include "rgn/widgets/check_box.h"
#include "rgn/widgets/list.h"
#include "rgn/widgets/scroll_box.h"

namespace {

void DrawAll(TRgnObject& o) {
  if (TRgnContainer* c = o.AsContainer())
    for (const auto& child : c->Items()) DrawAll(*child);
  o.Draw();
}

// What the screen shows when every picture is drawn anew and the whole screen composed.
TScanLinedBMP WholeRedraw(TRgnScreen& screen) {
  for (const auto& w : screen.Windows()) DrawAll(*w);
  screen.Compose(false);
  return screen.BackBuffer;
}

int DifferingPixels(const TScanLinedBMP& a, const TScanLinedBMP& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.PixelColor(x, y) != b.PixelColor(x, y);
  return n;
}

TEST(SelfRefresh, SettersWithoutARefreshCallShowOnTheNextFrame) {
  THeadlessHost host{360, 260};
  TRgnScreen screen{360, 260, &host};
  auto owned = std::make_unique<TRgnWindow>(340, 240, 10, 10);
  TRgnWindow& window = *owned;
  window.Left = 10;
  window.Top = 10;
  screen.AddWindow(std::move(owned));
  auto& label = window.Add<TRgnLabel>(200, 24);
  label.Left = 20;
  label.Top = 40;
  auto& button = window.Add<TRgnButton>(100, 30, 8, 8);
  button.Left = 20;
  button.Top = 70;
  button.SetCaption("Вход");
  auto& list = window.Add<TRgnList>(200, 100);
  list.Left = 20;
  list.Top = 110;
  screen.HostIdle();  // the first frame
  ASSERT_FALSE(screen.UpdatePending());

  struct Change {
    const char* id;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"a label's text", [&] { label.SetText("Новый текст"); }},
      {"a button pressed", [&] { button.SetDown(true); }},
      {"a button released", [&] { button.SetDown(false); }},
      {"a list's rows", [&] {
         list.AddItem(1, "Первая строка");
         list.AddItem(2, "Вторая строка");
         list.ItemsChanged();
       }},
      {"a list's selection", [&] { list.SetItemIndex(1); }},
      {"a hidden label", [&] { label.SetVisible(false); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.id);
    const TScanLinedBMP before = host.Frame();
    const int presents = host.PresentCount();
    change.apply();
    EXPECT_TRUE(screen.UpdatePending());
    screen.HostIdle();  // what the host's loop runs after every batch of events
    EXPECT_EQ(host.PresentCount(), presents + 1);
    const TScanLinedBMP shown = host.Frame();
    EXPECT_GT(DifferingPixels(before, shown), 0) << "the change did not reach the frame";
    EXPECT_EQ(DifferingPixels(shown, WholeRedraw(screen)), 0) << "the frame is not what a whole redraw shows";
  }
  // Nothing changed: nothing is composed or presented.
  const int presents = host.PresentCount();
  screen.HostIdle();
  EXPECT_EQ(host.PresentCount(), presents);
}

// A scroll box's content keeps no picture of its own and what is built while painting is put off
// is painted only once in sight; every frame is still what a whole redraw shows.
TEST(SelfRefresh, ScrolledContentPaintsOnlyWhatComesIntoSight) {
  THeadlessHost host{360, 260};
  TRgnScreen screen{360, 260, &host};
  auto owned = std::make_unique<TRgnWindow>(340, 240, 10, 10);
  TRgnWindow& window = *owned;
  window.Left = 10;
  window.Top = 10;
  screen.AddWindow(std::move(owned));
  auto& box = window.Add<TRgnScrollBox>(300, 200);
  box.Left = 20;
  box.Top = 20;
  std::vector<TRgnCheckBox*> boxes;
  {
    TRgnPaintLater later;
    for (int i = 0; i < 40; ++i) {
      auto check = std::make_unique<TRgnCheckBox>(200, 30);
      check->Top = i * 36;
      check->Left = 8 + i % 3;
      check->SetCaption("Ответ " + std::to_string(i + 1));
      boxes.push_back(check.get());
      box.Content->AddChild(std::move(check));
    }
    box.UpdateScrollBars();
  }
  screen.HostIdle();  // the first frame
  EXPECT_FALSE(box.Content->HasPicture());
  EXPECT_FALSE(boxes[0]->PaintingDue());
  EXPECT_TRUE(boxes[39]->PaintingDue()) << "painted out of sight";
  ASSERT_TRUE(box.VertBar);

  struct Change {
    const char* id;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"a box in sight checked", [&] { boxes[1]->SetChecked(true); }},
      {"scrolled down", [&] { box.VertBar->SetPosition(500); }},
      {"a box out of sight checked, then scrolled to", [&] {
         boxes[38]->SetChecked(true);
         box.VertBar->SetPosition(box.VertBar->Max - box.VertBar->PageSize);
       }},
      {"a box in sight hidden", [&] { boxes[37]->SetVisible(false); }},
      {"the content hidden", [&] { box.Content->SetVisible(false); }},
      {"the content shown", [&] { box.Content->SetVisible(true); }},
      {"scrolled back to the top", [&] { box.VertBar->SetPosition(0); }},
      {"a box added to the content", [&] {
         auto check = std::make_unique<TRgnCheckBox>(200, 30);
         check->Top = 36 * 39 + 10;
         check->Left = 120;
         box.AddObject(std::move(check));
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.id);
    const TScanLinedBMP before = host.Frame();
    change.apply();
    screen.HostIdle();
    const TScanLinedBMP shown = host.Frame();
    EXPECT_GT(DifferingPixels(before, shown), 0) << "the change did not reach the frame";
    EXPECT_EQ(DifferingPixels(shown, WholeRedraw(screen)), 0) << "the frame is not what a whole redraw shows";
  }
}

}  // namespace
