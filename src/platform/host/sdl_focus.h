// Giving the keyboard back to the program's window after a window of another kind held it: our
// message boxes (SDL windows of their own) and the file dialogs (another program). Included only
// by the platform's own sources.
//
// Without a window manager nobody else does it: X hands the focus of a destroyed window to
// nothing, so what the user typed next went nowhere, and a click did not help either (only a
// window manager gives the focus to the window clicked). With one, the manager usually does it,
// and doing it again changes nothing.
#pragma once

#include <SDL.h>

#include <functional>

// The program's main window (0 when there is none), which the host names while it lives.
Uint32 MainSdlWindowId();
void SetMainSdlWindowId(Uint32 id);

// What shows the main window's last frame again (set by the host while it lives). A dialog's
// loop holds the main window's events until the dialog goes, so the program cannot draw there
// meanwhile; when the display loses part of the main window (another program's window closed
// over it, and nothing keeps what was behind it) the dialog's loop calls ShowSdlWindowAgain
// with the window's id, and the main window gets its picture back at once instead of showing
// the closed window's until the dialog goes.
void SetMainSdlWindowShowAgain(std::function<void()> show);
void ShowSdlWindowAgain(Uint32 windowId);

// Raises the window and gives it the keyboard, when it exists and is shown.
void GiveKeyboardTo(Uint32 windowId);

// Discards the keys, presses and wheel notches that reached the program's windows while another
// program's dialog stood in front of them (the dialog is modal: they were meant for nothing).
// Releases stay, with a click count of 0, as a message box's loop hands them back: the host
// then clicks nothing.
void DiscardInputWhileAway();

// Notes, when made, the window that has the keyboard (the program's main window when none has
// it: a message box shown right after another finds the keyboard with nobody) and gives the
// keyboard back to it when it goes.
class TKeyboardReturn {
 public:
  TKeyboardReturn();
  ~TKeyboardReturn() { GiveKeyboardTo(windowId_); }
  TKeyboardReturn(const TKeyboardReturn&) = delete;
  TKeyboardReturn& operator=(const TKeyboardReturn&) = delete;

 private:
  Uint32 windowId_ = 0;
};
