// The list (rows, scrolling, selection by click) and the combo box with its pop-up.
#include <gtest/gtest.h>

#include <cmath>

#include "rgn/core/screen.h"
#include "rgn/widgets/combo_box.h"
#include "rgn/widgets/list.h"

namespace {

// "Wq" spans both ascender and descender; its height, rounded to the nearest pixel, is the row
// height h the list tests use.
int WqHeight(const TFont& font) { return int(std::nearbyint(TextHeight(font, "Wq"))); }

// A screen with one window; `Put` moves objects into it.
struct TTestScreen {
  TRgnScreen Screen{800, 600};
  TRgnWindow* Window =
      static_cast<TRgnWindow*>(Screen.AddWindow(std::make_unique<TRgnWindow>(700, 560, 10, 10)));
  template <class T, class... Args>
  T& Put(int x, int y, Args&&... args) {
    T& obj = Window->Add<T>(std::forward<Args>(args)...);
    obj.SetPos(x, y);
    return obj;
  }
  // Sends down, click and up at the same point, 3 pixels into the object by default, as a host
  // reports a click.
  void Click(TRgnObject* obj, int dx = 3, int dy = 3) {
    const int x = obj->AbsLeft() + dx, y = obj->AbsTop() + dy;
    Screen.HostMouseDown(TMouseButton::Left, 0, x, y);
    Screen.HostClick();
    Screen.HostMouseUp(TMouseButton::Left, 0, x, y);
  }
};

// Item ids are 100 + i. Rows are built only by ItemsChanged, so it must follow the adds.
void Fill(TRgnList& list, int count) {
  for (int i = 0; i < count; ++i) list.AddItem(100 + i, "Item " + std::to_string(i));
  list.ItemsChanged();
}

}  // namespace

// The geometry of the list in rows of h = Round(TextHeight("Wq")): a panel of 6h + 2 shows 7 rows
// (rounded up), the seventh cut by h - 2 until the list is scrolled.
TEST(List, SelectionScrollsTheItemIntoTheLastRowAndShiftsRowsFlushWithTheBottom) {
  TRgnList list(200, 100);
  const int h = WqHeight(list.Font());
  // VisibleCount rounds up: (6h + 2) / h shows 7 rows.
  list.SetHeight(6 * h + 4);  // panel = height - 2 = 6h + 2
  ASSERT_EQ(list.Panel()->Height(), 6 * h + 2);
  Fill(list, 20);
  ASSERT_EQ(list.VisibleCount(), 7);
  EXPECT_DOUBLE_EQ(list.ScrollBar()->Max(), 20);
  EXPECT_DOUBLE_EQ(list.ScrollBar()->PageSize(), 7);
  EXPECT_EQ(list.Rows().size(), 7u);

  struct {
    int Select, TopIndex, PixelOffset;
  } steps[] = {{15, 9, h - 2}, {2, 0, 0}, {19, 13, h - 2}, {6, 0, 0}, {7, 1, h - 2}};
  int changes = 0;
  list.OnChange = [&](TRgnObject*) { ++changes; };
  for (const auto& s : steps) {
    SCOPED_TRACE("select " + std::to_string(s.Select));
    list.SetItemIndex(s.Select);
    EXPECT_EQ(list.TopIndex(), s.TopIndex);
    EXPECT_EQ(list.PixelOffset(), s.PixelOffset);
    const TRgnListGraphicItem* last = list.Rows().back();
    // The last row shows item 6 while TopIndex is 0, otherwise the selected item.
    EXPECT_EQ(last->ItemIndex(), s.Select < 7 ? 6 : s.Select);
    if (s.TopIndex > 0) {
      EXPECT_EQ(last->Bottom(), list.Panel()->Height());
    }
    for (const TRgnListGraphicItem* row : list.Rows()) {
      EXPECT_EQ(row->Selected(), row->ItemIndex() == s.Select);
      EXPECT_EQ(row->Caption(), "Item " + std::to_string(row->ItemIndex()));
    }
  }
  // Five different selections fire five times; selecting 7 again fires nothing.
  EXPECT_EQ(changes, 5);
  list.SetItemIndex(7);  // unchanged: nothing
  EXPECT_EQ(changes, 5);
}

