// The record list over rows kept in memory (no database): rows, keys, wheel, GotoRecord, Reload,
// clicks, and a re-query that fails. The list over a real query is tested in tests/app.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dialogs/scripted_dialogs.h"
#include "rgn/core/button.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/combo_box.h"
#include "rgn/widgets/record_list.h"

namespace {

// Rows in memory whose next re-query can be made to fail, as a query's does when the server is
// gone.
class TFailingRows : public TRgnMemoryRows {
 public:
  using TRgnMemoryRows::TRgnMemoryRows;
  std::string FailNextReopen;  // non-empty: the next Reopen closes the rows and throws this message

  void Reopen() override {
    if (FailNextReopen.empty()) return TRgnMemoryRows::Reopen();
    Close();
    const std::string reason = std::move(FailNextReopen);
    FailNextReopen.clear();
    throw std::runtime_error(reason);
  }
};

// 400 x 271: the rows panel is 230 high and holds exactly ten 24-pixel rows (23 apart).
constexpr int kListW = 400, kListH = 271;

class RecordList : public ::testing::Test {
 protected:
  void SetUp() override {
    Window = static_cast<TRgnWindow*>(Screen.AddWindow(std::make_unique<TRgnWindow>(700, 560, 10, 10)));
  }
  void TearDown() override { SetDialogs(nullptr); }

  // Records 1..count of (id, name): "n", "Запись n".
  static std::vector<std::vector<std::string>> Numbered(int count) {
    std::vector<std::vector<std::string>> records;
    for (int i = 1; i <= count; ++i) records.push_back({std::to_string(i), "Запись " + std::to_string(i)});
    return records;
  }
  // A list with its own rows 1..count (id, name), columns declared, opened.
  TRgnDBRecordList& Make(int count, bool columns = true) {
    return MakeWith({"id", "name"}, Numbered(count), columns);
  }
  TRgnDBRecordList& MakeWith(std::vector<std::string> fields, std::vector<std::vector<std::string>> records,
                             bool columns = true, bool open = true) {
    auto& list = Window->Add<TRgnDBRecordList>(kListW, kListH);
    list.SetPos(20, 50);
    auto rows = std::make_unique<TFailingRows>(std::move(fields));
    rows->SetRecords(std::move(records));
    Rows = rows.get();
    list.TakeDataSet(std::move(rows));
    if (columns) {
      list.AddColumn("id", "#", 40);
      list.AddColumn("name", "Название", 200);
    }
    if (open) Rows->Open();
    return list;
  }

  int Focused(const TRgnDBRecordList& list) const {
    for (int i = 0; i < list.RowCount(); ++i)
      if (list.Row(i)->IsFocused()) return i;
    return -1;
  }
  void Press(int key) {
    TKeyMsg msg{key};
    Screen.HostPreKeyDown(msg);
    Screen.HostKeyDown(key, 0);
  }
  void Wheel(bool down) { Screen.HostMouseWheel(down, 0, TPoint{100, 100}); }
  void Click(TRgnObject* obj, bool twice = false) {
    const int x = obj->AbsLeft() + 10, y = obj->AbsTop() + 5;
    Screen.HostMouseDown(TMouseButton::Left, 0, x, y);
    Screen.HostClick();
    Screen.HostMouseUp(TMouseButton::Left, 0, x, y);
    if (!twice) return;
    Screen.HostDblClick();
    Screen.HostMouseDown(TMouseButton::Left, ssDouble, x, y);
    Screen.HostMouseUp(TMouseButton::Left, 0, x, y);
  }

