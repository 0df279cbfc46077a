// The combo box: closed (list inside the box, out of sight) or dropped down (list inside the
// pop-up window). The pop-up closes on a choice or when the screen closes pop-ups on a press
// outside it; both ways the return handler brings the list back into the box.
#include "rgn/widgets/combo_box.h"

#include <algorithm>

#include "rgn/core/event.h"
#include "rgn/core/screen.h"

namespace {

// The pop-up: a plain pop-up window that hands its keys to the box.
class TComboDropWindow : public TRgnWindow {
 public:
  TComboDropWindow(TRgnComboBox& box, int width, int height) : TRgnWindow(width, height, 4, 4), box_(box) {}
  void KeyDownPreview(int& key, TShiftState shift) override {
    (void)shift;
    if (box_.DropKey(key)) key = 0;
  }

 private:
  TRgnComboBox& box_;
};

}  // namespace

TRgnComboBox::TRgnComboBox(int width, int height) : TRgnContainer(width, height) {
  color_ = 0xFFFFFFFF;
  const int w = width, h = height;
  auto label = std::make_unique<TRgnLabel>(w - h - 4, h - 4);
  label_ = label.get();
  label_->SetTop(2);
  label_->SetLeft(2);
  label_->SetFont(font_);
  label_->SetTrimming(TStringTrimming::EllipsisCharacter);
  // The text stands in the middle of the box at any font size: a label as tall as its text
  // from the top sat low and lost the bottoms of its letters to the box's edge.
  label_->SetLineAlignment(saCenter);
  label_->OnClick = [this](TRgnObject*) { DropDown(); };
  label_->Draw();

  auto button = std::make_unique<TRgnButton>(h - 6, h - 6, 3, 3);
  button_ = button.get();
  button_->SetTop(3);
  button_->SetLeft(w - h + 3);
  TFont f = font_;
  f.Size -= 1;
  f.Bold = true;
  f.Color = TWinColor(0xFFFFFF);
  button_->SetFont(f);
  button_->SetColor(0xFFC0C0C0);
  button_->SetBorderColor(WithAlpha(0xFF000000, 64));
  button_->SetGradient(false);
  button_->SetHoverColor(0xFFFF8000);
  button_->SetImageFile(ImgDir + "cb_list.png");
  button_->OnClick = [this](TRgnObject*) { DropDown(); };
  button_->OnDownKey = [this](TRgnObject*) { DropDown(); };
  button_->Draw();
  AddChild(std::move(label));
  AddChild(std::move(button));

  // The list lives in the box from the start, below its bottom edge where it is clipped away,
  // so that the box owns it whichever way it comes back from the pop-up.
  list_ = &Add<TRgnList>(w, 6 * h);
  list_->SetTop(h + 1);
}

TRgnComboBox::~TRgnComboBox() {
  if (dropWindow_) {
    dropWindow_->OnClose = nullptr;
    AddChild(list_);
    dropWindow_->Close();
    dropWindow_ = nullptr;
  }
}

void TRgnComboBox::FillFromDataSet(TRgnRowSource& dataSet, const std::string& idField,
                                   const std::string& textField) {
  if (!dataSet.Active()) dataSet.Open();
  const int id = dataSet.FieldByName(idField), text = dataSet.FieldByName(textField);
  for (int r = 1; r <= dataSet.RecordCount(); ++r) {
    dataSet.SetRecNo(r);
    list_->AddItem(std::int32_t(dataSet.Integer(id)), dataSet.Text(text));
  }
}

TRgnListItem* TRgnComboBox::SelectedItem() const {
  return list_->ItemAt(list_->ItemIndex());
}

int TRgnComboBox::SelectedId() const {
  const TRgnListItem* item = SelectedItem();
  return item ? item->Id : 0;
}

void TRgnComboBox::SelectQuietly(int index) {
  list_->SetItemIndex(index);
  const TRgnListItem* item = SelectedItem();
  const std::string text = item ? item->Text : std::string();
  if (text == label_->Text()) return;
  label_->SetText(text);
  Draw();
}

