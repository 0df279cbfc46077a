// The record list: header, rows, scrolling, keys, wheel, GotoRecord and Reload.
//
// Row keys (n = rows, R = RecordCount; "bar" = the vertical bar set to TopRecord with
// notification, which re-loads the rows and puts the query back on the focused row's record):
//   Page Up    first row: TopRecord -= n (not below 0), bar     other row: focus the first row
//   Page Down  last row:  TopRecord += n (not above R - n), bar other row: focus the last row
//   Up         first row: TopRecord -= 1, bar                  other row: focus the previous row
//   Down       last row:  TopRecord += 1, bar                  other row: focus the next row
// Wheel (step = n div 4, at least 1) on the last row moves the rows down by step, on another
// row focuses the last row; wheel up likewise with the first row. Nothing moves past either end.
#include "rgn/widgets/record_list.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/text_measure.h"
#include "platform/text/encoding.h"
#include "rgn/core/event.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"

namespace {
constexpr TArgb kGridLine = 0xFFE0E0E0;
constexpr TArgb kFocusColor = 0xFFFF8000;
constexpr int kHeaderHeight = 32;
constexpr int kAutoWidthCap = 100;  // characters, for a column sized from its longest value
}  // namespace

// --- TRgnDBRecordItem ------------------------------------------------------------------------

TRgnDBRecordItem::TRgnDBRecordItem(int width, int height, TRgnDBRecordList* owner)
    : TRgnInputObject(width, height), owner_(owner) {
  tabStop_ = true;
  if (owner_) font_ = owner_->Font();  // a row writes in its list's font
}

std::string TRgnDBRecordItem::ShownText() const {
  std::string cells;
  for (std::size_t i = 0; i < values_.size(); ++i) cells += (i ? "|" : "") + values_[i].Text;
  return cells;
}

void TRgnDBRecordItem::Load(int n, bool draw) {
  recNo_ = 0;
  // Values of another record must never stay on a row that no longer shows it.
  values_.clear();
  TRgnRowSource* q = owner_->DataSet();
  if (q && q->Active() && n >= 1 && n <= q->RecordCount()) {
    q->SetRecNo(n);
    recNo_ = q->RecNo();
    values_.resize(owner_->Columns().size());
    for (std::size_t i = 0; i < owner_->Columns().size(); ++i) {
      // A declared column whose field the source lacks shows empty cells.
      const int field = q->FieldIndex(owner_->Columns()[i].FieldName);
      if (field < 0) continue;
      if (q->IsBlob(field))
        values_[i].Blob = std::make_unique<std::istringstream>(q->Text(field));
      else
        values_[i].Text = q->Text(field);
    }
  }
  Hint.clear();
  if (recNo_)
    for (const TRgnDBRecListColumn& hint : owner_->HintFields())
      if (const int field = q->FieldIndex(hint.FieldName); field >= 0)
        Hint += (Hint.empty() ? "" : "\n") + hint.Caption + ": " + q->Text(field);
  Name = recNo_ ? "row" + std::to_string(recNo_) : std::string();  // "row<n>" in the named-widget dump
  if (draw && !UpdateCells()) Draw();
}