  // The list repaints only what changed (the rows it re-loaded, copied into the panel; the list
  // and the window leave those areas to the panel and the screen composes them from it): the
  // screen must hold what repainting everything gives, and so must the window's picture once it
  // is read.
  ::testing::AssertionResult ShowsWhatAWholeRepaintShows(TRgnDBRecordList& list) {
    auto shown = [&] {
      const std::uint8_t* p = Screen.BackBuffer().Data();
      return std::vector<std::uint8_t>(p, p + std::size_t(Screen.BackBuffer().Stride()) * Screen.BackBuffer().Height());
    };
    auto windowPicture = [&] {
      const TBitmap& b = *Window->Buffer();
      return std::vector<std::uint32_t>(b.Data(), b.Data() + std::size_t(b.Width()) * b.Height());
    };
    const std::vector<std::uint8_t> partial = shown();
    const std::vector<std::uint32_t> partialWindow = windowPicture();
    for (int i = 0; i < list.RowCount(); ++i) list.Row(i)->Draw();
    list.RowsPanel()->Draw();
    list.Draw();
    Window->Draw();
    Screen.Compose(false);
    const std::vector<std::uint8_t> whole = shown();
    if (partialWindow != windowPicture()) return ::testing::AssertionFailure() << "the window's picture differs";
    const auto diff = std::mismatch(partial.begin(), partial.end(), whole.begin());
    if (diff.first == partial.end()) return ::testing::AssertionSuccess();
    const long byte = diff.first - partial.begin();
    return ::testing::AssertionFailure() << "first different pixel at (" << byte % Screen.BackBuffer().Stride() / 3
                                         << ", " << byte / Screen.BackBuffer().Stride() << ")";
  }

  TFailingRows* Rows = nullptr;  // the rows of the last list made
  TRgnScreen Screen{800, 600};
  TRgnWindow* Window = nullptr;
};

}  // namespace

TEST_F(RecordList, FewRecordsMakeFewRowsAndAFullThumb) {
  TRgnDBRecordList& list = Make(3);
  ASSERT_EQ(list.RowCount(), 3);
  EXPECT_DOUBLE_EQ(list.VertBar()->Max(), 3);
  EXPECT_DOUBLE_EQ(list.VertBar()->PageSize(), 3);
  EXPECT_EQ(list.VertBar()->ThumbLength(), list.VertBar()->Height());
  EXPECT_EQ(list.Row(2)->Values()[1].Text, "Запись 3");
  Click(list.Row(2));
  Press(vk::Down);  // last row, nothing below
  EXPECT_EQ(list.TopRecord(), 0);
  EXPECT_EQ(Focused(list), 2);
  EXPECT_EQ(list.CurrentRecNo(), 3);
}

// Every move to another record also tells the list's detail (OnCurrentChange); a key that moves
// nothing tells nothing.
TEST_F(RecordList, KeysMoveTheFocusWithinTheRowsAndScrollAtTheirEdges) {
  TRgnDBRecordList& list = Make(100);
  ASSERT_EQ(list.RowCount(), 10);
  Click(list.Row(0));
  int changes = 0;
  list.OnCurrentChange = [&](TRgnObject*) { ++changes; };
  struct {
    const char* Id;
    int Key, TopRecord, FocusedRow;
  } steps[] = {
      {"Down inside", vk::Down, 0, 1},
      {"Page Down inside: to the last row", vk::Next, 0, 9},
      {"Down on the last row scrolls one", vk::Down, 1, 9},
      {"Page Down on the last row scrolls a page", vk::Next, 11, 9},
      {"Page Up inside: to the first row", vk::Prior, 11, 0},
      {"Up on the first row scrolls one", vk::Up, 10, 0},
      {"Page Up on the first row scrolls a page", vk::Prior, 0, 0},
      {"Up at the very top: nothing", vk::Up, 0, 0},
      {"Page Up at the very top: nothing", vk::Prior, 0, 0},
      {"Up inside", vk::Down, 0, 1},
  };
  int recordBefore = list.CurrentRecNo();
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Id);
    changes = 0;
    Press(s.Key);
    EXPECT_EQ(changes, s.TopRecord + s.FocusedRow + 1 == recordBefore ? 0 : 1);
    recordBefore = s.TopRecord + s.FocusedRow + 1;
    EXPECT_EQ(list.TopRecord(), s.TopRecord);
    ASSERT_EQ(Focused(list), s.FocusedRow);
    const int recNo = s.TopRecord + s.FocusedRow + 1;
    EXPECT_EQ(list.CurrentRecNo(), recNo);
    EXPECT_EQ(Rows->RecNo(), recNo);  // the query stands on the focused record
    EXPECT_EQ(list.Row(0)->RecNo(), s.TopRecord + 1);
    EXPECT_DOUBLE_EQ(list.VertBar()->Position(), s.TopRecord);
  }
}

