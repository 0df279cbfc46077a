// A changed widget shows itself: setters with no refresh call reach the host's frame at the end
// of the batch of events, exactly as a whole redraw of the screen would show them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/host/headless_host.h"
#include "rgn/core/button.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"
#include "rgn/widgets/check_box.h"
#include "rgn/widgets/list.h"
#include "rgn/widgets/scroll_box.h"
#include "rgn/widgets/toolbar.h"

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
  return screen.BackBuffer();
}

int DifferingPixels(const TScanLinedBMP& a, const TScanLinedBMP& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.PixelColor(x, y) != b.PixelColor(x, y);
  return n;
}

struct TChange {
  const char* Id;
  std::function<void()> Apply;
};

// A group that rings itself while one of its children has the focus, as a test's answer does.
class TRingedGroup : public TRgnContainer {
 public:
  using TRgnContainer::TRgnContainer;
  bool ShowsFocusWithin() const override { return true; }

 protected:
  bool DrawOverChildren(TBitmap& picture, const TRect& area) override {
    if (!FindFocused()) return false;
    TCanvas g(picture);
    g.SetClipRect(float(area.Left), float(area.Top), float(area.Width()), float(area.Height()));
    g.FillRoundRect(1, 1, Width() - 3, Height() - 3, 6, 6, 2.0f, 0xFFFF8000, 0);
    return true;
  }
};

// A 340 x 240 window on a 360 x 260 screen whose host keeps the frames presented.
class SelfRefresh : public ::testing::Test {
 protected:
  SelfRefresh() {
    auto owned = std::make_unique<TRgnWindow>(340, 240, 10, 10);
    owned->SetPos(10, 10);
    Window = owned.get();
    Screen.AddWindow(std::move(owned));
  }

  // Each change, with no refresh call, reaches the host's next frame (one present) exactly as a
  // whole redraw of the screen shows it.
  void ExpectEachShownAsAWholeRedraw(const std::vector<TChange>& changes) {
    for (const TChange& change : changes) {
      SCOPED_TRACE(change.Id);
      const TScanLinedBMP before = Host.Frame();
      const int presents = Host.PresentCount();
      change.Apply();
      EXPECT_TRUE(Screen.UpdatePending());
      Screen.HostIdle();  // what the host's loop runs after every batch of events
      EXPECT_EQ(Host.PresentCount(), presents + 1);
      const TScanLinedBMP shown = Host.Frame();
      EXPECT_GT(DifferingPixels(before, shown), 0) << "the change did not reach the frame";
      EXPECT_EQ(DifferingPixels(shown, WholeRedraw(Screen)), 0) << "the frame is not what a whole redraw shows";
    }
  }

  THeadlessHost Host{360, 260};
  TRgnScreen Screen{360, 260, &Host};
  TRgnWindow* Window = nullptr;
};

TEST_F(SelfRefresh, SettersWithoutARefreshCallShowOnTheNextFrame) {
  auto& label = Window->Add<TRgnLabel>(200, 24);
  label.SetPos(20, 40);
  auto& button = Window->Add<TRgnButton>(100, 30, 8, 8);
  button.SetPos(20, 70);
  button.SetCaption("Вход");
  auto& list = Window->Add<TRgnList>(200, 100);
  list.SetPos(20, 110);
  TBitmap picture(16, 16);
  picture.Clear(0xFF00A000);
  Screen.HostIdle();  // the first frame
  ASSERT_FALSE(Screen.UpdatePending());

  ExpectEachShownAsAWholeRedraw({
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
      {"a button's picture", [&] { button.SetImage(&picture); }},
      {"the focus on a button", [&] { button.SetFocus(); }},
  });
  // Nothing changed: nothing is composed or presented.
  const int presents = Host.PresentCount();
  Screen.HostIdle();
  EXPECT_EQ(Host.PresentCount(), presents);
}