void TRgnDBRecordItem::Draw() {
  if (TRgnPaintLater::Active()) {
    BeginDraw();
    return;
  }
  const int w = Width(), h = Height();
  const auto& labels = owner_->Header()->Items();
  const std::size_t cells = std::min(values_.size(), labels.size());
  const bool focused = Highlighted();
  // An unfocused row starts from the shared picture of its separators: the texts never touch
  // them (a cell's text is clipped 3 pixels short of its separator and 2 above the bottom line),
  // so drawing them first gives the same pixels as drawing them after the texts.
  // The ground is a picture of logical pixels: at another scale every row draws its own.
  const TBitmap* ground = focused || DrawScale() != 1 ? nullptr : owner_->RowGround(w, h, cells);
  if (ground) {
    // A new row's picture is made as a copy of the ground: clearing it first would only be
    // written over.
    if (!buffer_ || buffer_->Width() != w || buffer_->Height() != h)
      buffer_ = std::make_unique<TBitmap>(*ground);
    else
      std::copy(ground->Data(), ground->Data() + std::size_t(w) * h, buffer_->Data());
    MarkDrawn();
  } else {
    BeginDraw();
  }
  const TArgb textColor = TextColor();
  drawn_.resize(cells);
  for (std::size_t i = 0; i < cells; ++i) {
    drawn_[i].Text = values_[i].Text;
    drawn_[i].Ink = DrawCell(values_[i].Text, CellRect(i), textColor);
  }
  // A focused row is drawn by hand, but on the same column layout as the ground.
  drawnGround_ = ground || owner_->RowGround(w, h, cells) ? owner_->GroundGeneration() : 0;
  drawnFocused_ = focused;
  drawnFont_ = font_;
  drawnColor_ = textColor;
  if (ground) return;
  TCanvas g(*Buffer());
  for (std::size_t i = 1; i < cells; ++i) {
    const float x = float(labels[i]->Left() - 4);
    g.DrawStyledLine(x, 0, x, float(h), kGridLine, 1.0f, lcNoAnchor, lcNoAnchor);
  }
  if (focused) {
    g.FillRoundRect(0, 0, 4, h - 1, 0, 0, 1.0f, 0, kFocusColor);
    g.FillRoundRect(4, 0, w - 4, h - 1, 0, 0, 1.0f, 0, WithAlpha(kFocusColor, 64));
  }
  g.DrawStyledLine(0, float(h - 1), float(w - 1), float(h - 1), kGridLine, 1.0f, lcNoAnchor, lcNoAnchor);
}

TRect TRgnDBRecordItem::CellRect(std::size_t i) const {
  const TRgnObject& label = *owner_->Header()->Items()[i];
  return TRect{label.Left(), 2, label.Right(), Height() - 2};
}

TArgb TRgnDBRecordItem::TextColor() const {
  return ColorRefToARGB(font_.Color, std::uint8_t(std::min<int>(Alpha(), 255)));
}

TRect TRgnDBRecordItem::DrawCell(const std::string& text, const TRect& cell, TArgb color) {
  if (text.empty()) return TRect{};
  const TRect inked = DrawTextOnBitmap(
      *Buffer(), font_, text, cell,
      TTextStyle{
          .Color = color, .LineAlignment = saCenter, .Trimming = TStringTrimming::EllipsisCharacter, .Flags = 0x2000});
  // An upside-down cell (a column narrower than its margins) is no clip at all.
  return cell.Empty() ? TRect{0, 0, Width(), Height()} : inked;
}