// Moving the bar keeps the focused row in its place showing another record, which becomes the
// chosen one: the detail is told once per move, and not at all when no row has the focus.
TEST_F(RecordList, MovingTheBarTellsTheDetailOfTheNewChosenRecord) {
  TRgnDBRecordList& list = Make(100);
  int changes = 0;
  list.OnCurrentChange = [&](TRgnObject*) { ++changes; };
  list.VertBar()->SetPositionEx(5, true);
  EXPECT_EQ(changes, 0);
  Click(list.Row(1));
  changes = 0;
  list.VertBar()->SetPositionEx(20, true);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.CurrentRecNo(), 22);
  EXPECT_EQ(Rows->RecNo(), 22);
  Press(vk::Down);  // a key tells it once, as before
  EXPECT_EQ(changes, 2);
}

TEST_F(RecordList, PageDownStopsWithTheLastRecordInTheLastRow) {
  TRgnDBRecordList& list = Make(100);
  Click(list.Row(9));
  std::vector<int> tops;
  for (int i = 0; i < 11; ++i) {
    Press(vk::Next);
    tops.push_back(list.TopRecord());
  }
  EXPECT_EQ(tops, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 90, 90}));
  EXPECT_EQ(list.Row(9)->RecNo(), 100);
  EXPECT_EQ(Rows->Integer(0), 100);
}

TEST_F(RecordList, EachStepShowsWhatAWholeRepaintShows) {
  TRgnDBRecordList& list = Make(100);
  Screen.Compose(true);
  struct {
    const char* Id;
    std::function<void()> Step;
  } steps[] = {
      {"click on the fifth row", [&] { Click(list.Row(4)); }},
      {"Page Down inside", [&] { Press(vk::Next); }},
      {"Page Down on the last row", [&] { Press(vk::Next); }},
      {"Down on the last row", [&] { Press(vk::Down); }},
      {"wheel up on the last row", [&] { Wheel(false); }},
      {"Page Up twice", [&] { Press(vk::Prior); Press(vk::Prior); }},
      {"GotoRecord past the rows", [&] { list.GotoRecord(77); }},
      {"Reload with a re-query", [&] { list.Reload(true); }},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Id);
    s.Step();
    EXPECT_TRUE(ShowsWhatAWholeRepaintShows(list));
  }
}

// Opening a list that is already on the screen lays its header and rows panel out anew, narrower
// or wider than before: the list may leave the panel's place to the panel (the screen composes it
// from there) and copy only the rest, which must show what repainting everything shows.
TEST_F(RecordList, OpeningOnTheScreenShowsWhatAWholeRepaintShows) {
  TRgnDBRecordList& list = MakeWith({"id", "name"}, Numbered(100), true, false);
  Screen.Compose(true);
  const struct {
    const char* Id;
    int NameWidth;
  } steps[] = {
      {"columns narrower than the list", 200},
      {"the same columns again", 200},
      {"columns wider than the list", 500},
      {"columns that fill the list but for the bar", 330},
      {"narrower again", 120},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Id);
    Rows->Close();
    list.SetColumnWidth(1, s.NameWidth);
    Rows->Open();
    ASSERT_EQ(list.RowCount(), 10);
    EXPECT_TRUE(ShowsWhatAWholeRepaintShows(list));
  }
}