// Moving the focus draws the objects it leaves and enters, and the groups around them that show
// it; focusing the focused object again fires nothing.
TEST_F(SelfRefresh, TheFocusRingFollowsTheFocusWithoutARefreshCall) {
  auto& group = Window->Add<TRingedGroup>(220, 40);
  group.SetPos(20, 40);
  auto& inGroup = group.Add<TRgnCheckBox>(180, 24);
  inGroup.SetPos(10, 8);
  inGroup.SetCaption("В группе");
  auto& outside = Window->Add<TRgnCheckBox>(180, 24);
  outside.SetPos(20, 120);
  outside.SetCaption("Вне группы");
  int entered = 0, left = 0;
  inGroup.OnEnter = [&](TRgnObject*) { ++entered; };
  inGroup.OnExit = [&](TRgnObject*) { ++left; };
  Screen.HostIdle();

  ExpectEachShownAsAWholeRedraw({
      {"into the group", [&] { inGroup.SetFocus(); }},
      {"out of the group", [&] { outside.SetFocus(); }},
      {"back into the group", [&] { inGroup.SetFocus(); }},
  });
  inGroup.SetFocus();
  EXPECT_FALSE(Screen.UpdatePending());
  EXPECT_EQ(entered, 2);
  EXPECT_EQ(left, 1);
}

// A setter given what the object already has returns at once: nothing is drawn, no event fires.
TEST_F(SelfRefresh, SettersGivenTheSameValueChangeNothing) {
  auto& label = Window->Add<TRgnLabel>(200, 24);
  label.SetBounds(20, 40, 200, 24);
  label.SetText("Текст");
  label.SetBorderColor(0xFF000000);
  label.SetBorderWidth(1.5f);
  label.SetRadiusX(4);
  auto& check = Window->Add<TRgnCheckBox>(180, 24);
  check.SetPos(20, 70);
  check.SetChecked(true);
  int changes = 0;
  check.OnChange = [&](TRgnObject*) { ++changes; };
  auto& bar = Window->Add<TRgnToolBar>(200, 36);
  bar.SetPos(20, 100);
  bar.SetBorders(15);
  bar.SetButtonSize(28);
  bar.SetIndent(4);
  bar.AddNewButton<TRgnButton>(24, 24, 4, 4);
  auto& second = Window->Add<TRgnButton>(80, 30, 8, 8);
  second.SetPos(20, 150);
  Screen.HostIdle();
  ASSERT_FALSE(Screen.UpdatePending());

  const std::vector<TChange> same = {
      {"label text", [&] { label.SetText("Текст"); }},
      {"label bounds", [&] { label.SetBounds(20, 40, 200, 24); }},
      {"label width and height", [&] {
         label.SetWidth(200);
         label.SetHeight(24);
       }},
      {"label font", [&] { label.SetFont(label.Font()); }},
      {"label border", [&] {
         label.SetBorderColor(0xFF000000);
         label.SetBorderWidth(1.5f);
         label.SetRadiusX(4);
       }},
      {"check box state", [&] { check.SetChecked(true); }},
      {"tool bar", [&] {
         bar.SetBorders(15);
         bar.SetBorderColor(bar.BorderColor());
         bar.SetBorderWidth(bar.BorderWidth());
         bar.SetButtonSize(28);
         bar.SetIndent(4);
       }},
      {"topmost child raised", [&] { second.SetZIndex(second.TopZIndex()); }},
  };
  for (const TChange& change : same) {
    SCOPED_TRACE(change.Id);
    change.Apply();
    EXPECT_FALSE(Screen.UpdatePending());
  }
  EXPECT_EQ(changes, 0);
}