bool TRgnDBRecordItem::UpdateCells() {
  const int w = Width(), h = Height();
  const auto& labels = owner_->Header()->Items();
  const std::size_t cells = std::min(values_.size(), labels.size());
  const TArgb textColor = TextColor();
  const bool focused = Highlighted();
  if (DrawScale() != 1) return false;  // cells are renewed by hand in logical pixels only
  if (!buffer_ || buffer_->Width() != w || buffer_->Height() != h || drawnGround_ == 0 ||
      focused != drawnFocused_ || cells != drawn_.size() || !(font_ == drawnFont_) || textColor != drawnColor_)
    return false;
  if (!owner_->RowGround(w, h, cells) || owner_->GroundGeneration() != drawnGround_) return false;
  for (std::size_t i = 0; i < cells; ++i)
    if (CellRect(i).Empty()) return false;
  // Inside a cell the ground is transparent, and a focused row has its veil over the text.
  auto clear = [this](const TRect& r) {
    for (int y = r.Top; y < r.Bottom; ++y) std::fill(buffer_->Row(y) + r.Left, buffer_->Row(y) + r.Right, 0u);
  };
  for (std::size_t i = 0; i < cells; ++i) {
    TDrawnCell& shown = drawn_[i];
    const std::string& text = values_[i].Text;
    if (shown.Text == text) continue;
    const TRect old = shown.Ink;
    const TRect cell = CellRect(i);
    shown.Text = text;
    TRect changed;
    if (!focused) {
      clear(old);
      shown.Ink = DrawCell(text, cell, textColor);
      changed = UnionRect(old, shown.Ink);
    } else {
      // The text alone first, to know where it inks; then that and the old text's place are
      // cleared, take the new text and get the veil again.
      static TBitmap alone;
      alone.SetSize(cell.Width(), cell.Height());
      const TRect ink = DrawTextOnBitmap(alone, font_, text, TRect{0, 0, cell.Width(), cell.Height()},
                                         TTextStyle{.Color = textColor,
                                                    .LineAlignment = saCenter,
                                                    .Trimming = TStringTrimming::EllipsisCharacter,
                                                    .Flags = 0x2000});
      shown.Ink = ink.Empty() ? TRect{} : OffsetRect(ink, cell.Left, cell.Top);
      changed = UnionRect(old, shown.Ink);
      if (changed.Empty()) continue;
      clear(changed);
      for (int y = ink.Top; y < ink.Bottom; ++y)
        std::copy(alone.Row(y) + ink.Left, alone.Row(y) + ink.Right,
                  buffer_->Row(y + cell.Top) + ink.Left + cell.Left);
      TCanvas g(*buffer_);
      g.FillRect(float(changed.Left), float(changed.Top), float(changed.Width()), float(changed.Height()),
                 WithAlpha(kFocusColor, 64));
    }
    MarkChanged(changed);
  }
  return true;
}

bool TRgnDBRecordItem::Highlighted() const {
  return IsFocused() || (recNo_ > 0 && recNo_ == owner_->SelectedRecNo());
}

bool TRgnDBRecordItem::IsFirst() const {
  const auto& items = owner_->RowsPanel()->Items();
  return !items.empty() && items.front().get() == this;
}

bool TRgnDBRecordItem::IsLast() const {
  const auto& items = owner_->RowsPanel()->Items();
  return !items.empty() && items.back().get() == this;
}

void TRgnDBRecordItem::DoEnter() {
  TRgnInputObject::DoEnter();
  if (recNo_ > 0) owner_->Select(recNo_);
  if (TRgnRowSource* q = owner_->DataSet(); q && q->Active() && recNo_ > 0) q->SetRecNo(recNo_);
  TRgnPanel* panel = owner_->RowsPanel();
  if (IsFirst() && Top() < 0) panel->OffsetChildren(0, -Top());
  if (IsLast() && Bottom() > panel->Height()) panel->OffsetChildren(0, panel->Height() - Bottom());
}

void TRgnDBRecordItem::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TRgnInputObject::MouseDown(button, shift, x, y);
  SetFocus();
  if (TRgnRowSource* q = owner_->DataSet(); q && q->Active() && recNo_ > 0) q->SetRecNo(recNo_);
  owner_->RefreshRows();
}

void TRgnDBRecordItem::KeyDown(int& key, TShiftState shift) {
  auto life = Life();
  TRgnInputObject::KeyDown(key, shift);
  if (life.expired()) return;
  if (key == vk::Return) {
    // Taken here: no key press follows into whatever the double click opens.
    key = 0;
    if (recNo_ > 0) Fire(owner_->OnRecordDblClick, owner_, recNo_);
    return;
  }
  owner_->RowKey(this, key);
}

bool TRgnDBRecordItem::TabEntry() const { return recNo_ > 0 && recNo_ == owner_->SelectedRecNo(); }

bool TRgnDBRecordItem::MouseWheelDown(TShiftState, TPoint) {
  owner_->RowWheel(this, true);
  return true;
}

