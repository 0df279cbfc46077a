// The page control: tab placement and activation, page lookup, focus leaving a hidden page, and
// tabs taking their pages with them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/host/headless_host.h"
#include "rgn/core/button.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/page_control.h"

namespace {

struct PagesFixture : ::testing::Test {
  THeadlessHost host{500, 400};
  TRgnScreen screen{500, 400, &host};
  TRgnWindow* window = nullptr;
  TRgnPageControl* pages = nullptr;

  void SetUp() override {
    window = static_cast<TRgnWindow*>(screen.AddWindow(std::make_unique<TRgnWindow>(500, 400, 10, 10)));
    pages = &window->Add<TRgnPageControl>(400, 300);
    pages->SetPos(20, 40);
    pages->AddPage("Студенты");
    pages->AddPage("Группы");
    pages->AddPage("Дисциплины");
  }
  std::vector<bool> ActiveTabs() const {
    std::vector<bool> out;
    for (TRgnPageItem* t : pages->Tabs()) out.push_back(t->Active());
    return out;
  }
};

TEST_F(PagesFixture, TabsOverlapByAThirdOfTheTabHeightAndTheLastAddedIsActive) {
  ASSERT_EQ(pages->Tabs().size(), 3u);
  EXPECT_EQ(pages->Tabs()[0]->Left(), 0);
  for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(pages->Tabs()[i]->Left(), pages->Tabs()[i - 1]->Right() - 8);
  EXPECT_EQ(ActiveTabs(), (std::vector<bool>{false, false, true}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pages->PageOf(i)->Visible(), i == 2);
  TRgnPagePanel* page = pages->PageOf(0);
  EXPECT_EQ(page->Left(), 4);
  EXPECT_EQ(page->Top(), 28);
  EXPECT_EQ(pages->PageWidth(), 392);
  EXPECT_EQ(pages->PageHeight(), 268);
  // Inactive tabs are closed by a line along their bottom; the active one opens into its page.
  TRgnPageItem* inactive = pages->Tabs()[0];
  TRgnPageItem* active = pages->Tabs()[2];
  const int mid = inactive->Width() / 2;
  EXPECT_LT(RedOf(inactive->Buffer()->Pixel(mid, 23)), RedOf(inactive->Buffer()->Pixel(mid, 18)) - 0x20);
  EXPECT_GT(RedOf(active->Buffer()->Pixel(active->Width() / 2, 23)),
            RedOf(inactive->Buffer()->Pixel(mid, 23)) + 0x20);
}

TEST_F(PagesFixture, ClickingATabActivatesItAndReportsThePreviousOne) {
  TRgnPageItem* first = pages->Tabs()[0];
  TRgnPageItem* third = pages->Tabs()[2];
  TRgnPageItem *previous = nullptr, *current = nullptr;
  auto controlHandler = first->OnActivate;
  first->OnActivate = [&](TRgnObject* sender, TRgnPageItem* p, TRgnPageItem* c) {
    EXPECT_EQ(sender, nullptr);
    previous = p;
    current = c;
    controlHandler(sender, p, c);
  };
  const int x = pages->AbsLeft() + first->Left() + 20, y = pages->AbsTop() + 10;
  screen.HostMouseDown(TMouseButton::Left, ssLeft, x, y);
  screen.HostMouseUp(TMouseButton::Left, 0, x, y);
  EXPECT_EQ(previous, third);
  EXPECT_EQ(current, first);
  EXPECT_EQ(ActiveTabs(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(pages->PageOf(0)->Visible());
  EXPECT_FALSE(pages->PageOf(2)->Visible());
  EXPECT_EQ(pages->Items().back().get(), first);  // drawn over its neighbours
}

TEST_F(PagesFixture, SetActivePageClampsTheIndex) {
  const struct {
    int index;
    std::vector<bool> active;
  } cases[] = {{-5, {true, false, false}}, {1, {false, true, false}}, {99, {false, false, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    pages->SetActivePage(c.index);
    EXPECT_EQ(ActiveTabs(), c.active);
  }
  TRgnPageControl empty(100, 100);
  empty.SetActivePage(0);
  EXPECT_EQ(empty.PageOf(0), nullptr);
  EXPECT_EQ(empty.PageWidth(), 0);
}

TEST_F(PagesFixture, TheFocusLeavesAPageThatIsHidden) {
  auto& button = pages->PageOf(2)->Add<TRgnButton>(80, 24, 4, 4);
  int exits = 0;
  button.OnExit = [&](TRgnObject*) { ++exits; };
  button.SetFocus();
  pages->SetActivePage(1);
  EXPECT_EQ(window->Focused(), nullptr);
  EXPECT_EQ(exits, 1);
  auto& other = pages->PageOf(1)->Add<TRgnButton>(80, 24, 4, 4);
  other.SetFocus();
  pages->SetActivePage(1);  // already active: nothing changes
  pages->SetActivePage(0);
  EXPECT_EQ(window->Focused(), nullptr);
}

TEST_F(PagesFixture, ATabTakesItsPageWithIt) {
  TRgnPageItem* second = pages->Tabs()[1];
  std::weak_ptr<void> page = second->Page()->Life();
  pages->RemoveAndFree(second);
  EXPECT_TRUE(page.expired());
  EXPECT_EQ(pages->Tabs().size(), 2u);
  EXPECT_EQ(pages->Items().size(), 4u);
  // An unadopted tab frees its own page; destroying the control frees the rest (ASan checks).
  TRgnPageItem loose(80, 24);
  window->DeleteChild(pages);
}

}  // namespace

// The pages from the keyboard: Ctrl+Tab from inside a page (or with nothing focused) shows the
// next page and focuses its tab, Ctrl+Shift+Tab the previous; Left and Right on a tab show the
// one beside it; Tab goes from the tabs into the page shown, never into a hidden one. A click on
// a tab shows its page without taking the focus.
TEST_F(PagesFixture, EveryPageFromTheKeyboard) {
  auto& inFirst = pages->PageOf(0)->Add<TRgnButton>(80, 24, 4, 4);
  auto& inSecond = pages->PageOf(1)->Add<TRgnButton>(80, 24, 4, 4);
  pages->SetActivePage(0);
  const auto key = [&](int k, TShiftState shift) {
    int down = k;
    screen.HostKeyDown(down, shift);
    if (down == vk::Tab) {
      char ch = '\t';
      screen.HostKeyPress(ch);
    }
  };
  const auto active = [&] {
    for (int i = 0; i < 3; ++i)
      if (pages->Tabs()[std::size_t(i)]->Active()) return i;
    return -1;
  };
  const struct {
    const char* Id;
    int Key;
    TShiftState Shift;
    int Active;
    TRgnInputObject* Focused;
  } steps[] = {
      {"Ctrl+Tab with nothing focused", vk::Tab, ssCtrl, 1, pages->Tabs()[1]},
      {"Tab to the last tab", vk::Tab, 0, 1, pages->Tabs()[2]},
      {"Tab into the page shown", vk::Tab, 0, 1, &inSecond},
      {"Tab round to the first tab, past the hidden page", vk::Tab, 0, 1, pages->Tabs()[0]},
      {"Right shows the second page", vk::Right, 0, 1, pages->Tabs()[1]},
      {"Left shows the first", vk::Left, 0, 0, pages->Tabs()[0]},
      {"Left on the first: nothing", vk::Left, 0, 0, pages->Tabs()[0]},
      {"Shift+Tab from the first tab to the end of the page", vk::Tab, ssShift, 0, &inFirst},
      {"Ctrl+Shift+Tab from inside the page wraps to the last", vk::Tab, ssCtrl | ssShift, 2, pages->Tabs()[2]},
      {"Ctrl+Tab wraps to the first", vk::Tab, ssCtrl, 0, pages->Tabs()[0]},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Id);
    key(s.Key, s.Shift);
    EXPECT_EQ(active(), s.Active);
    EXPECT_EQ(window->Focused(), s.Focused);
  }
  // The focused tab wears a ring in the focus colour; a clicked one does not take the focus.
  TRgnPageItem* focusedTab = pages->Tabs()[0];
  const int q = focusedTab->Height() / 4;
  EXPECT_GT(RedOf(focusedTab->Buffer()->Pixel(q + 2, focusedTab->Height() / 2)), 0xE0);
  TRgnPageItem* third = pages->Tabs()[2];
  screen.HostMouseDown(TMouseButton::Left, 0, third->AbsLeft() + third->Width() / 2, third->AbsTop() + 10);
  screen.HostMouseUp(TMouseButton::Left, 0, third->AbsLeft() + third->Width() / 2, third->AbsTop() + 10);
  EXPECT_TRUE(third->Active());
  EXPECT_EQ(window->Focused(), focusedTab);
}