// A scroll box's content keeps no picture of its own and what is built while painting is put off
// is painted only once in sight; every frame is still what a whole redraw shows.
TEST_F(SelfRefresh, ScrolledContentPaintsOnlyWhatComesIntoSight) {
  auto& box = Window->Add<TRgnScrollBox>(300, 200);
  box.SetPos(20, 20);
  std::vector<TRgnCheckBox*> boxes;
  {
    TRgnPaintLater later;
    for (int i = 0; i < 40; ++i) {
      auto check = std::make_unique<TRgnCheckBox>(200, 30);
      check->SetTop(i * 36);
      check->SetLeft(8 + i % 3);
      check->SetCaption("Ответ " + std::to_string(i + 1));
      boxes.push_back(check.get());
      box.Content()->AddChild(std::move(check));
    }
    box.UpdateScrollBars();
  }
  Screen.HostIdle();  // the first frame
  EXPECT_FALSE(box.Content()->HasPicture());
  EXPECT_FALSE(boxes[0]->PaintingDue());
  EXPECT_TRUE(boxes[39]->PaintingDue()) << "painted out of sight";
  ASSERT_TRUE(box.VertBar());

  ExpectEachShownAsAWholeRedraw({
      {"a box in sight checked", [&] { boxes[1]->SetChecked(true); }},
      {"scrolled down", [&] { box.VertBar()->SetPosition(500); }},
      {"a box out of sight checked, then scrolled to", [&] {
         boxes[38]->SetChecked(true);
         box.VertBar()->SetPosition(box.VertBar()->Max() - box.VertBar()->PageSize());
       }},
      {"a box in sight hidden", [&] { boxes[37]->SetVisible(false); }},
      {"the content hidden", [&] { box.Content()->SetVisible(false); }},
      {"the content shown", [&] { box.Content()->SetVisible(true); }},
      {"scrolled back to the top", [&] { box.VertBar()->SetPosition(0); }},
      {"a box added to the content", [&] {
         auto check = std::make_unique<TRgnCheckBox>(200, 30);
         check->SetTop(36 * 39 + 10);
         check->SetLeft(120);
         box.AddObject(std::move(check));
       }},
  });
}

// A test's questions: containers in the scroll box's content, each holding containers (the
// answers) that hold the check boxes. A tick two levels below the content, in a question wholly
// or partly in sight, shows without any scrolling.
TEST_F(SelfRefresh, ChangesInsideContainersOfScrolledContentShow) {
  auto& box = Window->Add<TRgnScrollBox>(300, 200);
  box.SetPos(20, 20);
  std::vector<TRgnCheckBox*> boxes;
  for (int q = 0; q < 6; ++q) {
    auto question = std::make_unique<TRgnContainer>(260, 90);
    question->SetPos(8, q * 120);  // the second one is cut by the box's lower edge
    for (int a = 0; a < 2; ++a) {
      auto answer = std::make_unique<TRgnContainer>(240, 36);
      answer->SetPos(10, 8 + a * 40);
      auto check = std::make_unique<TRgnCheckBox>(200, 30);
      check->SetCaption("Ответ " + std::to_string(q + 1) + "." + std::to_string(a + 1));
      boxes.push_back(check.get());
      answer->AddChild(std::move(check));
      question->AddChild(std::move(answer));
    }
    box.Content()->AddChild(std::move(question));
  }
  box.UpdateScrollBars();
  Screen.HostIdle();  // the first frame
  ASSERT_TRUE(box.VertBar());

  ExpectEachShownAsAWholeRedraw({
      {"a box in the first question checked", [&] { boxes[1]->SetChecked(true); }},
      {"a box in the partly shown question checked", [&] { boxes[2]->SetChecked(true); }},
      {"scrolled to the end", [&] { box.VertBar()->SetPosition(box.VertBar()->Max() - box.VertBar()->PageSize()); }},
      {"a box in the last question checked", [&] { boxes[11]->SetChecked(true); }},
      {"a box in the last question unchecked", [&] { boxes[11]->SetChecked(false); }},
      {"a box in the question before checked", [&] { boxes[8]->SetChecked(true); }},
  });
}

}  // namespace