bool TRgnDBRecordItem::MouseWheelUp(TShiftState, TPoint) {
  owner_->RowWheel(this, false);
  return true;
}

// --- TRgnDBRecordList ------------------------------------------------------------------------

const TBitmap* TRgnDBRecordList::RowGround(int w, int h, std::size_t cells) {
  const auto& labels = header_->Items();
  if (w <= 0 || h <= 0 || cells > labels.size()) return nullptr;
  std::vector<int> key{w, h, int(cells)};
  for (std::size_t i = 0; i < cells; ++i) key.push_back(labels[i]->Left());
  if (key == groundKey_ && ground_.Width() == w && ground_.Height() == h) return &ground_;
  ground_.SetSize(w, h);
  {
    TCanvas g(ground_);
    for (std::size_t i = 1; i < cells; ++i) {
      const float x = float(labels[i]->Left() - 4);
      g.DrawStyledLine(x, 0, x, float(h), kGridLine, 1.0f, lcNoAnchor, lcNoAnchor);
    }
    g.DrawStyledLine(0, float(h - 1), float(w - 1), float(h - 1), kGridLine, 1.0f, lcNoAnchor, lcNoAnchor);
  }
  groundKey_ = std::move(key);
  ++groundGeneration_;
  return &ground_;
}

TRgnDBRecordList::TRgnDBRecordList(int width, int height) : TRgnContainer(width, height) {
  color_ = 0xFFFFFFFF;
  const int w = width, h = height;
  header_ = &Add<TRgnPanel>(w - 2, kHeaderHeight);
  header_->SetPos(1, 1);
  header_->SetCorners(0, 0);
  header_->SetFontSize(10);
  header_->SetColor(0xFFE0E0E0);

  rowsPanel_ = &Add<TRgnPanel>(w - 10, h - 8 - header_->Bottom());
  rowsPanel_->SetTop(header_->Bottom() - 1);
  rowsPanel_->SetLeft(1);
  rowsPanel_->SetCorners(0, 0);
  rowsPanel_->SetColor(0xFFFFFFFF);

  vertBar_ = &Add<TRgnScrollBar>(8, h - 10);
  vertBar_->SetTop(1);
  vertBar_->SetLeft(w - 8 - 1);
  vertBar_->SetVertical(true);
  vertBar_->OnChange = [this](TRgnObject*) { VertScrolled(); };
  vertBar_->SetMax(0);
  vertBar_->SetPosition(0);

  horzBar_ = &Add<TRgnScrollBar>(w - 10, 8);
  horzBar_->SetTop(h - 8 - 1);
  horzBar_->SetLeft(1);
  horzBar_->OnChange = [this](TRgnObject*) { HorzScrolled(); };
  horzBar_->SetMax(0);
  horzBar_->SetPosition(0);
}

TRgnDBRecordList::~TRgnDBRecordList() {
  if (dataSet_) {
    dataSet_->OnOpened = nullptr;
    dataSet_->OnClosed = nullptr;
  }
  // Rows refer to the source through the list: free them while it is still here.
  if (rowsPanel_) rowsPanel_->ClearChildren();
}

void TRgnDBRecordList::SetDataSet(TRgnRowSource* dataSet) {
  if (dataSet_ && dataSet_ != dataSet) {
    dataSet_->OnOpened = nullptr;
    dataSet_->OnClosed = nullptr;
  }
  dataSet_ = dataSet;
  if (!dataSet_) return;
  dataSet_->OnOpened = [this] { Opened(); };
  dataSet_->OnClosed = [this] { Closed(); };
}

TRgnRowSource& TRgnDBRecordList::TakeDataSet(std::unique_ptr<TRgnRowSource> dataSet) {
  SetDataSet(dataSet.get());
  ownDataSet_ = std::move(dataSet);
  return *ownDataSet_;
}

