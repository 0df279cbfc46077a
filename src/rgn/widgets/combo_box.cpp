// The combo box: closed (list inside the box, out of sight) or dropped down (list inside the
// pop-up window). The pop-up closes on a choice or when the screen closes pop-ups on a press
// outside it; both ways the return handler brings the list back into the box.
#include "rgn/widgets/combo_box.h"

#include "rgn/core/event.h"
#include "rgn/core/screen.h"

TRgnComboBox::TRgnComboBox(int width, int height) : TRgnContainer(width, height) {
  color_ = 0xFFFFFFFF;
  const int w = width, h = height;
  auto label = std::make_unique<TRgnLabel>(w - h - 4, h - 4);
  Label = label.get();
  Label->SetTop(2);
  Label->SetLeft(2);
  Label->FontRef() = font_;
  Label->SetTrimming(TStringTrimming::EllipsisCharacter);
  // The text stands in the middle of the box at any font size: a label as tall as its text
  // from the top sat low and lost the bottoms of its letters to the box's edge.
  Label->SetLineAlignment(saCenter);
  Label->OnClick = [this](TRgnObject*) { DropDown(); };
  Label->Draw();

  auto button = std::make_unique<TRgnButton>(h - 6, h - 6, 3, 3);
  Button = button.get();
  Button->SetTop(3);
  Button->SetLeft(w - h + 3);
  TFont f = font_;
  f.Size -= 1;
  f.Bold = true;
  f.Color = TWinColor(0xFFFFFF);
  Button->FontRef() = f;
  Button->SetColor(0xFFC0C0C0);
  Button->SetTabStop(false);
  Button->SetBorderColor(WithAlpha(0xFF000000, 64));
  Button->Gradient = false;
  Button->HoverColor = 0xFFFF8000;
  Button->SetImageFile(ImgDir + "cb_list.png");
  Button->OnClick = [this](TRgnObject*) { DropDown(); };
  Button->Draw();
  AddChild(std::move(label));
  AddChild(std::move(button));

  // The list lives in the box from the start, below its bottom edge where it is clipped away,
  // so that the box owns it whichever way it comes back from the pop-up.
  List = &Add<TRgnList>(w, 6 * h);
  List->SetTop(h + 1);
}

TRgnComboBox::~TRgnComboBox() {
  if (DropWindow) {
    DropWindow->OnClose = nullptr;
    AddChild(List);
    DropWindow->Close();
    DropWindow = nullptr;
  }
}

void TRgnComboBox::FillFromDataSet(TRgnRowSource& dataSet, const std::string& idField,
                                   const std::string& textField) {
  if (!dataSet.Active()) dataSet.Open();
  const int id = dataSet.FieldByName(idField), text = dataSet.FieldByName(textField);
  for (int r = 1; r <= dataSet.RecordCount(); ++r) {
    dataSet.SetRecNo(r);
    List->AddItem(std::int32_t(dataSet.Integer(id)), dataSet.Text(text));
  }
}

TRgnListItem* TRgnComboBox::SelectedItem() const {
  return List->ItemIndex < 0 ? nullptr : List->ItemAt(List->ItemIndex);
}

int TRgnComboBox::SelectedId() const {
  const TRgnListItem* item = SelectedItem();
  return item ? item->Id : 0;
}

void TRgnComboBox::SelectQuietly(int index) {
  List->SetItemIndex(index);
  const TRgnListItem* item = SelectedItem();
  const std::string text = item ? item->Text : std::string();
  if (text == Label->Text()) return;
  Label->SetText(text);
  Draw();
}

void TRgnComboBox::SetItemIndex(int index) {
  SelectQuietly(index);
  Fire(OnChange, this);
}

void TRgnComboBox::SelectById(int id) {
  if (List->ListItems.empty()) return;
  int found = 0;
  for (int i = 0; i < List->Count(); ++i)
    if (List->ListItems[i]->Id == id) {
      found = i;
      break;
    }
  SelectQuietly(found);
}

void TRgnComboBox::SelectByText(const std::string& text) {
  if (List->ListItems.empty()) return;
  int found = 0;
  for (int i = 0; i < List->Count(); ++i)
    if (List->ListItems[i]->Text == text) {
      found = i;
      break;
    }
  SelectQuietly(found);
}

void TRgnComboBox::SetListWidth(int w) {
  ListWidth = w;
  List->SetWidth(w >= 1 ? w : Width());
}

void TRgnComboBox::DropDown() {
  TRgnScreen* screen = OwnerScreen();
  if (DropWindow || !screen) return;
  DropWindow = static_cast<TRgnWindow*>(
      screen->AddWindow(std::make_unique<TRgnWindow>(List->Width(), List->Height(), 4, 4)));
  DropWindow->SetPos(AbsLeft(), AbsTop() + Height());
  DropWindow->SetStyle(TRgnWindow::StylePopup);
  DropWindow->SetColor(color_);
  DropWindow->AddChild(List);
  List->SetPos(0, 0);
  List->SetFont(Label->Font());
  List->OnChange = [this](TRgnObject*) { Chosen(); };
  if (List->VisibleCount() != DropDownCount) List->SetRowCount(DropDownCount);
  DropWindow->SetHeight(List->Height());
  DropWindow->OnClose = [this](TRgnObject*) { Returned(); };
  List->ItemsChanged();
  screen->RefreshObject(DropWindow);
}

void TRgnComboBox::Chosen() {
  AddChild(List);
  List->SetTop(Height() + 8);
  if (DropWindow) DropWindow->Close();
  const TRgnListItem* item = SelectedItem();
  Label->SetText(item ? item->Text : std::string());
  Label->Draw();
  Fire(OnChange, this);
}

void TRgnComboBox::Returned() {
  AddChild(List);
  List->SetTop(Height() + 1);
  // The choice handler belongs to the open pop-up only; a later SetItemIndex from code must
  // not close a window that is gone.
  List->OnChange = nullptr;
  DropWindow = nullptr;
}

void TRgnComboBox::FontChanged() {
  if (!Label || !List) return;
  Label->FontRef() = font_;
  Label->SetAutoHeight(Label->AutoHeight());
  Label->Draw();
  List->SetFont(font_);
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
