/*
 * Lays out the login window's labels, edits and buttons with fixed pixel positions. It routes
 * Enter and Escape to the two buttons through DialogKey and switches the status line among
 * connecting, connected and failed states. The connecting and failed states hide "Вход", and this
 * also makes DialogKey ignore Enter. Button presses only call OnLogin and OnLoginCancel, which the
 * owner assigns.
 */
#include "app/login_window.h"

#include "platform/text/functions.h"

namespace {

TRgnLabel& AddLabel(TRgnContainer& parent, int left, int top, int width, int height,
                    const std::string& text, TWinColor color, int size) {
  auto& label = parent.Add<TRgnLabel>(width, height);
  label.SetPos(left, top);
  label.SetFontColor(color);
  label.SetFontSize(size);
  label.SetText(text);
  return label;
}

TRgnButton& AddButton(TRgnContainer& parent, int left, int top, int width, int height,
                      const std::string& caption, const TFont& font, TArgb color) {
  auto& button = parent.Add<TRgnButton>(width, height, 4, 4);
  button.SetPos(left, top);
  button.SetFont(font);
  button.SetColor(color);
  button.SetCaption(caption);
  return button;
}

}  // namespace

TWndLogin::TWndLogin() : TRgnWindow(kWidth, kHeight, 10, 10) { SetCaption("Вход в систему ВЕСК"); }

void TWndLogin::BuildChildren() {
  // Starts with the connected text; ShowConnecting or ShowConnectionFailure replace it once the
  // owner knows the state.
  StatusLabel = &AddLabel(*this, 12, 28, 240, 28, "соединение с БД установлено", kConnectedColor, 10);

  NameCaption = &AddLabel(*this, 16, 60, 160, 28, "Имя пользователя:", TWinColor(0xFFFFFF), 12);
  PasswordCaption = &AddLabel(*this, 16, 90, 160, 28, "Пароль:", TWinColor(0xFFFFFF), 12);
  for (TRgnLabel* caption : {NameCaption, PasswordCaption}) {
    caption->SetAlignment(saFar);
    caption->SetLineAlignment(saCenter);
  }

  // Each edit fills the room right of its caption, leaving 40 pixels to the window's edge.
  const auto addEdit = [this](const TRgnLabel& caption) -> TRgnEdit& {
    auto& edit = Add<TRgnEdit>(Width() - caption.Right() - 40, 28);
    edit.SetPos(caption.Right() + 8, caption.Top());
    edit.SetFontSize(12);
    edit.SetText("");
    return edit;
  };
  LoginEdit = &addEdit(*NameCaption);
  PasswordEdit = &addEdit(*PasswordCaption);
  PasswordEdit->SetPasswordChar(U'•');

  // 200 - 32 - 24 = 144: the 32-pixel buttons end 24 pixels above the window's bottom.
  const int buttonsTop = Height() - 32 - 24;
  // Left edge 400 - 224 = 176; Отмена is placed 8 pixels right of this button, so both move
  // together.
  LoginButton = &AddButton(*this, Width() - 224, buttonsTop, 80, 32, "Вход", NameCaption->Font(), 0xFF008000);
  CancelButton = &AddButton(*this, LoginButton->Right() + 8, buttonsTop, 96, 32, "Отмена",
                            NameCaption->Font(), BlendColors(0xFF800000, 0xFF404040, 50));
  // The callbacks are tested because a press may come before the owner has assigned them; an
  // unassigned one makes the press do nothing.
  LoginButton->OnClick = [this](TRgnObject*) {
    if (OnLogin) OnLogin();
  };
  CancelButton->OnClick = [this](TRgnObject*) {
    if (OnLoginCancel) OnLoginCancel();
  };

  VersionLabel = &AddLabel(*this, 204, 8, 120, 20, "версия " + FileVersionText(""), TWinColor(0xD0D0D0), 9);

  LoginEdit->SetFocus();
}

void TWndLogin::DialogKey(char& ch) {
  if (ch == '\r') {
    const bool onButton = Focused() == LoginButton || Focused() == CancelButton;
    // On a focused button, Enter is left unconsumed so that the button handles it itself. While
    // "Вход" is hidden, Enter does nothing and also passes on.
    if (onButton || !LoginButton->Visible()) return;
    // Cleared before Click so the focused edit does not also receive the Enter.
    ch = 0;
    LoginButton->Click();
  } else if (ch == '\x1B') {
    ch = 0;
    CancelButton->Click();
  }
}

void TWndLogin::ShowConnectionFailure(const std::string& reason) {
  StatusLabel->SetFontColor(kDisconnectedColor);
  StatusLabel->SetText("нет соединения с сервером");
  LoginButton->SetVisible(false);
  if (!reason.empty()) {
    // Between the password edit and the buttons, the whole width: two lines of small text.
    if (!ReasonLabel) ReasonLabel = &AddLabel(*this, 12, 119, Width() - 24, 24, "", kDisconnectedColor, 7);
    ReasonLabel->SetText(reason);
    ReasonLabel->SetVisible(true);
  }
  // Redraws so the new colours and hidden button appear.
  Draw();
}

void TWndLogin::ShowConnecting() {
  StatusLabel->SetFontColor(TWinColor(0xD0D0D0));
  StatusLabel->SetText("соединение с БД...");
  // Hiding "Вход" also makes Enter do nothing until ShowConnected.
  LoginButton->SetVisible(false);
  Draw();
}

void TWndLogin::ShowConnected() {
  StatusLabel->SetFontColor(kConnectedColor);
  StatusLabel->SetText("соединение с БД установлено");
  LoginButton->SetVisible(true);
  // Null when no failure with a reason has been shown yet.
  if (ReasonLabel) ReasonLabel->SetVisible(false);
  Draw();
}
