#include "screens/vesk_window.h"

#include "rgn/core/edit.h"
#include "rgn/widgets/check_box.h"

TVeskWindow::TVeskWindow(int width, int height, int cornerW, int cornerH)
    : TRgnWindow(width, height, cornerW, cornerH) {
  font_.Size = 12;
  SetStyle(StyleNormal);
  auto body = std::make_unique<TRgnScrollBox>(width - 8, height - 96);
  body->SetPos(4, 40);
  body->SetColor(kBodyColor);
  Body = body.get();
  AddChild(std::move(body));

  struct TButtonRow {
    TRgnButton** button;
    const char* caption;
    int tag;
    TArgb color;
  } rows[] = {
      {&OKButton, "ОК", 1, kOKColor},
      {&CancelButton, "Отмена", 2, kCancelColor},
  };
  int left = width - 216;
  for (const TButtonRow& row : rows) {
    auto& button = Add<TRgnButton>(96, 32, 6, 14);
    button.SetPos(left, Body->Bottom() + 8);
    button.Tag = row.tag;
    button.SetFontSize(12);
    button.SetFontColor(TWinColor(0xFFFFFF));
    button.SetColor(row.color);
    button.SetCaption(row.caption);
    *row.button = &button;
    left = button.Right() + 8;
  }
  OKButton->OnClick = [this](TRgnObject*) { PressOK(); };
  CancelButton->OnClick = [this](TRgnObject*) { PressCancel(); };
}

// A handler may have closed the window already (or freed it): close only a window still listed.
void TVeskWindow::CloseOnce() {
  if (!Parent() || Parent()->IndexOf(this) >= 0) Close();
}

void TVeskWindow::PressOK() {
  const auto life = Life();
  if (OnAccept && !OnAccept(this)) return;
  if (life.expired()) return;
  if (OnOK) OnOK(this);
  if (!life.expired()) CloseOnce();
}

void TVeskWindow::PressCancel() {
  const auto life = Life();
  if (OnCancel) OnCancel(this);
  if (!life.expired()) CloseOnce();
}

void TVeskWindow::KeyPreview(char& ch) {
  const bool enter = ch == '\r', escape = ch == 27;
  if ((!enter && !escape) || !KeysPressButtons()) return;
  TRgnButton* button = enter ? OKButton : CancelButton;
  if (!button || !button->Visible()) return;
  if (enter) {
    // These take Enter themselves: a button presses itself, a check box toggles, a
    // multi-line edit starts a new line.
    const TRgnInputObject* focused = Focused();
    if (dynamic_cast<const TRgnButton*>(focused) || dynamic_cast<const TRgnCheckBox*>(focused))
      return;
    if (const auto* edit = dynamic_cast<const TRgnEdit*>(focused); edit && edit->Multiline()) return;
  }
  ch = 0;
  // Through the button, so that a handler the screen bound to its OnClick runs.
  button->Click();
}