void TRgnDBRecordList::AddColumn(const std::string& fieldName, const std::string& caption, int width) {
  TRgnDBRecListColumn column{fieldName, width, caption.empty() ? fieldName : caption};
  if (width == 0 && dataSet_ && dataSet_->Active()) {
    // The display width of a field is the length of its longest value here (capped), as the
    // record set keeps no declared column sizes.
    int chars = 0;
    if (const int field = dataSet_->FieldIndex(fieldName); field >= 0) {
      const int saved = dataSet_->RecNo();
      for (int r = 1; r <= dataSet_->RecordCount(); ++r) {
        dataSet_->SetRecNo(r);
        chars = std::max<int>(chars, int(CharCount(dataSet_->Text(field))));
      }
      if (saved > 0) dataSet_->SetRecNo(saved);
    }
    column.Width = int(std::nearbyint(TextWidth(rowsPanel_->Font(), "Q"))) * std::min(chars, kAutoWidthCap);
  }
  columns_.push_back(column);
}

void TRgnDBRecordList::SetColumnWidth(int index, int width) {
  if (index < 0 || index >= int(columns_.size()) || columns_[std::size_t(index)].Width == width) return;
  columns_[std::size_t(index)].Width = width;
  if (!dataSet_ || !dataSet_->Active()) return;
  BuildHeader();
  rowsPanel_->ClearChildren();
  FillRows();
}

int TRgnDBRecordList::RowCount() const { return int(rowsPanel_->Items().size()); }

TRgnDBRecordItem* TRgnDBRecordList::Row(int i) const {
  return i >= 0 && i < RowCount() ? static_cast<TRgnDBRecordItem*>(rowsPanel_->Items()[i].get()) : nullptr;
}

void TRgnDBRecordList::BuildHeader() {
  header_->ClearChildren();
  int x = 4;
  auto add = [&](int width, const std::string& caption) {
    auto label = std::make_unique<TRgnLabel>(width, header_->Height());
    label->SetFont(header_->Font());
    label->SetLineAlignment(saCenter);
    label->SetLeft(x);
    label->SetText(caption);
    // A caption cut to its column shows whole as the header's hint.
    if (TextWidth(label->Font(), caption) > float(width)) label->SetHint(caption);
    x += label->Width() + 8;
    header_->AddChild(std::move(label));
  };
  if (columns_.empty()) {
    for (int i = 0; i < dataSet_->FieldCount(); ++i) add(80, dataSet_->FieldName(i));
  } else {
    for (const TRgnDBRecListColumn& column : columns_) add(column.Width, column.Caption);
  }
  {
    // The header is painted below and the rows panel whole with the rows filled next: painting
    // them now, at their new width, would be done for nothing.
    TRgnPaintLater later;
    header_->SetWidth(x);
    rowsPanel_->SetWidth(x);
  }
  horzBar_->SetRange(x, Width() - 10);
  header_->Draw();
  dirty_ = true;
}

void TRgnDBRecordList::FillRows() {
  if (!dataSet_ || !dataSet_->Active()) return;
  const int records = dataSet_->RecordCount();
  if (rowsPanel_->Items().empty()) {
    for (int y = 0, i = 0; y < rowsPanel_->Height() && topRecord_ + i + 1 <= records; ++i) {
      auto owned = std::make_unique<TRgnDBRecordItem>(rowsPanel_->Width(), rowHeight_, this);
      TRgnDBRecordItem* row = owned.get();
      row->OnClick = [this, row](TRgnObject*) {
        Fire(OnRecordClick, this, row->RecNo());
      };
      row->OnDblClick = [this, row](TRgnObject*) {
        Fire(OnRecordDblClick, this, row->RecNo());
      };
      row->OnWheelDown = row->OnWheelUp = [this](TRgnObject*) {
        Fire(OnCurrentChange, this);
      };
      row->Load(topRecord_ + i + 1, false);  // AddChild draws it
      row->SetTop(y);
      rowsPanel_->AddChild(std::move(owned));
      y += row->Height() - 1;  // rows share their separator line
    }
  } else {
    for (int i = 0; i < RowCount(); ++i) Row(i)->Load(topRecord_ + i + 1);
  }
  // Loading walked the query over every row; the focused row's record is the current one.
  // The focused row's record is the chosen one, else the record chosen before stays current.
  if (auto* focused = dynamic_cast<TRgnDBRecordItem*>(rowsPanel_->FindFocused()); focused && focused->RecNo() > 0) {
    dataSet_->SetRecNo(focused->RecNo());
    Select(focused->RecNo());
  } else if (selected_ > 0 && selected_ <= records) {
    dataSet_->SetRecNo(selected_);
  }
  vertBar_->SetPositionEx(topRecord_, false);
  RefreshRows();
}

