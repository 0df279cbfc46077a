// TRgnDBRecordList: the records of an open query as a grid of one-line rows under a header of
// column captions, with a vertical (records) and a horizontal (columns) scroll bar. Only the rows
// that fit exist (TRgnDBRecordItem); scrolling re-loads them from other record numbers, so a
// query of thousands of records costs as many row objects as fit on the screen.
//
// The list binds itself to the query's open and close events, moves the query's current record
// to the row the user clicks or enters (screens read the chosen key from the query in their
// handlers), and takes arrows, Page Up/Down and the wheel on the focused row. It reads only the
// client-side record set; the server is reached by the query's own Open, in Reload.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rgn/core/window.h"
#include "rgn/widgets/row_source.h"
#include "rgn/widgets/scroll_bar.h"

class TRgnDBRecordList;

struct TRgnDBRecListColumn {
  std::string FieldName;
  int Width = 0;  // pixels
  std::string Caption;
  friend bool operator==(const TRgnDBRecListColumn&, const TRgnDBRecListColumn&) = default;
};

struct TFieldValue {
  std::string Text;                      // the field's value as text (NULL: empty)
  std::unique_ptr<std::istringstream> Blob;  // set instead of Text for binary large objects
};

using TRecordEvent = std::function<void(TRgnObject* sender, int recNo)>;

// One row: the values of one record, in column order.
class TRgnDBRecordItem : public TRgnInputObject {
 public:
  TRgnDBRecordItem(int width, int height, TRgnDBRecordList* owner);

  TNotifyEvent OnWheelDown, OnWheelUp;  // after wheel moves

  TRgnDBRecordList* Owner() const { return owner_; }
  const std::vector<TFieldValue>& Values() const { return values_; }  // in column order
  int RecNo() const { return recNo_; }  // record shown, 0 = none

  // Shows record n (1-based); outside 1 .. RecordCount or without an open query the row is
  // emptied (RecNo 0, no values). Moves the query's current record to n.
  void Load(int n, bool draw = true);

  void Draw() override;
  void DoEnter() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  // Enter on a row is its double click (the list's OnRecordDblClick: open, start); the arrow
  // and page keys move the row (TRgnDBRecordList::RowKey).
  void KeyDown(int& key, TShiftState shift) override;
  bool MouseWheelDown(TShiftState shift, TPoint pos) override;
  bool MouseWheelUp(TShiftState shift, TPoint pos) override;
  // The rows are one Tab stop, entered at the selected record's row.
  bool TabGroup() const override { return true; }
  bool TabEntry() const override;

  // The cells joined with "|".
  std::string ShownText() const override;
  // Drawn in the focus colour: focused, or showing the list's selected record.
  bool Highlighted() const;
  bool IsFirst() const;  // first / last child of the rows panel
  bool IsLast() const;

 private:
  // Cell i: under header label i, 2 pixels in from the top and the bottom (row coordinates).
  TRect CellRect(std::size_t i) const;
  TArgb TextColor() const;  // the font's colour with the row's Alpha
  // Draws `text` into the clear cell `cell` (row coordinates); returns the inked rectangle.
  TRect DrawCell(const std::string& text, const TRect& cell, TArgb color);
  // Redraws only the cells whose text changed since the picture was drawn, and marks them
  // changed (MarkChanged); false (nothing done) when the picture cannot be updated so (focus gained or lost,
  // never drawn, another font, colour or column layout): Draw does it whole then.
  bool UpdateCells();

  // What the picture shows, for UpdateCells: each cell's text and where it inked.
  struct TDrawnCell {
    std::string Text;
    TRect Ink;
  };
  TRgnDBRecordList* owner_;
  std::vector<TFieldValue> values_;
  int recNo_ = 0;
  std::vector<TDrawnCell> drawn_;
  std::uint64_t drawnGround_ = 0;  // generation of the column layout it was drawn on; 0: none
  bool drawnFocused_ = false;
  TFont drawnFont_;
  TArgb drawnColor_ = 0;
};

class TRgnDBRecordList : public TRgnContainer {
 public:
  // The rows come from a row source (row_source.h) given with SetDataSet or TakeDataSet; the
  // program's queries are sources through src/screens/query_row_source.h.
  TRgnDBRecordList(int width, int height);
  ~TRgnDBRecordList() override;

  TRecordEvent OnRecordClick, OnRecordDblClick;
  TNotifyEvent OnCurrentChange;  // after a key or wheel move of the focus or of the rows