// Rows redraw only the cells whose text changed, over what the old text left: every cell must
// still show exactly what drawing its own text gives, after values change and after a column
// changes its width.
TEST_F(RecordList, CellsShowTheirOwnTextsWhenValuesOrColumnWidthsChange) {
  TRgnDBRecordList& list = Make(30);
  auto sameAsDrawn = [&](const TRgnDBRecordItem& row, std::size_t column) {
    const TRgnObject& label = *list.Header()->Items()[column];
    const TRect cell{label.Left(), 2, label.Right(), row.Height() - 2};
    TBitmap drawn(row.Width(), row.Height());
    DrawTextOnBitmap(drawn, row.Font(), row.Values()[column].Text, cell,
                     TTextStyle{.Color = ColorRefToARGB(row.Font().Color, 255),
                                .LineAlignment = saCenter,
                                .Trimming = TStringTrimming::EllipsisCharacter,
                                .Flags = 0x2000});
    for (int y = cell.Top; y < cell.Bottom; ++y)
      for (int x = cell.Left; x < cell.Right; ++x)
        if (drawn.Row(y)[x] != row.Buffer()->Row(y)[x]) return false;
    return true;
  };
  struct {
    const char* Id;
    std::vector<std::string> Names;  // the name of record n is Names[n % 3]
    int NameWidth;
    const char* SomeName;  // a value the rows must show
  } steps[] = {
      {"repeated values", {"Иванов", "Ёлкина Пётр", "Ww"}, 200, "Ёлкина Пётр"},
      {"the same values again", {"Иванов", "Ёлкина Пётр", "Ww"}, 200, "Ww"},
      {"changed values", {"Иванова", "Ёлкин Пётр", "WW"}, 200, "Ёлкин Пётр"},
      {"a narrower column: ellipses", {"Иванова", "Ёлкин Пётр", "WW"}, 45, "Иванова"},
      {"the wider column again", {"Иванова", "Ёлкин Пётр", "WW"}, 200, "WW"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Id);
    Rows->Close();
    list.SetColumnWidth(1, s.NameWidth);
    TRgnMemoryRows::TRecords records;
    for (int n = 1; n <= 30; ++n) records.push_back({std::to_string(n), s.Names[std::size_t(n % 3)]});
    Rows->SetRecords(std::move(records));
    Rows->Open();
    ASSERT_EQ(list.RowCount(), 10);
    bool shown = false;
    for (int i = 0; i < list.RowCount(); ++i) {
      const TRgnDBRecordItem& row = *list.Row(i);
      shown = shown || row.Values()[1].Text == s.SomeName;
      for (std::size_t column = 0; column < 2; ++column)
        EXPECT_TRUE(sameAsDrawn(row, column)) << "row " << i << " column " << column;
    }
    EXPECT_TRUE(shown);
  }
}

TEST_F(RecordList, WheelMovesByAQuarterOfTheRowsAndStopsAtBothEnds) {
  TRgnDBRecordList& list = Make(100);
  int changes = 0;
  list.OnCurrentChange = [&](TRgnObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  };
  Click(list.Row(0));
  Wheel(false);  // first row at the top: nothing moves
  EXPECT_EQ(list.TopRecord(), 0);
  EXPECT_EQ(Focused(list), 0);
  EXPECT_EQ(changes, 0);
  Wheel(true);  // not the last row: the focus goes to the last row
  EXPECT_EQ(list.TopRecord(), 0);
  EXPECT_EQ(Focused(list), 9);
  EXPECT_EQ(changes, 1);
  Wheel(true);  // last row: the rows move by 10 div 4 = 2
  EXPECT_EQ(list.TopRecord(), 2);
  EXPECT_EQ(list.CurrentRecNo(), 12);
  EXPECT_EQ(Rows->RecNo(), 12);
  EXPECT_EQ(changes, 2);
  for (int i = 0; i < 60; ++i) Wheel(true);
  EXPECT_EQ(list.TopRecord(), 90);  // never past the end
  EXPECT_EQ(list.CurrentRecNo(), 100);
  Wheel(false);  // to the first row
  EXPECT_EQ(Focused(list), 0);
  Wheel(false);
  EXPECT_EQ(list.TopRecord(), 88);
  for (int i = 0; i < 60; ++i) Wheel(false);
  EXPECT_EQ(list.TopRecord(), 0);
  EXPECT_EQ(list.CurrentRecNo(), 1);
}