// Steps of one user action (a key, a wheel notch, GotoRecord, Reload) each ask for a refresh;
// the screen is repainted once, when the outermost step ends.
TRgnDBRecordList::TQuiet::TQuiet(TRgnDBRecordList& list) : List(list) { ++List.quiet_; }

TRgnDBRecordList::TQuiet::~TQuiet() {
  if (--List.quiet_ > 0 || !List.dirty_) return;
  List.dirty_ = false;
  List.ShowRows();
}

void TRgnDBRecordList::RefreshRows() {
  if (quiet_ > 0) dirty_ = true;
  else ShowRows();
}

void TRgnDBRecordList::ShowRows() {
  if (TRgnScreen* screen = rowsPanel_->OwnerScreen()) screen->RefreshChildren(rowsPanel_);
  else rowsPanel_->Draw();
}

void TRgnDBRecordList::Opened() {
  TQuiet quiet(*this);
  if (!loadError_.empty()) {
    // The notice goes: it lies over the rows, so the list is drawn whole.
    loadError_.clear();
    NeedsWholeRedraw();
    Invalidate();
  }
  topRecord_ = 0;
  selected_ = 0;  // other records now: none is chosen yet
  BuildHeader();
  FillRows();
  vertBar_->SetRange(dataSet_->RecordCount(), RowCount());
  NoteEmpty();
  dirty_ = true;
}

void TRgnDBRecordList::Closed() {
  topRecord_ = 0;
  rowsPanel_->ClearChildren();
  NoteEmpty();
}

void TRgnDBRecordList::NoteEmpty() {
  const bool empty = dataSet_ && dataSet_->Active() && dataSet_->RecordCount() == 0;
  if (empty == shownEmpty_) return;
  shownEmpty_ = empty;
  // The notice lies over the rows: the list is drawn whole.
  NeedsWholeRedraw();
  Invalidate();
}

void TRgnDBRecordList::VertScrolled() {
  TQuiet quiet(*this);
  const int before = selected_;
  topRecord_ = int(std::nearbyint(vertBar_->Position()));
  FillRows();
  if (auto* focused = dynamic_cast<TRgnDBRecordItem*>(rowsPanel_->FindFocused())) focused->DoEnter();
  RefreshRows();
  // The focused row keeps its place and now shows another record, which becomes the chosen one:
  // when the user moved the bar itself, a detail that follows the chosen record (a student's
  // marks) follows it, so no action reaches a record other than the one the detail shows. Keys
  // and the wheel move the bar too and tell the detail themselves.
  if (quiet_ == 1 && selected_ != before) Fire(OnCurrentChange, this);
}

void TRgnDBRecordList::HorzScrolled() {
  const int left = -int(std::nearbyint(horzBar_->Position()));
  header_->SetLeft(left);
  rowsPanel_->SetLeft(left);
  rowsPanel_->Draw();
  Draw();
}