// Rows are built only for items that exist, and ItemAt returns null outside 0..Count - 1 in both
// directions.
TEST(List, ItemsChangedBuildsOnlyTheRowsThatFitAndNoneForAnEmptyList) {
  TRgnList list(200, 100);
  EXPECT_TRUE(list.Rows().empty());
  list.ItemsChanged();
  EXPECT_TRUE(list.Rows().empty());
  EXPECT_EQ(list.ItemAt(0), nullptr);
  Fill(list, 3);
  EXPECT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(list.ItemAt(2)->Id, 102);
  EXPECT_EQ(list.ItemAt(3), nullptr);
  EXPECT_EQ(list.ItemAt(-1), nullptr);
}

// Clear drops the items and rows but keeps ItemIndex. The refill then scrolls as a selection
// would: 15 - 6 = 9.
TEST(List, ClearKeepsItemIndexAndALaterRefillScrollsToIt) {
  TRgnList list(200, 100);
  const int h = WqHeight(list.Font());
  list.SetHeight(6 * h + 4);
  Fill(list, 20);
  list.SetItemIndex(15);
  list.Clear();
  EXPECT_EQ(list.ItemIndex(), 15);
  EXPECT_TRUE(list.Rows().empty());
  Fill(list, 20);
  EXPECT_EQ(list.TopIndex(), 9);
  EXPECT_EQ(list.Rows().back()->ItemIndex(), 15);
  // Fewer items than the kept index: rows past the items stay empty instead of failing.
  list.Clear();
  Fill(list, 10);
  // With 10 items and index 15 kept, rows past item 9 find no item through ItemAt.
  for (const TRgnListGraphicItem* row : list.Rows())
    if (!list.ItemAt(row->ItemIndex())) {
      EXPECT_EQ(row->Caption(), "");
    }
}

// The recorded values show ItemIndex is already updated when OnChange runs. Clicking the selected
// row fires nothing.
TEST(List, ClickOnARowSelectsItsItemOnce) {
  TTestScreen s;
  TRgnList& list = s.Put<TRgnList>(20, 50, 200, 100);
  Fill(list, 5);
  std::vector<int> changes;
  list.OnChange = [&](TRgnObject*) { changes.push_back(list.ItemIndex()); };
  s.Click(list.Rows()[3]);
  s.Click(list.Rows()[3]);  // already selected: nothing
  s.Click(list.Rows()[1]);
  EXPECT_EQ(changes, (std::vector<int>{3, 1}));
  EXPECT_TRUE(list.Rows()[1]->Selected());
  EXPECT_FALSE(list.Rows()[3]->Selected());
}

TEST(CommonItem, HighlightedLookWhenHoveredOrSelected) {
  // A lone row with no screen, checked at its centre pixel.
  TRgnListGraphicItem row(100, 20);
  row.SetHighlightColor(0xFF00FF00);
  row.Draw();  // the first picture of the row
  EXPECT_EQ(row.Buffer()->Pixel(50, 10), 0u);
  row.SetSelected(true);
  EXPECT_EQ(row.Buffer()->Pixel(50, 10), 0xFF00FF00u);
  row.SetSelected(false);
  row.MouseEnter();
  // Hovering alone highlights; leaving an unselected row restores the plain look.
  EXPECT_EQ(row.Buffer()->Pixel(50, 10), 0xFF00FF00u);
  row.MouseLeave();
  EXPECT_EQ(row.Buffer()->Pixel(50, 10), 0u);
}

// --- Combo box -----------------------------------------------------------------------------

namespace {
// Places the box at (30, 60), 180 x 24, with ids 7, 8 and 9.
TRgnComboBox& ThreeItems(TTestScreen& s) {
  TRgnComboBox& box = s.Put<TRgnComboBox>(30, 60, 180, 24);
  box.List()->AddItem(7, "Первый");
  box.List()->AddItem(8, "Второй");
  box.List()->AddItem(9, "Третий");
  return box;
}
}  // namespace

// Opening moves the list into the drop window, which becomes the screen's pop-up directly under
// the box. The list sizes for 6 visible rows while building only the 3 that have items.
TEST(ComboBox, DropDownShowsSixRowsWithTheSelectedOneMarked) {
  TTestScreen s;
  TRgnComboBox& box = ThreeItems(s);
  box.SelectById(8);
  s.Click(box.Button());
  ASSERT_NE(box.DropWindow(), nullptr);
  EXPECT_EQ(box.List()->Parent(), box.DropWindow());
  EXPECT_EQ(s.Screen.Popup(), box.DropWindow());
  EXPECT_EQ(box.List()->VisibleCount(), 6);
  EXPECT_EQ(box.DropWindow()->Height(), box.List()->Height());
  EXPECT_EQ(box.DropWindow()->Left(), box.AbsLeft());
  EXPECT_EQ(box.DropWindow()->Top(), box.AbsTop() + box.Height());
  ASSERT_EQ(box.List()->Rows().size(), 3u);
  EXPECT_FALSE(box.List()->Rows()[0]->Selected());
  EXPECT_TRUE(box.List()->Rows()[1]->Selected());
  EXPECT_FALSE(box.List()->Rows()[2]->Selected());
}