TEST_F(RecordList, GotoRecordBringsARecordIntoTheLastOrFirstRow) {
  TRgnDBRecordList& list = Make(100);
  struct {
    const char* Id;
    int RecNo, TopRecord, FocusedRow;
  } steps[] = {
      {"below: the last row", 50, 40, 9},
      {"in view: only the focus moves", 45, 40, 4},
      {"above: the first row", 20, 19, 0},
      {"0: nothing", 0, 19, 0},
      {"past the end: nothing", 101, 19, 0},
      {"the last record", 100, 90, 9},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Id);
    list.GotoRecord(s.RecNo);
    EXPECT_EQ(list.TopRecord(), s.TopRecord);
    ASSERT_EQ(Focused(list), s.FocusedRow);
    EXPECT_EQ(Rows->RecNo(), s.TopRecord + s.FocusedRow + 1);
  }
  // The last row is shown whole: the rows were moved up by the part that did not fit.
  EXPECT_EQ(list.Row(9)->Bottom(), list.RowsPanel()->Height());
}

TEST_F(RecordList, RowsPastTheLastRecordShowNothingRatherThanTheirOldValues) {
  TRgnDBRecordList& list = Make(12);
  list.VertBar()->SetPosition(list.VertBar()->Max());  // the bar allows up to Max: 12 records above
  EXPECT_EQ(list.TopRecord(), 12);
  for (int i = 0; i < list.RowCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.Row(i)->RecNo(), 0);
    EXPECT_TRUE(list.Row(i)->Values().empty());
  }
}

TEST_F(RecordList, ReloadAfterADeleteKeepsTheSameRecordNumber) {
  TRgnDBRecordList& list = Make(30);
  list.GotoRecord(15);
  ASSERT_EQ(list.CurrentRecNo(), 15);
  TRgnMemoryRows::TRecords records = Rows->Records();
  records.erase(records.begin() + 14);
  Rows->SetRecords(std::move(records));
  ASSERT_TRUE(list.Reload(true));
  EXPECT_EQ(Rows->RecordCount(), 29);
  EXPECT_EQ(list.CurrentRecNo(), 15);
  EXPECT_EQ(Rows->Integer(0), 16);
  ASSERT_GE(Focused(list), 0);
  EXPECT_EQ(list.Row(Focused(list))->Values()[1].Text, "Запись 16");
}

TEST_F(RecordList, ClickMovesTheQueryBeforeTheEventsFire) {
  TRgnDBRecordList& list = Make(20);
  std::vector<std::pair<int, int>> clicks, doubles;  // (event's record, query's id then)
  list.OnRecordClick = [&](TRgnObject* sender, int recNo) {
    EXPECT_EQ(sender, &list);
    clicks.emplace_back(recNo, Rows->Integer(0));
  };
  list.OnRecordDblClick = [&](TRgnObject*, int recNo) {
    doubles.emplace_back(recNo, Rows->Integer(0));
  };
  Click(list.Row(4));
  Click(list.Row(7), true);
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{5, 5}, {8, 8}}));
  EXPECT_EQ(doubles, (std::vector<std::pair<int, int>>{{8, 8}}));
  EXPECT_EQ(Focused(list), 7);
}

// Two lists in one window (students over their marks): the row chosen in the first stays
// highlighted and current while the focus works in the second; a new query chooses nothing.
TEST_F(RecordList, TheChosenRowStaysHighlightedWhileAnotherListHasTheFocus) {
  TRgnDBRecordList& master = Make(20);
  TRgnMemoryRows* masterRows = Rows;
  TRgnDBRecordList& detail = Make(5);
  detail.SetPos(20, 330);
  Screen.Compose(true);
  auto highlighted = [](const TRgnDBRecordList& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.RowCount(); ++i)
      if (list.Row(i)->Highlighted()) rows.push_back(list.Row(i)->RecNo());
    return rows;
  };
  EXPECT_EQ(master.SelectedRecNo(), 0);  // opened: nothing chosen, nothing highlighted
  EXPECT_TRUE(highlighted(master).empty());
  Click(master.Row(3));
  Click(detail.Row(1));
  EXPECT_EQ(master.SelectedRecNo(), 4);
  EXPECT_EQ(highlighted(master), std::vector<int>{4});
  EXPECT_EQ(highlighted(detail), std::vector<int>{2});
  EXPECT_EQ(masterRows->Integer(0), 4);
  EXPECT_TRUE(ShowsWhatAWholeRepaintShows(master));
  // Scrolling the master by its bar while it lacks the focus keeps the chosen record.
  master.VertBar()->SetPositionEx(2, true);
  EXPECT_EQ(master.SelectedRecNo(), 4);
  EXPECT_EQ(masterRows->Integer(0), 4);
  Click(master.Row(6));
  EXPECT_EQ(highlighted(master), std::vector<int>{master.Row(6)->RecNo()});
  EXPECT_TRUE(ShowsWhatAWholeRepaintShows(master));
  masterRows->Close();
  masterRows->Open();
  EXPECT_EQ(master.SelectedRecNo(), 0);
  EXPECT_TRUE(highlighted(master).empty());
}

