// TVeskWindow: the staff dialog window of the screens: a scrolling body for the widgets that its
// descendants lay out, and an OK and a Cancel button under it. OK calls OnOK, Cancel calls
// OnCancel, then each closes the window; OnAccept, when set, runs first on OK and keeps the
// window open by returning false (input to correct, a write refused). Enter presses OK and Escape presses Cancel while they
// are shown, unless the focused object takes the key itself (a button, a check box, a
// multi-line edit) or the window refuses (a running test).
#pragma once

#include <functional>
#include <memory>

#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/widgets/scroll_box.h"

class TVeskWindow : public TRgnWindow {
 public:
  static constexpr TArgb kOKColor = 0xFF008000;
  static constexpr TArgb kCancelColor = 0xFF602020;  // dark red blended 50 % towards FF404040
  static constexpr TArgb kBodyColor = 0xFFE0E0E0;

  // The rounded window (corners cornerW x cornerH); Body (width - 8) x (height - 96) at (4, 40),
  // the buttons 96 x 32 under it, OK at left width - 216.
  TVeskWindow(int width, int height, int cornerW, int cornerH);

  TRgnScrollBox* Body = nullptr;
  TRgnButton* OKButton = nullptr;      // "ОК", tag 1
  TRgnButton* CancelButton = nullptr;  // "Отмена", tag 2
  TNotifyEvent OnOK;
  TNotifyEvent OnCancel;
  // Checks and saves what the dialog holds; false leaves the window open and OnOK unfired.
  std::function<bool(TRgnObject* sender)> OnAccept;

  // What a click on the button does: the handler if assigned, then Close.
  void PressOK();
  void PressCancel();

  void KeyPreview(char& ch) override;

 protected:
  // Puts a placed object into the body and returns it.
  template <class T>
  T& AddToBody(std::unique_ptr<T> object) {
    T& added = *object;
    Body->AddObject(std::move(object));
    return added;
  }
  // Whether Enter and Escape may press the buttons now.
  virtual bool KeysPressButtons() const { return true; }

 private:
  void CloseOnce();
};