// The bar to TopRecord with notification: the vertical handler re-loads the rows and puts the
// query back on the focused row's record.
void TRgnDBRecordList::SetBarPosition() {
  TQuiet quiet(*this);
  // The rows follow TopRecord also when the bar stands there already (a wheel notch that moved
  // only the focus): the bar then has nothing to tell.
  const double max = vertBar_->Max();
  const double position = topRecord_ > max ? max : topRecord_ < 0 ? 0 : topRecord_;
  if (max > 0 && position == vertBar_->Position()) VertScrolled();
  else vertBar_->SetPositionEx(topRecord_, true);
  vertBar_->RedrawChanges();
  dirty_ = true;
}

void TRgnDBRecordList::RowKey(TRgnDBRecordItem* row, int key) {
  if (!dataSet_ || !dataSet_->Active()) return;
  TQuiet quiet(*this);
  const int n = RowCount(), records = dataSet_->RecordCount();
  const int before = selected_;
  auto move = [&](int top) {
    topRecord_ = top;
    SetBarPosition();
  };
  auto refocus = [&](void (TRgnInputObject::*step)()) {
    (row->*step)();
    RefreshRows();
  };
  switch (key) {
    case vk::Prior:
      if (!row->IsFirst()) refocus(&TRgnInputObject::FocusFirst);
      else if (topRecord_ > 0) move(std::max(0, topRecord_ - n));
      break;
    case vk::Next:
      if (!row->IsLast()) refocus(&TRgnInputObject::FocusLast);
      else if (n + topRecord_ < records) move(std::min(topRecord_ + n, records - n));
      break;
    case vk::Up:
      if (!row->IsFirst()) refocus(&TRgnInputObject::FocusPrev);
      else if (topRecord_ > 0) move(topRecord_ - 1);
      break;
    case vk::Down:
      if (!row->IsLast()) refocus(&TRgnInputObject::FocusNext);
      else if (n + topRecord_ < records) move(topRecord_ + 1);
      break;
    default:
      break;
  }
  // A detail that follows the chosen record (a student's marks) follows the keys too.
  if (selected_ != before) Fire(OnCurrentChange, this);
}

void TRgnDBRecordList::RowWheel(TRgnDBRecordItem* row, bool down) {
  if (!dataSet_ || !dataSet_->Active()) return;
  TQuiet quiet(*this);
  const int n = RowCount(), records = dataSet_->RecordCount();
  const int step = std::max(1, n / 4);
  TNotifyEvent& event = down ? row->OnWheelDown : row->OnWheelUp;
  const bool atEdge = down ? row->IsLast() : row->IsFirst();
  if (!atEdge) {
    if (down) row->FocusLast(); else row->FocusFirst();
    if (event) event(row);
    SetBarPosition();
    return;
  }
  if (down ? n + topRecord_ >= records : topRecord_ <= 0) return;
  topRecord_ = down ? std::min(topRecord_ + step, records - n) : std::max(topRecord_ - step, 0);
  SetBarPosition();
  if (event) event(row);
}

void TRgnDBRecordList::Select(int recNo) {
  if (recNo == selected_) return;
  const int before = selected_;
  selected_ = recNo;
  for (int i = 0; i < RowCount(); ++i)
    if (const int shown = Row(i)->RecNo(); shown > 0 && (shown == before || shown == recNo)) Row(i)->Draw();
}

void TRgnDBRecordList::GotoRecord(int recNo) {
  if (!dataSet_ || !dataSet_->Active() || recNo < 1 || recNo > dataSet_->RecordCount()) return;
  TQuiet quiet(*this);
  for (int i = 0; i < RowCount(); ++i) {
    if (Row(i)->RecNo() != recNo) continue;
    Row(i)->SetFocus();
    FillRows();
    return;
  }
  const int n = RowCount();
  if (n == 0) return;
  if (recNo > topRecord_) {
    topRecord_ = recNo - n;
    Row(0)->FocusLast();
    if (TRgnInputObject* focused = rowsPanel_->FindFocused())
      rowsPanel_->OffsetChildren(0, rowsPanel_->Height() - focused->Bottom());
  } else {
    topRecord_ = recNo - 1;
    Row(0)->FocusFirst();
    if (TRgnInputObject* focused = rowsPanel_->FindFocused()) rowsPanel_->OffsetChildren(0, -focused->Top());
  }
  FillRows();
}