TEST_F(RecordList, WithoutDeclaredColumnsTheHeaderNamesEveryFieldAndRowsShowNoValues) {
  TRgnDBRecordList& list = MakeWith({"id", "name", "kind"}, {{"1", "a", "2"}}, false);
  const auto& labels = list.Header()->Items();
  ASSERT_EQ(labels.size(), 3u);
  const char* names[] = {"id", "name", "kind"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    const auto* label = static_cast<const TRgnLabel*>(labels[i].get());
    EXPECT_EQ(label->Left(), 4 + 88 * i);
    EXPECT_EQ(label->Width(), 80);
    EXPECT_EQ(label->Text(), names[i]);
  }
  EXPECT_EQ(list.Header()->Width(), 4 + 88 * 3);
  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_TRUE(list.Row(0)->Values().empty());
}

TEST_F(RecordList, ColumnsShowTheTextsOfTheQueryAndEmptyCellsForNull) {
  // The third record's values are NULL: the source gives them as empty texts.
  TRgnDBRecordList& list =
      MakeWith({"mark", "active"}, {{"зачтено", "есть"}, {"2", "нет"}, {"", ""}}, false, false);
  list.AddColumn("mark", "Оценка", 0);  // width 0 before the rows are open
  list.AddColumn("active", "", 60);
  list.AddColumn("missing", "Нет поля", 60);
  EXPECT_EQ(list.Columns()[0].Width, 0);
  EXPECT_EQ(list.Columns()[1].Caption, "active");
  Rows->Open();
  ASSERT_EQ(list.RowCount(), 3);
  const char* expected[3][3] = {{"зачтено", "есть", ""}, {"2", "нет", ""}, {"", "", ""}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
      EXPECT_EQ(list.Row(r)->Values()[c].Text, expected[r][c]);
    }
  list.AddColumn("mark", "", 0);  // open now: the longest value in "Q" widths
  EXPECT_EQ(list.Columns().back().Width, int(std::nearbyint(TextWidth(list.RowsPanel()->Font(), "Q"))) * 7);
}

TEST_F(RecordList, AFailedRequeryTellsTheErrorShowsNoDialogKeepsNoStaleRowsAndRecovers) {
  auto dialogs = std::make_unique<TScriptedDialogs>(std::vector<std::string>{});
  TScriptedDialogs& shown = *dialogs;
  SetDialogs(std::move(dialogs));
  TRgnDBRecordList& list = Make(30);
  Screen.Compose(true);
  list.GotoRecord(5);
  Rows->FailNextReopen = "Сервер не отвечает";
  EXPECT_FALSE(list.Reload(true));
  EXPECT_TRUE(shown.Shown().empty());  // the caller shows it
  EXPECT_EQ(list.LoadFailure(), "Сервер не отвечает");
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_FALSE(list.LoadError().empty());
  EXPECT_EQ(list.CurrentRecNo(), 0);
  Press(vk::Down);  // keys and wheel on an empty list do nothing
  Wheel(true);
  EXPECT_TRUE(list.Reload(false));

  ASSERT_TRUE(list.Reload(true));
  EXPECT_TRUE(list.LoadError().empty());
  EXPECT_EQ(list.RowCount(), 10);
  EXPECT_EQ(list.CurrentRecNo(), 5);  // where it was before the failure
  EXPECT_EQ(list.Row(0)->Values()[1].Text, "Запись 1");
  EXPECT_TRUE(list.LoadFailure().empty());
  EXPECT_TRUE(shown.Shown().empty());
  EXPECT_TRUE(ShowsWhatAWholeRepaintShows(list));  // no trace of the notice
}

