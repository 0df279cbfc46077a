// TRgnEdit: the framework's text editor, one line (names, passwords) or several, with a
// blinking caret (TCaret, 300 ms), keyboard and mouse selection, clipboard paste, a password
// character, Escape back to the text it had when it took the focus, scrolling that keeps the
// caret in view, wheel scrolling and an "[пусто]" placeholder when empty.
//
// The text is a list of UTF-8 lines; caret and selection are (column, line) pairs with the
// column counted in characters (not bytes) before the caret (0 = line start) and the line 1-based. The
// visible text is rendered once into TextImage and reused until text, caret, scroll or focus
// change. Keyboard semantics (key x state -> result):
//   Left / Right          caret one character, across line ends; nothing at the text's ends
//   Up / Down             caret one line (multi-line), column clamped to the line's length
//   Home / End            start / end of the caret line
//   Page Up / Page Down   one visible page of lines
//   Shift + movement      extends the selection from where Shift went down
//   Delete                selection, else the character after the caret, else joins the next line
//   Backspace             selection, else the character before the caret, else joins onto the previous line
//   Ctrl+V                first line of the clipboard text at the caret (selection replaced)
//   Enter                 splits the line (multi-line only)
//   Escape                the text of focus time, caret at the start
//   a character >= 32     replaces the selection, inserted at the caret
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/timer.h"
#include "rgn/core/input_object.h"
#include "rgn/core/object.h"

class TRgnEdit;

// The caret of an edit: its position and its blinking phase.
class TCaret {
 public:
  explicit TCaret(TRgnEdit* owner);

  TNotifyEvent OnHide, OnMove, OnShow;

  int Col() const { return col_; }
  int Line() const { return line_; }
  void SetCol(int n);   // if different: store, OnMove
  void SetLine(int n);  // if different: store, OnMove
  bool Active() const { return timer_.Enabled(); }
  void SetActive(bool active);  // Shown := active; timer on/off; OnShow or OnHide
  bool Shown() const { return shown_; }  // in the visible phase of the blink

 private:
  friend class TRgnEdit;  // stops the timer before the edit goes
  void Blink();
  TTimer timer_;        // blink, 300 ms, enabled only while active
  bool shown_ = false;
  TRgnEdit* owner_;
  int col_ = 0;
  int line_ = 1;
};

// A caret or selection end: column (characters before it) and 1-based line; (0, 0) = unset.
struct TEditPos {
  int Col = 0;
  int Line = 0;
  friend bool operator==(const TEditPos&, const TEditPos&) = default;
};

class TRgnEdit : public TRgnInputObject {
 public:
  TRgnEdit(int width, int height);
  ~TRgnEdit() override;

  // Longest text a paste inserts, so that a clipboard of megabytes keeps the edit responsive.
  static constexpr std::size_t kMaxPaste = 32767;

  bool Multiline() const { return multiline_; }
  void SetMultiline(bool b);  // if different: store, render the text, Draw
  // Pixels between the frame and the text; the auto-height extra is 2 x TopMargin.
  int LeftMargin() const { return leftMargin_; }
  int TopMargin() const { return topMargin_; }
  void SetLeftMargin(int n);  // if different: store, render the text, Draw
  void SetTopMargin(int n);   // if different: store, measure the lines, render the text, Draw
  const TCaret& Caret() const { return caret_; }
  // Moves the caret to (col, line) without touching the selection; if different: Draw.
  void SetCaret(int col, int line);
  float LineHeight() const { return lineHeight_; }      // pixels of one line in the font
  float VisibleLines() const { return visibleLines_; }  // lines (fractional) in Height - 2 x TopMargin
  int TopLine() const { return topLine_; }              // 0-based index of the first visible line
  int ScrollX() const { return scrollX_; }              // horizontal scroll of the text in pixels
  // Lines per wheel notch, and pixels kept between the caret and the edge while scrolling: they
  // rule the next scroll, nothing shown changes when they are set.
  int WheelStep() const { return wheelStep_; }
  void SetWheelStep(int n) { wheelStep_ = n; }
  int HScrollStep() const { return hScrollStep_; }
  void SetHScrollStep(int n) { hScrollStep_ = n; }
  // The selection's colour (platform colour order) and opacity 0-255.
  TWinColor SelColor() const { return selColor_; }
  int SelAlpha() const { return selAlpha_; }
  void SetSelColor(TWinColor c);  // if different: store, render the text, Draw
  void SetSelAlpha(int a);        // if different: store, render the text, Draw