// Choosing a new item closes the pop-up and moves the list back into the box at Top = 24 + 1. The
// box, not the list, is OnChange's sender.
TEST(ComboBox, ChoosingAnItemClosesThePopUpAndReturnsTheList) {
  TTestScreen s;
  TRgnComboBox& box = ThreeItems(s);
  int changes = 0;
  box.OnChange = [&](TRgnObject* sender) {
    EXPECT_EQ(sender, &box);
    ++changes;
  };
  s.Click(box.Label());
  ASSERT_NE(box.DropWindow(), nullptr);
  s.Click(box.List()->Rows()[2]);
  EXPECT_EQ(box.DropWindow(), nullptr);
  EXPECT_EQ(box.List()->Parent(), &box);
  EXPECT_EQ(box.List()->Top(), box.Height() + 1);
  EXPECT_EQ(box.Text(), "Третий");
  EXPECT_EQ(box.SelectedId(), 9);
  EXPECT_EQ(changes, 1);
  // FlushClosed frees the closed pop-up; the box's own SetItemIndex afterwards still fires
  // OnChange.
  s.Screen.FlushClosed();
  // Selecting from code later must not reach for the closed pop-up.
  box.SetItemIndex(0);
  EXPECT_EQ(box.Text(), "Первый");
  EXPECT_EQ(changes, 2);
}

// Clicking the item already chosen keeps the pop-up open without firing. A click elsewhere in the
// window closes it, also without firing.
TEST(ComboBox, ChoosingTheSelectedItemKeepsThePopUpAndAClickOutsideClosesIt) {
  TTestScreen s;
  TRgnComboBox& box = ThreeItems(s);
  box.SelectById(7);
  int changes = 0;
  box.OnChange = [&](TRgnObject*) { ++changes; };
  s.Click(box.Button());
  ASSERT_NE(box.DropWindow(), nullptr);
  s.Click(box.List()->Rows()[0]);
  EXPECT_NE(box.DropWindow(), nullptr);
  EXPECT_EQ(changes, 0);
  s.Click(s.Window, 400, 400);
  EXPECT_EQ(box.DropWindow(), nullptr);
  EXPECT_EQ(box.List()->Parent(), &box);
  EXPECT_EQ(changes, 0);
  s.Screen.FlushClosed();
  s.Click(box.Button());  // opens again after the old pop-up is gone
  EXPECT_NE(box.DropWindow(), nullptr);
}