  TRgnPanel* Header() const { return header_; }        // column captions, (W - 2) x 32 at (1, 1)
  TRgnPanel* RowsPanel() const { return rowsPanel_; }  // holds the rows
  const std::vector<TRgnDBRecListColumn>& Columns() const { return columns_; }  // AddColumn adds
  // If different: store; an open list lays its header and rows out again.
  void SetColumnWidth(int index, int width);
  TRgnScrollBar* VertBar() const { return vertBar_; }  // records
  TRgnScrollBar* HorzBar() const { return horzBar_; }  // columns
  int TopRecord() const { return topRecord_; }  // records above the first row (the first row shows TopRecord + 1)
  int RowHeight() const { return rowHeight_; }  // height of rows created later
  // The fields a row's hover hint names ("Caption: value" a line each), such as the ids that the
  // list does not show as columns; none: rows have no hint. Rows take them when they load.
  const std::vector<TRgnDBRecListColumn>& HintFields() const { return hintFields_; }
  void SetHintFields(std::vector<TRgnDBRecListColumn> fields) { hintFields_ = std::move(fields); }

  // Shows the rows of `dataSet` (not owned; null: none) and takes its OnOpened and OnClosed.
  void SetDataSet(TRgnRowSource* dataSet);
  // The same for a source that the list owns from now on; returns it.
  TRgnRowSource& TakeDataSet(std::unique_ptr<TRgnRowSource> dataSet);
  TRgnRowSource* DataSet() const { return dataSet_; }
  // Declares a column; width 0 on an open query: the field's display width in "Q" widths.
  void AddColumn(const std::string& fieldName, const std::string& caption, int width);
  void SetRowHeight(int h) { rowHeight_ = h; }  // rows made later take it
  // Reopen: re-queries (close, open) and returns to the same record number; otherwise only
  // re-loads the rows. After a failed re-open the list stays empty with a notice instead of old
  // rows and false is returned, LoadFailure() telling why, for the caller to show; a later
  // Reload retries.
  bool Reload(bool reopen);
  void GotoRecord(int recNo);  // into view and focused; nothing outside 1 .. RecordCount
  int CurrentRecNo() const;
  // The record the user chose: the one whose row was last focused. Its row stays highlighted
  // while the focus is in another list; 0 until a row is chosen after the query opened.
  int SelectedRecNo() const { return selected_; }
  // The notice shown instead of rows after a failed re-open; empty when the rows are current.
  const std::string& LoadError() const { return loadError_; }
  // The reason of the last failed re-open (the error's text); empty after a successful one.
  const std::string& LoadFailure() const { return loadFailure_; }

  // Re-loads every row from TopRecord + 1 on (creating them when there are none).
  void FillRows();
  int RowCount() const;
  TRgnDBRecordItem* Row(int i) const;

  void Draw() override;
  void Resize() override;
  // The notice goes over the rows as text: the list repaints whole while it shows and once after
  // it went (it may reach past the rows panel). The outline alone is repainted over whatever part
  // of the children changed.
  bool DrawOverChildren(TBitmap& picture, const TRect& area) override;
  TRect OpaqueArea() const override;

  // Used by the rows.
  void RowKey(TRgnDBRecordItem* row, int key);
  void RowWheel(TRgnDBRecordItem* row, bool down);
  // The row showing `recNo` became the chosen one (it took the focus).
  void Select(int recNo);
  // The rows panel on the screen, once per user action: the rows draw themselves as they load,
  // so only the changed ones are copied into the panel and up to the screen.
  void RefreshRows();

  // Used by the rows' Draw. The picture of an unfocused row before its texts (transparent, the
  // column separators and the bottom line) for rows w x h with `cells` cells; null when the
  // columns are not laid out for that many cells.
  const TBitmap* RowGround(int w, int h, std::size_t cells);
  // Grows each time RowGround draws a new picture (rows drawn on an older one repaint whole).
  std::uint64_t GroundGeneration() const { return groundGeneration_; }

 private:
  void Opened();
  void Closed();
  // An open data set without records shows "нет данных" over the rows; a closed one shows nothing.
  void NoteEmpty();
  void BuildHeader();
  void VertScrolled();
  void HorzScrolled();
  void SetBarPosition();
  void ShowRows();
  struct TQuiet {
    explicit TQuiet(TRgnDBRecordList& list);
    ~TQuiet();
    TRgnDBRecordList& List;
  };
  TRgnPanel* header_ = nullptr;
  TRgnPanel* rowsPanel_ = nullptr;
  std::vector<TRgnDBRecListColumn> columns_;
  TRgnScrollBar* vertBar_ = nullptr;
  TRgnScrollBar* horzBar_ = nullptr;
  int topRecord_ = 0;
  int rowHeight_ = 24;
  std::vector<TRgnDBRecListColumn> hintFields_;
  TRgnRowSource* dataSet_ = nullptr;
  std::unique_ptr<TRgnRowSource> ownDataSet_;
  std::string loadError_;
  std::string loadFailure_;
  bool shownEmpty_ = false;  // "нет данных" is over the rows
  int recNoBeforeError_ = 0;
  int selected_ = 0;   // SelectedRecNo  // record to return to once a failed re-query succeeds
  int quiet_ = 0;      // nesting of user actions under way
  TBitmap ground_;                  // RowGround's picture ...
  std::vector<int> groundKey_;      // ... for this width, height, cell count and column places
  std::uint64_t groundGeneration_ = 0;
  bool dirty_ = false; // a refresh was asked for during one
};
