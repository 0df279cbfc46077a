// A staff page's list, described once: where it stands, the rows a store gives it, its columns,
// the buttons of its tool bar in order (the standard add, edit, delete and refresh among them by
// their pictures, or buttons of the page's own) and the list whose current record it follows.
// AddListPanel builds the box from the description; the pages wire nothing by button index.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/staff_common.h"

class TRgnContainer;

struct TListColumn {
  std::string Field;
  std::string Caption;
  int Width = 0;  // pixels
};

// A field the list does not show, named in the hover hint of a row (the ids vesk-admin asks for).
struct TListHintField {
  std::string Field;
  std::string Caption;
};

// What a button, a double click or a move of the master does, given the list it belongs to.
using TListHandler = std::function<void(TVeskDBRecordListBox& box)>;

// One button of the tool bar: a 24 x 24 picture button in a 28-pixel cell.
struct TListAction {
  enum class TKind { Own, Refresh };
  TKind Kind = TKind::Own;
  std::string Name;  // the button's widget name; empty for none
  std::string Icon;  // picture file under Img/ ("Btn/add.png")
  std::string Hint;
  TListHandler Run;  // Own: what a click does
};

// The standard buttons a page keeps, with its own hint and handler (add, edit, delete), and the
// refresh button: "Обновить список", the list read again; a failure is told as a load failure.
TListAction AddAction(const std::string& hint, TListHandler run);
TListAction EditAction(const std::string& hint, TListHandler run);
TListAction DeleteAction(const std::string& hint, TListHandler run);
TListAction RefreshAction(const std::string& name = "");
// A button of the page's own.
TListAction OwnAction(const std::string& name, const std::string& icon, const std::string& hint,
                      TListHandler run);

struct TListPanel {
  std::string Name{};                  // the box's widget name; empty for none
  std::unique_ptr<TQueryRows> Rows{};  // a store's rows
  int Left = 4, Top = 4, Width = 0, Height = 0;
  std::vector<TListColumn> Columns{};
  std::vector<TListHintField> HintFields{};
  // Without a tool bar the list stands under a one-pixel line.
  bool ToolBar = true;
  std::vector<TListAction> Actions{};  // left to right
  // The list follows the current record of Master (a click, the keys, the wheel): Follow runs
  // each time it moves, after what earlier followers of the same master did.
  TVeskDBRecordListBox* Master = nullptr;
  TListHandler Follow{};
  TListHandler OnOpenRecord{};  // a double click on a record
  // The rows are read at once; a failure is told as a load failure and the list stays empty.
  bool OpenNow = true;
};

// Builds the list box the description gives at its place in `page`: font size 10, rows 26 high,
// tool bar black at alpha 32 with a line at alpha 128.
TVeskDBRecordListBox& AddListPanel(TRgnContainer& page, TListPanel panel);

// Follow for a detail list whose rows are those of the master's current record: its integer
// parameter `param` := the master's field `masterField` (0 without a current record).
TListHandler ReopenWithMasterField(const TVeskDBRecordListBox& master, const std::string& param,
                                  const std::string& masterField);

// The tool-bar button of the action named `name`; null when the list has none.
TRgnButton* ActionButton(const TVeskDBRecordListBox& box, const std::string& name);

// The x just right of the tool bar's last button, where a page puts its own controls.
int ToolBarEnd(const TVeskDBRecordListBox& box);