void TRgnComboBox::SetItemIndex(int index) {
  const TRgnListItem* item = list_->ItemAt(index);
  if (index == list_->ItemIndex() && label_->Text() == (item ? item->Text : std::string())) return;
  SelectQuietly(index);
  Fire(OnChange, this);
}

void TRgnComboBox::SelectById(int id) {
  if (list_->Count() == 0) return;
  int found = 0;
  for (int i = 0; i < list_->Count(); ++i)
    if (list_->ItemAt(i)->Id == id) {
      found = i;
      break;
    }
  SelectQuietly(found);
}

void TRgnComboBox::SelectByText(const std::string& text) {
  if (list_->Count() == 0) return;
  int found = 0;
  for (int i = 0; i < list_->Count(); ++i)
    if (list_->ItemAt(i)->Text == text) {
      found = i;
      break;
    }
  SelectQuietly(found);
}

void TRgnComboBox::SetListWidth(int w) {
  if (w == listWidth_) return;
  listWidth_ = w;
  list_->SetWidth(w >= 1 ? w : Width());
}

void TRgnComboBox::DropDown() {
  TRgnScreen* screen = OwnerScreen();
  if (dropWindow_ || !screen) return;
  dropWindow_ = static_cast<TRgnWindow*>(
      screen->AddWindow(std::make_unique<TComboDropWindow>(*this, list_->Width(), list_->Height())));
  openedWith_ = list_->ItemIndex();
  dropWindow_->SetPos(AbsLeft(), AbsTop() + Height());
  dropWindow_->SetStyle(TRgnWindow::StylePopup);
  dropWindow_->SetColor(color_);
  dropWindow_->AddChild(list_);
  list_->SetPos(0, 0);
  list_->SetFont(label_->Font());
  list_->OnChange = [this](TRgnObject*) { Chosen(); };
  if (list_->VisibleCount() != dropDownCount_) list_->SetRowCount(dropDownCount_);
  dropWindow_->SetHeight(list_->Height());
  dropWindow_->OnClose = [this](TRgnObject*) { Returned(); };
  list_->ItemsChanged();
  screen->RefreshObject(dropWindow_);
}

bool TRgnComboBox::DropKey(int key) {
  if (!dropWindow_) return false;
  const int page = std::max(1, list_->VisibleCount() - 1);
  switch (key) {
    case vk::Up: list_->StepSelection(-1); return true;
    case vk::Down: list_->StepSelection(1); return true;
    case vk::Prior: list_->StepSelection(-page); return true;
    case vk::Next: list_->StepSelection(page); return true;
    case vk::Home: list_->StepSelection(-list_->Count()); return true;
    case vk::End: list_->StepSelection(list_->Count()); return true;
    case vk::Return:
      Chosen();
      return true;
    case vk::Escape: {
      const int back = openedWith_;
      dropWindow_->Close();  // Returned puts the list back into the box
      list_->SetItemIndex(back);  // no handler any more: the old choice comes back quietly
      return true;
    }
    default:
      return false;
  }
}

void TRgnComboBox::Chosen() {
  AddChild(list_);
  list_->SetTop(Height() + 8);
  if (dropWindow_) dropWindow_->Close();
  const TRgnListItem* item = SelectedItem();
  label_->SetText(item ? item->Text : std::string());
  label_->Draw();
  Fire(OnChange, this);
}

void TRgnComboBox::Returned() {
  AddChild(list_);
  list_->SetTop(Height() + 1);
  // The choice handler belongs to the open pop-up only; a later SetItemIndex from code must
  // not close a window that is gone.
  list_->OnChange = nullptr;
  dropWindow_ = nullptr;
}

void TRgnComboBox::FontChanged() {
  if (!label_ || !list_) return;
  label_->SetFont(font_);
  label_->SetAutoHeight(label_->AutoHeight());
  label_->Draw();
  list_->SetFont(font_);
}

void TRgnComboBox::Draw() {
  if (!BeginDraw()) return;
  {
    TCanvas g(*Buffer());
    g.FillRoundRect(0, 0, Width() - 1, Height() - 1, 4, 4, 1.6f, BlendColors(color_, 0xFF000000, 40),
                    color_);
  }
  DrawChildren();
}