bool TRgnDBRecordList::Reload(bool reopen) {
  if (!dataSet_) return true;
  TQuiet quiet(*this);
  try {
    if (reopen) {
      // After a failed re-query the rows are gone; the record shown before it is kept.
      const int current = CurrentRecNo();
      recNoBeforeError_ = current > 0 ? current : recNoBeforeError_;
      dataSet_->Reopen();
      GotoRecord(recNoBeforeError_);
      recNoBeforeError_ = 0;
      loadFailure_.clear();
    }
    FillRows();
    NoteEmpty();
    return true;
  } catch (const std::exception& e) {
    // The rows went with the close; the list says plainly that it holds nothing current.
    rowsPanel_->ClearChildren();
    topRecord_ = 0;
    loadError_ = "Список не загружен: ошибка при обращении к серверу.\rОбновите список ещё раз.";
    loadFailure_ = e.what();
    Draw();
    return false;
  }
}

int TRgnDBRecordList::CurrentRecNo() const {
  if (auto* focused = dynamic_cast<TRgnDBRecordItem*>(rowsPanel_->FindFocused())) return focused->RecNo();
  if (dataSet_ && dataSet_->Active()) return dataSet_->RecNo();
  return 0;
}

void TRgnDBRecordList::Resize() {
  TRgnContainer::Resize();
  if (!rowsPanel_ || !vertBar_ || !horzBar_) return;
  const int w = Width(), h = Height();
  rowsPanel_->SetBounds(rowsPanel_->Left(), rowsPanel_->Top(), w - 10, h - 8 - header_->Bottom());
  vertBar_->SetBounds(w - vertBar_->Width() - 1, vertBar_->Top(), vertBar_->Width(), h - 10);
  horzBar_->SetBounds(horzBar_->Left(), h - horzBar_->Height() - 1, w - 10, horzBar_->Height());
  rowsPanel_->ClearChildren();
  FillRows();
}

void TRgnDBRecordList::Draw() {
  if (!BeginDraw()) return;
  const int w = Width(), h = Height();
  {
    TCanvas g(*Buffer());
    g.FillRoundRect(0, 0, w - 1, h - 1, 0, 0, 1.0f, 0, color_);
  }
  DrawChildren();
}

TRect TRgnDBRecordList::OpaqueArea() const {
  // The background fill covers (0, 0) - (W - 1, H - 1).
  return (color_ >> 24) == 255 ? TRect{0, 0, Width() - 1, Height() - 1} : TRect{};
}

bool TRgnDBRecordList::DrawOverChildren(TBitmap& picture, const TRect& area) {
  // A load error's notice over the rows, and the outline over the edges.
  const int w = Width(), h = Height();
  TCanvas g(picture);
  g.SetClipRect(float(area.Left), float(area.Top), float(area.Width()), float(area.Height()));
  if (shownEmpty_ && loadError_.empty()) {
    g.Font = font_;
    g.DrawTextInRect("нет данных",
                     TRect{rowsPanel_->Left() + 8, rowsPanel_->Top() + 8, w - 18, rowsPanel_->Bottom() - 8},
                     TTextStyle{.Color = 0xFF808080, .Alignment = saCenter});
  }
  if (!loadError_.empty()) {
    g.Font = font_;
    g.DrawTextInRect(
        loadError_, TRect{rowsPanel_->Left() + 8, rowsPanel_->Top() + 8, w - 18, rowsPanel_->Bottom() - 8},
        TTextStyle{.Color = 0xFFA02020, .Alignment = saCenter, .Trimming = TStringTrimming::EllipsisCharacter});
  }
  g.FillRoundRect(0, 0, w - 1, h - 1, 0, 0, 1.6f, BlendColors(color_, 0xFF000000, 40), 0);
  return true;
}