TEST_F(RecordList, ComboFilledTwiceFromRowsListsEveryRecordTwice) {
  auto& box = Window->Add<TRgnComboBox>(200, 24);
  TRgnMemoryRows q({"id", "name"});
  q.SetRecords({{"1", "Вариант 1"}, {"2", "Вариант 2"}, {"3", "Вариант 3"}});
  box.FillFromDataSet(q, "ID", "name");  // opens the rows; field names in any case
  box.FillFromDataSet(q, "id", "name");
  ASSERT_EQ(box.List()->Count(), 6);
  EXPECT_EQ(box.List()->ItemAt(3)->Id, 1);
  EXPECT_EQ(box.List()->ItemAt(5)->Text, "Вариант 3");
  EXPECT_EQ(box.List()->ItemIndex(), -1);
  EXPECT_THROW(box.FillFromDataSet(q, "id", "title"), std::runtime_error);
  EXPECT_EQ(box.List()->Count(), 6);
}

TEST_F(RecordList, AnOpenEmptyListSaysNoDataUntilItHasRecords) {
  TRgnDBRecordList& list = Make(0);
  // Grey text in the middle of the rows, where no column of a record reaches.
  const auto notice = [&] {
    Screen.Update();
    const int midX = list.AbsLeft() + list.Width() / 2, top = list.RowsPanel()->AbsTop() + 8;
    int grey = 0;
    for (int y = top; y < top + 20; ++y)
      for (int x = midX - 40; x < midX + 40; ++x) {
        const std::uint32_t c = Screen.BackBuffer().PixelColor(x, y).Value;
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        grey += r == g && g == b && r >= 0x60 && r <= 0xA0;
      }
    return grey > 10;
  };
  EXPECT_TRUE(notice());
  Rows->SetRecords(Numbered(3));
  ASSERT_TRUE(list.Reload(true));
  EXPECT_FALSE(notice());
  EXPECT_TRUE(ShowsWhatAWholeRepaintShows(list));
  Rows->SetRecords({});
  ASSERT_TRUE(list.Reload(true));
  EXPECT_TRUE(notice());
  EXPECT_TRUE(ShowsWhatAWholeRepaintShows(list));
  Rows->Close();
  EXPECT_FALSE(notice());  // a closed list holds nothing to speak of
}

// The keyboard over two lists and a button: Tab takes each list's rows as one stop, entered at
// the chosen record's row; Enter on a row is its double click and no key press follows it.
TEST_F(RecordList, TabTakesAListAsOneStopAndEnterOpensTheRow) {
  TRgnDBRecordList& first = Make(20);
  TRgnDBRecordList& second = Make(20);
  second.SetPos(20, 330);
  auto& button = Window->Add<TRgnButton>(80, 24, 4, 4);
  button.SetPos(400, 20);
  Click(first.Row(2));
  Press(vk::Down);  // record 4 chosen in the first list
  Click(second.Row(5));
  std::vector<int> opened;
  first.OnRecordDblClick = [&](TRgnObject*, int recNo) { opened.push_back(recNo); };
  const auto tab = [&](TShiftState shift) {
    int key = vk::Tab;
    Screen.HostKeyDown(key, shift);
    char ch = '\t';
    Screen.HostKeyPress(ch);
    int up = vk::Tab;
    Screen.HostKeyUp(up, shift);
  };
  const struct {
    const char* Id;
    TShiftState Shift;
    TRgnInputObject* Focused;
  } steps[] = {
      {"from a row of the second list to the button", 0, &button},
      {"from the button round to the first list's chosen row", 0, first.Row(3)},
      {"on to the second list's chosen row", 0, second.Row(5)},
      {"Shift+Tab back into the first list", ssShift, first.Row(3)},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Id);
    tab(s.Shift);
    EXPECT_EQ(Window->Focused(), s.Focused);
  }
  int key = vk::Return;
  Screen.HostKeyDown(key, 0);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(opened, std::vector<int>{4});
}