  // If different: the lines := the text split at line breaks; caret to line 1, view to the top.
  void SetText(const std::string& s) override;
  // The lines joined with "\r\n".
  std::string Text() const;
  const std::vector<std::string>& TextLines() const { return lines_; }
  // The selection's ends as set (the start may lie after the end); equal = no selection.
  TEditPos SelectionStart() const { return selStart_; }
  TEditPos SelectionEnd() const { return selEnd_; }
  // If different: store, render the text, Draw.
  void SetSelection(TEditPos start, TEditPos end) {
    if (start == selStart_ && end == selEnd_) return;
    selStart_ = start;
    selEnd_ = end;
    RenderText();
    Draw();
  }
  char32_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char32_t c);  // ignored (kept 0) in a multi-line edit

  void Draw() override;
  void FontChanged() override;  // the lines measured and the text rendered again, Draw
  virtual void RenderText();
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Resize() override;
  void DoEnter() override;
  void DoExit() override;
  void ArrowKeyDown(TKeyMsg& msg) override;
  void PreKeyUp(TKeyMsg& msg) override;
  void KeyDown(int& key, TShiftState shift) override;
  void KeyUp(int& key, TShiftState shift) override;
  void KeyPress(char& ch) override;
  void CharInput(std::string_view character) override;
  bool MouseWheelDown(TShiftState shift, TPoint pos) override;
  bool MouseWheelUp(TShiftState shift, TPoint pos) override;

  // Selection helpers: true when there was a selection to clear or delete.
  bool ClearSelection();
  bool DeleteSelection();
  // Recomputes LineHeight and VisibleLines from the font and the height.
  void MeasureVisibleLines();
  void ScrollToCaret();

 private:
  TEditPos CaretPos() const { return {caret_.Col(), caret_.Line()}; }
  void MoveCaret(int col, int line);
  void LoadText(const std::string& s);  // SetText's work, also when the text is the same
  // The caret line as shown: bullets instead of characters in a password edit.
  std::string Displayed(const std::string& line) const;
  float TextPixels(const std::string& shownText) const;
  void EnsureLine();
  void TextChanged();  // keeps the base's Text field in step with the lines
  void Paste();
  // Inserts text of one line at the caret, which moves past it.
  void InsertText(std::string_view text);
  // A typed character: replaces the selection (Ctrl+V pastes instead).
  void TypeChar(std::string_view character);
  void PlaceCaretAt(int x, int y);
  void MovedCaret(TShiftState shift, TEditPos before);
  void Refresh();
  std::size_t Offset(TEditPos pos) const;

  bool multiline_ = false;
  std::string savedText_;  // the text when the edit took the focus (for Escape)
  int leftMargin_ = 4;
  int topMargin_ = 4;
  TCaret caret_{this};
  float lineHeight_ = 0;
  float visibleLines_ = 1.0f;
  int topLine_ = 0;
  int scrollX_ = 0;
  int wheelStep_ = 1;
  int hScrollStep_ = 32;
  bool selecting_ = false;  // Shift is held
  bool ctrlDown_ = false;
  TWinColor selColor_ = TWinColor(0x0080FF);  // orange, platform colour order
  int selAlpha_ = 96;
  std::unique_ptr<TBitmap> textImage_;
  std::vector<std::string> lines_;
  TEditPos selStart_, selEnd_;
  char32_t passwordChar_ = 0;
  bool leftDown_ = false;
};
