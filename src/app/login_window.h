// TWndLogin: the first window of the program, 400 x 200, centred on the background: the
// connection status, the user name and password edits, "Вход" and "Отмена", and the version.
// It only lays itself out and reports presses; the main form decides what a press does.
// Keys, while it is the top window:
//   Enter   in an edit (or with nothing focused)  presses "Вход" when it is shown
//   Enter   on a focused button                   that button presses itself
//   Escape  anywhere                              presses "Отмена"
#pragma once

#include <functional>
#include <string>

#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/edit.h"
#include "rgn/core/label.h"

class TWndLogin : public TRgnWindow {
 public:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 200;
  // Status colours in the platform's blue-green-red order.
  static constexpr TWinColor kConnectedColor = TWinColor(0xB0FFB0);     // light green
  static constexpr TWinColor kDisconnectedColor = TWinColor(0xB0B0FF);  // light red

  TWndLogin();

  // Creates the children; the login edit has the focus afterwards.
  void BuildChildren();
  // The connection failed: red status text, no "Вход" button; only "Отмена" is left. A
  // non-empty `reason` (the configuration's fault or the driver's message, with the file's
  // path) is shown in small red letters under the edits.
  void ShowConnectionFailure(const std::string& reason = {});
  // The connection came (back): green status text, "Вход" shown again, the reason hidden.
  void ShowConnected();
  // While the first connection is being opened: the status says so and "Вход" waits.
  void ShowConnecting();
  // A character key typed while the window is on top, before the focused object sees it:
  // Enter and Escape press the buttons as in the table above and are consumed (`ch` becomes 0).
  void DialogKey(char& ch);

  bool LoginAttempted = false;
  std::function<void()> OnLogin, OnLoginCancel;

  TRgnLabel* StatusLabel = nullptr;
  TRgnLabel* NameCaption = nullptr;
  TRgnLabel* PasswordCaption = nullptr;
  TRgnEdit* LoginEdit = nullptr;
  TRgnEdit* PasswordEdit = nullptr;
  TRgnButton* LoginButton = nullptr;
  TRgnButton* CancelButton = nullptr;
  TRgnLabel* VersionLabel = nullptr;
  TRgnLabel* ReasonLabel = nullptr;  // made by the first ShowConnectionFailure with a reason
};
