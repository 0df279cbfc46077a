// The example screen of docs/recipes.md, driven as a user would: a click on its button changes the
// label and the list with no refresh call, and the next frame shows exactly that.
#include <gtest/gtest.h>

#include <functional>

#include "platform/host/headless_host.h"
#include "rgn/core/button.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"
#include "rgn/widgets/record_list.h"

// The page's builder (src/gallery/page_example.cpp); the gallery's page table is not linked here.
void BuildExamplePage(TRgnScreen& screen, const std::function<void()>& quit);

namespace {

void DrawAll(TRgnObject& o) {
  if (TRgnContainer* c = o.AsContainer())
    for (const auto& child : c->Items()) DrawAll(*child);
  o.Draw();
}

TEST(ExamplePage, AClickShowsTheNewRecordAndCountOnTheNextFrame) {
  THeadlessHost host{800, 600};
  TRgnScreen screen{800, 600, &host};
  BuildExamplePage(screen, [] {});
  screen.HostIdle();
  auto& window = *screen.TopWindow()->AsWindow();
  auto* label = static_cast<TRgnLabel*>(window.FindByName("status"));
  auto* button = window.FindByName("add");
  TRgnDBRecordList* list = nullptr;
  for (const auto& c : window.Items())
    if (auto* l = dynamic_cast<TRgnDBRecordList*>(c.get())) list = l;
  ASSERT_TRUE(label && button && list);

  for (int n = 4; n <= 15; ++n) {  // three records to begin with
    SCOPED_TRACE(n);
    const int x = button->AbsLeft() + 10, y = button->AbsTop() + 10;
    host.SetCursorPos({x, y});
    screen.HostMouseDown(TMouseButton::Left, ssLeft, x, y);
    screen.HostClick();
    screen.HostMouseUp(TMouseButton::Left, 0, x, y);
    screen.HostIdle();
    EXPECT_EQ(label->Text(), "Записей в списке: " + std::to_string(n));
    EXPECT_EQ(list->CurrentRecNo(), n);
    const TScanLinedBMP shown = host.Frame();
    for (const auto& w : screen.Windows()) DrawAll(*w);
    screen.Compose(false);
    int differing = 0;
    for (int py = 0; py < shown.Height(); ++py)
      for (int px = 0; px < shown.Width(); ++px) differing += shown.PixelColor(px, py) != screen.BackBuffer().PixelColor(px, py);
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
