// The staff dialogs' form: rows of a caption and an input laid out down a dialog's body, and an
// OK that checks what was typed before it writes. A problem found is shown under its input (the
// rows leave a line free for it); a write that fails is told by the write; either keeps the
// dialog open with what was typed, and only a good write closes it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "screens/dialog_checks.h"
#include "screens/vesk_window.h"

class TRgnComboBox;
class TRgnEdit;
class TRgnLabel;

// What the inputs lack (empty: nothing) and the write (false: it failed and said so).
using TFormCheck = std::function<TFieldProblems()>;
using TFormSave = std::function<bool()>;

// Binds the dialog's OK: `check`, the problems under their inputs, then `save` when there are none.
void AcceptWhenChecked(TVeskWindow& window, TFormCheck check, TFormSave save);

// Rows added to the dialog's body from `top` down, at left 8, font size 11: a line of text across
// the body, or an input with its caption `captionWidth` wide left of it (no caption: the input
// starts at the left). An input row leaves 16 pixels under it for its problem line.
class TFormRows {
 public:
  TFormRows(TVeskWindow& window, int top, int captionWidth) : window_(window), top_(top), captionWidth_(captionWidth) {}

  // A line across the body; the next row starts `gap` below it.
  TRgnLabel& AddText(const std::string& text, int gap = 8);
  TRgnComboBox& AddCombo(const std::string& name, const std::string& caption, int width, int listWidth);
  // An edit `width` wide (0: to the body's right edge less 10).
  TRgnEdit& AddEdit(const std::string& name, const std::string& caption, int width);

 private:
  int InputLeft(const std::string& caption);
  TVeskWindow& window_;
  int top_;
  int captionWidth_;
};
