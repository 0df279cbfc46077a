// The program's message box: a small dialog window of its own (a second top-level window drawn
// with the drawing layer) with an icon, the message wrapped at 50 characters in Arial 9 and a
// right-aligned row of buttons, each with its own result.
//
// Layout (client pixels; CharW = width of "W" in Arial 9, which also serves as the line height):
//   width  = max(200, widest wrapped line + 32 (icon) + 48 (margins))
//   height = max(110, lines x CharW + 32 + 2 x 24), and never less than the drawn text needs
//            above the buttons
//   icon 32 x 32 at (16, 16); text from (64, 16); without an icon (the simple message box) the
//   icon column is dropped and the text starts at (16, 16)
//   buttons 24 high, at least 64 wide (caption + 16), 8 apart, right-aligned 16 pixels from the
//   right edge and 16 above the bottom, in the given order from left to right
//
// Keys (key x state -> result):
//   Enter                 presses the focused button (at first the default, the first one)
//   Space                 shows the focused button pressed; its release presses it
//   Tab / Right           focus to the next button (Shift+Tab / Left: the previous), wrapping
//   Escape, close box     closes without a button: the result of the set's Cancel button (2)
//                         when there is one, else 0
// Mouse: press and release on the same button presses it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/image/bitmap.h"
#include "platform/image/geometry.h"

// Icons: 0 error (red stop sign), 1 warning (yellow triangle), 2 question (blue circle); any
// other value shows no icon.
enum TMessageIcon : int { miError = 0, miWarning = 1, miQuestion = 2, miNone = -1 };

struct TMessageBoxLayout {
  int ClientWidth = 0;
  int ClientHeight = 0;
  int CharW = 0;   // width of "W" in Arial 9
  int Lines = 0;   // wrapped lines of the text
  TPoint Icon{16, 16};
  TPoint TextOrigin{64, 16};
  std::vector<TRect> Buttons;  // one per button, in the given order
};

// Sizes and button rectangles of a message box.
TMessageBoxLayout MessageBoxLayout(int icon, std::string_view text, const TDialogButtons& buttons);

// What the dialog shows besides its text: the focused, hovered and pressed button (-1: none).
struct TMessageBoxState {
  int Focused = 0;
  int Hovered = -1;
  int Pressed = -1;
};

// The result of closing without a button: the Cancel button's result when the set has one, else 0.
TModalResult MessageBoxCancelResult(const TDialogButtons& buttons);
// Keyboard of the dialog (virtual key codes): the result when the key closes it, else nullopt
// (the state may change: focus, pressed look).
std::optional<TModalResult> MessageBoxKeyDown(TMessageBoxState& state, int key, bool shift,
                                     const TDialogButtons& buttons);
std::optional<TModalResult> MessageBoxKeyUp(TMessageBoxState& state, int key, const TDialogButtons& buttons);
// Index of the button under (x, y), or -1.
int MessageBoxButtonAt(const TMessageBoxLayout& layout, int x, int y);

// Paints the whole client area of the dialog into `target` (resized to the layout's size).
void DrawMessageBox(TBitmap& target, const TMessageBoxLayout& layout, int icon,
                    std::string_view text, const TDialogButtons& buttons,
                    const TMessageBoxState& state);

// Shows the message box modally, centred on the screen, and returns the result of the button
// pressed (see the key table for closing without one). The program's timers keep running while
// it is open. When no window can be opened (no display) the message and the reason go to stderr
// and the result is 0; it never throws.
TModalResult ShowMessageBox(int icon, const std::string& caption, const std::string& text,
                   const TDialogButtons& buttons);

// What ShowMessageBox reports when it cannot show a message.
std::string MessageBoxFailureText(const std::string& error);

// Queues a key press and release for the open message box, as if typed (virtual keys Enter,
// Escape, Tab, Space, Left, Right). Lets tests and scripted runs answer the real dialog.
void PostMessageBoxKey(int key);