// With no items, both selectors do nothing. With items, an unknown id or text falls back to index
// 0, and text must match exactly, case and trailing space included.
TEST(ComboBox, SelectByIdAndTextFallBackToTheFirstItemAndIgnoreAnEmptyList) {
  TTestScreen s;
  TRgnComboBox& box = s.Put<TRgnComboBox>(30, 60, 180, 24);
  EXPECT_EQ(box.SelectedItem(), nullptr);
  EXPECT_EQ(box.SelectedId(), 0);
  box.SelectById(5);
  box.SelectByText("x");
  EXPECT_EQ(box.List()->ItemIndex(), -1);
  box.List()->AddItem(7, "Первый");
  box.List()->AddItem(8, "Второй");
  box.List()->AddItem(9, "второй");
  int changes = 0;
  box.OnChange = [&](TRgnObject*) { ++changes; };
  struct {
    const char* Id;
    bool ById;
    int Key;
    const char* Text;
    int Index;
  } cases[] = {
      {"known id", true, 9, "", 2},
      {"unknown id: first item", true, 42, "", 0},
      {"text, case-sensitive", false, 0, "второй", 2},
      {"exact text", false, 0, "Второй", 1},
      {"unknown text: first item", false, 0, "Второй ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    // Each case starts from no selection. Setting the index on the list itself, like SelectById
    // and SelectByText, fires no OnChange on the box.
    box.List()->SetItemIndex(-1);
    if (c.ById) box.SelectById(c.Key); else box.SelectByText(c.Text);
    EXPECT_EQ(box.List()->ItemIndex(), c.Index);
    EXPECT_EQ(box.Text(), box.List()->ItemAt(c.Index)->Text);
  }
  EXPECT_EQ(changes, 0);
}

// Deleting the box while its pop-up is open must clear the screen's pop-up. The later outside
// click must find nothing freed to reach.
TEST(ComboBox, DestroyedWhileDroppedDownLeavesNoDanglingPopUp) {
  TTestScreen s;
  TRgnComboBox& box = ThreeItems(s);
  s.Click(box.Button());
  ASSERT_NE(box.DropWindow(), nullptr);
  s.Window->DeleteChild(&box);
  s.Screen.FlushClosed();
  EXPECT_EQ(s.Screen.Popup(), nullptr);
  s.Click(s.Window, 400, 400);
}

TEST(ComboBox, ListWidthFollowsTheBoxUnlessSet) {
  TRgnComboBox box(180, 24);
  // Width 0 returns the list to the box's width.
  box.SetListWidth(300);
  EXPECT_EQ(box.List()->Width(), 300);
  box.SetListWidth(0);
  EXPECT_EQ(box.List()->Width(), 180);
}

// The open pop-up from the keyboard and the wheel: the keys move the selection and scroll the
// list as far as it takes to show it, Enter chooses (once), Escape goes back to the choice the
// pop-up opened with; the wheel over the list scrolls it one item a notch, within its ends.
TEST(ComboBox, AnOpenPopUpScrollsWithTheKeysAndTheWheel) {
  TTestScreen s;
  TRgnComboBox& box = s.Put<TRgnComboBox>(30, 60, 180, 24);
  for (int i = 0; i < 26; ++i) box.List()->AddItem(100 + i, "Item " + std::to_string(i));
  // Id 102 is index 2, which is the choice Escape restores later.
  box.SelectById(102);
  int changes = 0;
  box.OnChange = [&](TRgnObject*) { ++changes; };
  const auto press = [&](int k) {
    int key = k;
    s.Screen.HostKeyDown(key, 0);
  };
  // The drop button is a tab stop: Down on it opens the pop-up.
  box.Button()->SetFocus();
  press(vk::Down);
  ASSERT_NE(box.DropWindow(), nullptr);
  TRgnList& list = *box.List();
  // whole counts the fully visible rows, while VisibleCount also counts a partly visible one. Page
  // Down moves the index by VisibleCount - 1 and scrolls until it fits in the last whole row: top
  // = index - whole + 1 = 3 + VisibleCount - whole.
  const int whole = list.Panel()->Height() / list.ItemHeight();
  const struct {
    const char* Id;
    int Key, Index, Top;
  } steps[] = {
      {"Down", vk::Down, 3, 0},
      {"Page Down", vk::Next, 3 + list.VisibleCount() - 1, 3 + list.VisibleCount() - whole},
      {"End", vk::End, 25, 26 - whole},
      {"Down at the end: nothing", vk::Down, 25, 26 - whole},
      {"Home", vk::Home, 0, 0},
      {"Up at the top: nothing", vk::Up, 0, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Id);
    press(step.Key);
    EXPECT_EQ(list.ItemIndex(), step.Index);
    EXPECT_EQ(list.TopIndex(), step.Top);
    for (const TRgnListGraphicItem* row : list.Rows()) EXPECT_EQ(row->Selected(), row->ItemIndex() == step.Index);
    EXPECT_EQ(changes, 0);
    // Browsing moves only the list's selection; the box's text and OnChange wait for a choice.
    EXPECT_EQ(box.Text(), "Item 2");
  }
  // The wheel over the list.
  const TPoint over{box.DropWindow()->Left() + 20, box.DropWindow()->Top() + 20};
  // After Home, three notches down give top 3, one per notch. Five notches up stop at 0.
  for (int i = 0; i < 3; ++i) s.Screen.HostMouseWheel(true, 0, over);
  EXPECT_EQ(list.TopIndex(), 3);
  for (int i = 0; i < 5; ++i) s.Screen.HostMouseWheel(false, 0, over);
  EXPECT_EQ(list.TopIndex(), 0);
  // Escape: the choice the pop-up opened with, nothing fired.
  press(vk::Down);
  press(vk::Escape);
  EXPECT_EQ(box.DropWindow(), nullptr);
  EXPECT_EQ(box.SelectedId(), 102);
  EXPECT_EQ(changes, 0);
  s.Screen.FlushClosed();
  // Enter chooses.
  press(vk::Down);
  press(vk::Down);
  press(vk::Return);
  EXPECT_EQ(box.DropWindow(), nullptr);
  EXPECT_EQ(box.Text(), "Item 3");
  EXPECT_EQ(changes, 1);
}
