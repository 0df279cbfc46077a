/*
 * A text edit that keeps its text as UTF-8 lines, a caret at a 1-based line and a character
 * column, a selection as two positions, and a view given by the first shown line (topLine_) and a
 * horizontal pixel shift (scrollX_). RenderText paints the text, selection and caret into a
 * separate picture, and Draw paints the frame and lays that picture over it, so anything that
 * changes text or caret must call RenderText before the next Draw. Key, character and mouse
 * handlers edit the lines, move the caret, update the selection through MovedCaret or
 * ClearSelection and finish with ScrollToCaret. The caret blinks on a timer, and its show, hide
 * and move callbacks re-render the text.
 */
#include "rgn/core/edit.h"

#include <algorithm>
#include <cmath>

#include "platform/text/encoding.h"
#include "platform/text/functions.h"
#include "rgn/core/container.h"
#include "rgn/core/event.h"
#include "rgn/core/screen.h"

namespace {

// Columns count characters; the lines are UTF-8.
int Length(std::string_view line) { return int(CharCount(line)); }
// Turns a character column into a byte offset, clamping negative columns to 0; in "aéb", column 2
// is byte 3, because é takes two bytes in UTF-8.
std::size_t At(std::string_view line, int col) { return CharOffset(line, std::size_t(std::max(col, 0))); }

}  // namespace

// --- TCaret ----------------------------------------------------------------------------------

TCaret::TCaret(TRgnEdit* owner) : owner_(owner) {
  timer_.SetInterval(300);
  timer_.OnTimer = [this] { Blink(); };
}

// Each setter fires OnMove only when the value really changes, so moving to the same place
// re-renders nothing.
void TCaret::SetCol(int n) {
  if (n == col_) return;
  col_ = n;
  Fire(OnMove, owner_);
}

void TCaret::SetLine(int n) {
  if (n == line_) return;
  line_ = n;
  Fire(OnMove, owner_);
}

// Starting sets the bar visible and restarts the blink timer; stopping halts the timer and calls
// OnHide.
void TCaret::SetActive(bool active) {
  shown_ = active;
  timer_.SetEnabled(active);
  if (active) {
    Fire(OnShow, owner_);
  } else if (OnHide) {
    OnHide(owner_);
  }
}

void TCaret::Blink() {
  // Focus may have moved away without the edit being told (its window lost the focus object).
  if (!owner_->IsFocused()) {
    SetActive(false);
    return;
  }
  // Each timer tick flips visibility, and the callbacks repaint the text picture with or without
  // the bar.
  shown_ = !shown_;
  if (shown_) {
    Fire(OnShow, owner_);
  } else if (OnHide) {
    OnHide(owner_);
  }
}

// --- TRgnEdit: state -------------------------------------------------------------------------

TRgnEdit::TRgnEdit(int width, int height) : TRgnInputObject(width, height) {
  color_ = 0xFFFFFFFF;
  tabStop_ = true;
  // The measured height gets the top margin added twice, once above and once below the text.
  OnMeasureExtra = [this](TRgnObject*, int& extra) { extra = 2 * topMargin_; };
  caret_.OnShow = [this](TRgnObject*) {
    RenderText();
    Refresh();
  };
  caret_.OnHide = [this](TRgnObject*) {
    if (!caret_.Active()) return;
    RenderText();
    Refresh();
  };
  // A caret move re-renders the text picture only while the caret is active; it does not Draw.
  caret_.OnMove = [this](TRgnObject*) {
    if (caret_.Active()) RenderText();
  };
  MeasureVisibleLines();
}

TRgnEdit::~TRgnEdit() {
  // The timer must not fire into a half-destroyed edit.
  caret_.timer_.SetEnabled(false);
  caret_.timer_.OnTimer = nullptr;
}

void TRgnEdit::Refresh() {
  Draw();
}

void TRgnEdit::TextChanged() { text_ = Text(); }

// Lines are joined with CRLF, with no break after the last; no lines gives an empty string.
std::string TRgnEdit::Text() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += "\r\n";
    out += lines_[i];
  }
  return out;
}

void TRgnEdit::SetText(const std::string& s) {
  // Setting the same text again does nothing, so caret, scroll and selection stay as they are.
  if (s == Text()) return;
  LoadText(s);
}

void TRgnEdit::LoadText(const std::string& s) {
  lines_.clear();
  // An empty text has no lines at all (the placeholder shows); typing makes the first.
  if (!s.empty())
    for (std::string_view line : SplitLines(s)) lines_.emplace_back(line);
  text_ = s;
  caret_.SetLine(1);
  // The column must stay inside the (new) first line.
  caret_.SetCol(std::min<int>(caret_.Col(), lines_.empty() ? 0 : Length(lines_[0])));
  topLine_ = 0;
  scrollX_ = 0;
  selStart_ = selEnd_ = {};
  // The height is set before the visible lines are measured, because that count depends on Height.
  if (autoHeight_) SetHeight(MeasureHeight(0));
  MeasureVisibleLines();
  RenderText();
  Draw();
}

void TRgnEdit::SetPasswordChar(char32_t c) {
  // A multiline edit never shows a password character; setting one there records none.
  const char32_t shown = multiline_ ? U'\0' : c;
  if (shown == passwordChar_) return;
  passwordChar_ = shown;
  RenderText();
  Draw();
}

void TRgnEdit::SetMultiline(bool b) {
  if (b == multiline_) return;
  multiline_ = b;
  RenderText();
  Draw();
}

void TRgnEdit::SetLeftMargin(int n) {
  if (n == leftMargin_) return;
  leftMargin_ = n;
  RenderText();
  Draw();
}

void TRgnEdit::SetTopMargin(int n) {
  if (n == topMargin_) return;
  topMargin_ = n;
  MeasureVisibleLines();
  RenderText();
  Draw();
}

void TRgnEdit::SetSelColor(TWinColor c) {
  if (c == selColor_) return;
  selColor_ = c;
  RenderText();
  Draw();
}

void TRgnEdit::SetSelAlpha(int a) {
  if (a == selAlpha_) return;
  selAlpha_ = a;
  RenderText();
  Draw();
}

void TRgnEdit::FontChanged() {
  MeasureVisibleLines();
  RenderText();
  Draw();
}

// One bullet for each character, so columns count the same in the shown text as in the real one:
// "abc" with '*' shows "***".
std::string TRgnEdit::Displayed(const std::string& line) const {
  if (passwordChar_ == U'\0' || multiline_) return line;
  std::string bullet;
  AppendCodePoint(bullet, passwordChar_);
  std::string shown;
  for (int i = Length(line); i > 0; --i) shown += bullet;
  return shown;
}

float TRgnEdit::TextPixels(const std::string& shownText) const {
  // An empty string is 0 wide without measuring.
  return shownText.empty() ? 0.0f : TextWidth(font_, shownText, TextHint());
}

void TRgnEdit::EnsureLine() {
  if (lines_.empty()) {
    lines_.emplace_back();
    caret_.SetLine(1);
    caret_.SetCol(0);
  }
}

// Draws only when the caret really moves; MoveCaret alone re-renders through OnMove but does not
// Draw.
void TRgnEdit::SetCaret(int col, int line) {
  if (col == caret_.Col() && line == caret_.Line()) return;
  MoveCaret(col, line);
  Draw();
}

void TRgnEdit::MoveCaret(int col, int line) {
  caret_.SetLine(line);
  caret_.SetCol(col);
}

std::size_t TRgnEdit::Offset(TEditPos pos) const {
  // Position in the whole text, a line break counting two characters.
  std::size_t offset = pos.Col;
  for (int i = 0; i < pos.Line - 1 && i < int(lines_.size()); ++i) offset += Length(lines_[i]) + 2;
  return offset;
}

// Example: with 40 pixels available and heights 15, 30 and 45 for one to three lines, three lines
// no longer fit, so lineHeight_ is 45 / 3 = 15 and visibleLines_ is 2 + (40 - 30) / 15 ≈ 2.67. The
// cap of 1000 ends the loop when the sample never outgrows the space.
void TRgnEdit::MeasureVisibleLines() {
  const float avail = float(Height() - 2 * topMargin_);
  // Heights of 1, 2, ... lines of a sample until they no longer fit; the fractional count of
  // lines that fit follows from the last two.
  std::string sample = "Aq";
  float previous = 0;
  for (int n = 1; n <= 1000; ++n) {
    const float height = TextHeight(font_, sample, TextHint());
    if (height > avail || n == 1000) {
      lineHeight_ = height / float(n);
      visibleLines_ = lineHeight_ > 0 ? float(n - 1) + (avail - previous) / lineHeight_ : 1.0f;
      return;
    }
    previous = height;
    sample += "\r\nAq";
  }
}

void TRgnEdit::Resize() {
  TRgnInputObject::Resize();
  // The available height changed, so the visible line count is measured again.
  MeasureVisibleLines();
}

// --- Drawing ---------------------------------------------------------------------------------

void TRgnEdit::Draw() {
  // Paints the fill, two outlines, the placeholder (only when empty and unfocused), the text
  // picture, and the focus outline last so that it lies over the text.
  if (!BeginDraw()) return;
  if (Width() < 1 || Height() < 1) return;
  TCanvas g(*buffer_);
  g.Font = font_;
  g.TextHint = TextHint();
  const int w = Width() - 1, h = Height() - 1;
  g.FillRoundRect(0, 0, w, h, 4, 4, 0, 0, color_);
  g.FillRoundRect(0, 0, w, h, 4, 4, 1.6f, 0xA0000000, 0);
  g.FillRoundRect(1, 1, w - 1, h - 1, 3, 3, 1.6f, 0x60000000, 0);
  const bool focused = IsFocused();
  if (lines_.empty() && !focused)
    g.DrawTextInRect("[пусто]", TRect{leftMargin_, topMargin_, Width() - leftMargin_, Height()},
                     TTextStyle{.Color = 0x48000000, .Flags = kFormatNoWrap});
  // The text picture is rendered again when missing or when its shape no longer matches the edit's
  // (after a resize).
  if (!textImage_ || !ShapedLikePicture(*textImage_)) RenderText();
  g.DrawBitmap(*textImage_, 0, 0);
  if (focused) g.FillRoundRect(0, 0, w, h, 4, 4, 1.2f, WithAlpha(0xFFFF8000, 196), 0);
}

void TRgnEdit::RenderText() {
  if (Width() < 1 || Height() < 1) return;
  // The text's picture is the edit's own in size and placement (at a scale, in device pixels).
  if (!textImage_) textImage_ = std::make_unique<TBitmap>();
  ShapeLikePicture(*textImage_);
  TCanvas g(*textImage_);
  g.Clear(0);
  g.Font = font_;
  g.TextHint = TextHint();
  // One more than the rounded-up count, so the line partly cut off at the bottom is drawn too.
  const int visible = int(std::ceil(visibleLines_)) + 1;
  const TArgb selection = ColorRefToARGB(selColor_, std::uint8_t(std::clamp(selAlpha_, 0, 255)));
  // The selection as a range of whole-text offsets, start first.
  TEditPos from = selStart_, to = selEnd_;
  if (Offset(to) < Offset(from)) std::swap(from, to);
  const bool selected = selStart_ != selEnd_;
  for (int i = topLine_; i < int(lines_.size()) && i < topLine_ + visible; ++i) {
    // Each line's y comes from its own index, rounded, so rounding does not pile up: with
    // lineHeight_ 15.5, the second shown line sits 16 pixels below the first and the third 31.
    const int y = topMargin_ + int(std::lround(float(i - topLine_) * lineHeight_));
    const std::string shown = Displayed(lines_[i]);
    const int line = i + 1;
    // On the first selected line the highlight starts at from.Col and on the last it ends at
    // to.Col; lines in between are highlighted whole. Both edges are widths of shown prefixes,
    // shifted by scrollX_ like the text.
    if (selected && line >= from.Line && line <= to.Line) {
      const int first = line == from.Line ? from.Col : 0;
      const int last = line == to.Line ? to.Col : Length(shown);
      const float x1 = TextPixels(shown.substr(0, At(shown, first)));
      const float x2 = TextPixels(shown.substr(0, At(shown, last)));
      if (x2 > x1)
        g.FillRect(float(leftMargin_) + x1 - float(scrollX_), float(y), x2 - x1, lineHeight_, selection);
    }
    g.DrawTextInRect(shown, TRect{leftMargin_, y, Width() - leftMargin_, y + int(std::ceil(lineHeight_))},
                     TTextStyle{.Color = 0xFF000000, .Flags = kFormatNoWrap, .Shift = scrollX_});
  }
  if (caret_.Active() && caret_.Shown()) {
    const std::string line =
        caret_.Line() >= 1 && caret_.Line() <= int(lines_.size()) ? Displayed(lines_[caret_.Line() - 1]) : "";
    const int prefix = int(std::lround(TextPixels(line.substr(0, At(line, caret_.Col())))));
    // On the boundary after the prefix: the text is drawn from LeftMargin exactly.
    const float x = float(std::max(leftMargin_ + 1, leftMargin_ + prefix) - scrollX_);
    // The bar is clamped between the top margin and the height minus the margin, and it grows
    // thicker with line height: 24 pixels gives 2.
    const int y1 = std::max(topMargin_, topMargin_ + int(std::lround(float(caret_.Line() - 1 - topLine_) * lineHeight_)));
    const int y2 = std::min(y1 + int(std::lround(lineHeight_)), Height() - topMargin_);
    g.DrawStyledLine(x, float(y1), x, float(y2), 0xFF000000, lineHeight_ / 24 + 1, lcNoAnchor, lcNoAnchor);
  }
}

// --- Selection and scrolling -----------------------------------------------------------------

bool TRgnEdit::ClearSelection() {
  // Reports whether a selection existed, and always ends the Shift-selecting state.
  const bool had = selStart_ != selEnd_;
  selStart_ = selEnd_ = {};
  selecting_ = false;
  return had;
}

bool TRgnEdit::DeleteSelection() {
  if (selStart_ == selEnd_ || Offset(selStart_) == Offset(selEnd_)) return false;
  TEditPos from = selStart_, to = selEnd_;
  if (Offset(to) < Offset(from)) std::swap(from, to);
  if (from.Line < 1 || to.Line > int(lines_.size())) {
    ClearSelection();
    return false;
  }
  std::string& first = lines_[from.Line - 1];
  const std::string tail = lines_[to.Line - 1].substr(At(lines_[to.Line - 1], to.Col));
  first = first.substr(0, At(first, from.Col)) + tail;
  lines_.erase(lines_.begin() + from.Line, lines_.begin() + to.Line);
  MoveCaret(from.Col, from.Line);
  ClearSelection();
  // If the caret now lies above the view, the view starts at its line.
  if (topLine_ > caret_.Line() - 1) topLine_ = caret_.Line() - 1;
  TextChanged();
  return true;
}

// Vertically, a caret below the view brings its line to the bottom, and one above brings its line
// to the top. Horizontally, hScrollStep_ pixels are kept clear: with width 100, margin 4 and step
// 10, 82 pixels are available, so a caret 120 pixels in, with no shift yet, scrolls to 38, capped
// at text width minus inner width (130 − 92 = 38).
void TRgnEdit::ScrollToCaret() {
  const int v = int(std::lround(visibleLines_));
  const int line = caret_.Line();
  if (float(line - topLine_) > visibleLines_) topLine_ = std::min(int(lines_.size()) - v, line - v);
  if (line - topLine_ < 1) topLine_ = std::max(line - 1, 0);
  topLine_ = std::max(topLine_, 0);
  if (lines_.empty() || line < 1 || line > int(lines_.size())) return;
  const std::string shown = Displayed(lines_[line - 1]);
  const float x = TextPixels(shown.substr(0, At(shown, caret_.Col())));
  const float w = TextPixels(shown);
  const float avail = float(Width() - 2 * leftMargin_ - hScrollStep_);
  if (x - float(scrollX_) > avail) {
    scrollX_ = int(std::lround(x - avail));
    const int most = int(std::lround(w)) - Width() + 2 * leftMargin_;
    if (scrollX_ > most) scrollX_ = std::max(most, 0);
  } else if (scrollX_ + leftMargin_ + hScrollStep_ > int(std::lround(x))) {
    scrollX_ = std::max(int(std::lround(x)) - leftMargin_ - hScrollStep_, 0);
  }
}

// --- Keyboard --------------------------------------------------------------------------------

void TRgnEdit::MovedCaret(TShiftState shift, TEditPos before) {
  if (shift & ssShift) {
    // Shift may have gone down before the edit had the focus, or typing ended the last
    // selection while Shift stayed down: the selection then starts where the caret was.
    if (!selecting_ || selStart_ == TEditPos{}) {
      selecting_ = true;
      selStart_ = before;
    }
    selEnd_ = CaretPos();
  } else {
    // Any caret move without Shift drops the selection.
    ClearSelection();
  }
}

void TRgnEdit::Paste() {
  TRgnScreen* screen = OwnerScreen();
  if (!screen) return;
  std::string text = screen->ClipboardText();
  if (text.empty()) return;
  // Only the first line goes in, and no more of it than an edit line can sensibly hold.
  text = text.substr(0, text.find_first_of("\r\n"));
  text.resize(CharOffset(text, kMaxPaste));
  DeleteSelection();
  InsertText(text);
}

void TRgnEdit::InsertText(std::string_view text) {
  EnsureLine();
  std::string& line = lines_[caret_.Line() - 1];
  // A column past the end of the line is clamped first; the caret then advances by the number of
  // characters inserted. Nothing is re-rendered here.
  const int col = std::min(caret_.Col(), Length(line));
  line.insert(At(line, col), text);
  caret_.SetCol(col + Length(text));
  TextChanged();
}

void TRgnEdit::KeyDown(int& key, TShiftState shift) {
  auto life = Life();
  // The caret is stopped while the key is handled and started again at the end, which restarts the
  // blink and repaints it in its new place.
  caret_.SetActive(false);
  const TEditPos before = CaretPos();
  const int count = int(lines_.size());
  const int line = caret_.Line();
  const int col = caret_.Col();
  const int length = line >= 1 && line <= count ? Length(lines_[line - 1]) : 0;
  const int page = int(std::lround(visibleLines_));
  bool moved = true;
  // Only caret-moving keys leave moved true, so only they extend or clear the selection through
  // MovedCaret.
  switch (key) {
    case vk::Shift:
      moved = false;
      if (!selecting_) {
        selecting_ = true;
        // Pressing Shift anchors a new selection at the caret, both ends equal, until Shift is
        // released.
        selStart_ = selEnd_ = CaretPos();
      }
      break;
    case vk::Control:
      moved = false;
      // Remembered for TypeChar, so that Ctrl with V as typed text pastes.
      ctrlDown_ = true;
      break;
    case vk::Left:
      // At column 0 the caret goes to the end of the previous line; at the end of a line, Right
      // goes to the start of the next.
      if (col > 0) caret_.SetCol(col - 1);
      else if (line > 1) MoveCaret(Length(lines_[line - 2]), line - 1);
      break;
    case vk::Right:
      if (count == 0) break;
      if (col < length) caret_.SetCol(col + 1);
      else if (line < count) MoveCaret(0, line + 1);
      break;
    case vk::Up:
      if (!multiline_) break;
      // Up and Down keep the column, clamped to the length of the line they reach, and do nothing
      // in a single-line edit.
      if (line > 1) MoveCaret(std::min<int>(col, Length(lines_[line - 2])), line - 1);
      break;
    case vk::Down:
      if (!multiline_) break;
      if (line < count) MoveCaret(std::min<int>(col, Length(lines_[line])), line + 1);
      break;
    case vk::Home:
      caret_.SetCol(0);
      break;
    case vk::End:
      caret_.SetCol(length);
      break;
    case vk::Prior:
      caret_.SetLine(std::max(1, line - page));
      topLine_ = std::max(0, topLine_ - page);
      if (caret_.Line() <= count) caret_.SetCol(std::min<int>(col, Length(lines_[caret_.Line() - 1])));
      break;
    case vk::Next:
      caret_.SetLine(std::max(1, std::min(count, line + page)));
      topLine_ = std::min(std::max(count - page, 0), topLine_ + page);
      if (caret_.Line() <= count) caret_.SetCol(std::min<int>(col, Length(lines_[caret_.Line() - 1])));
      break;
    case vk::Delete:
      moved = false;
      if (DeleteSelection()) break;
      if (line < 1 || line > count) break;
      // At the end of a line, Delete joins the next line onto it; otherwise it removes one
      // character, which may be several bytes.
      if (col >= length && line < count) {
        lines_[line - 1] += lines_[line];
        lines_.erase(lines_.begin() + line);
      } else if (col < length) {
        std::string& text = lines_[line - 1];
        text.erase(At(text, col), At(text, col + 1) - At(text, col));
      }
      TextChanged();
      break;
    case 'V':
      moved = false;
      if (shift & ssCtrl) Paste();
      break;
    case 'A':  // select all; the caret goes to the end
      moved = false;
      if ((shift & ssCtrl) && !lines_.empty()) {
        // Select all anchors at the very start and ends at the caret, moved to the end of the last
        // line.
        selStart_ = {0, 1};
        MoveCaret(Length(lines_.back()), count);
        selEnd_ = CaretPos();
        selecting_ = false;
        RenderText();
      }
      break;
    case 'C':  // copy, and cut: never out of a password edit
    case 'X': {
      moved = false;
      // Copy and cut do nothing in a password edit or with nothing selected. Lines are joined with
      // CRLF as Text() does, and cut deletes only once something was copied to a screen's
      // clipboard.
      if (!(shift & ssCtrl) || passwordChar_ != 0 || selStart_ == selEnd_) break;
      TEditPos from = selStart_, to = selEnd_;
      if (Offset(to) < Offset(from)) std::swap(from, to);
      if (from.Line < 1 || to.Line > count) break;
      std::string copied;
      for (int l = from.Line; l <= to.Line; ++l) {
        const std::string& text = lines_[l - 1];
        const std::size_t begin = l == from.Line ? At(text, from.Col) : 0;
        const std::size_t end = l == to.Line ? At(text, to.Col) : text.size();
        if (l > from.Line) copied += "\r\n";
        copied += text.substr(begin, end > begin ? end - begin : 0);
      }
      if (TRgnScreen* screen = OwnerScreen(); screen && !copied.empty()) {
        screen->SetClipboardText(copied);
        if (key == 'X') DeleteSelection();
      }
      break;
    }
    default:
      moved = false;
      break;
  }
  if (moved) MovedCaret(shift, before);
  ScrollToCaret();
  caret_.SetActive(true);
  // The base handler runs last, and only if the edit still exists after handling.
  if (!life.expired()) TRgnInputObject::KeyDown(key, shift);
}

void TRgnEdit::KeyUp(int& key, TShiftState shift) {
  // Releasing Shift ends the selecting state, so the next Shift press anchors a new selection.
  if (key == vk::Shift) selecting_ = false;
  if (key == vk::Control) ctrlDown_ = false;
  TRgnInputObject::KeyUp(key, shift);
}

void TRgnEdit::KeyPress(char& ch) {
  auto life = Life();
  TRgnInputObject::KeyPress(ch);
  if (life.expired()) return;
  const auto code = static_cast<unsigned char>(ch);
  // Tab only drops the selection and leaves the caret as it is.
  if (ch == '\t') {
    ClearSelection();
    return;
  }
  caret_.SetActive(false);
  // Only printable ASCII is typed here; other characters arrive through CharInput.
  if (code >= 32 && code < 0x80) {
    TypeChar(std::string_view(&ch, 1));
    return;
  } else if (ch == '\b') {
    if (!DeleteSelection() && !lines_.empty()) {
      const int line = caret_.Line();
      // Backspace removes the character before the caret, or at column 0 joins the line onto the
      // previous one and scrolls up if that line was above the view.
      if (caret_.Col() > 0) {
        std::string& text = lines_[line - 1];
        const std::size_t from = At(text, caret_.Col() - 1);
        text.erase(from, At(text, caret_.Col()) - from);
        caret_.SetCol(caret_.Col() - 1);
      } else if (line > 1) {
        const int join = int(lines_[line - 2].size());
        lines_[line - 2] += lines_[line - 1];
        lines_.erase(lines_.begin() + (line - 1));
        MoveCaret(join, line - 1);
        if (caret_.Line() <= topLine_) topLine_ = std::max(topLine_ - 1, 0);
      }
      TextChanged();
    }
  } else if (ch == '\r' && multiline_) {
    DeleteSelection();
    EnsureLine();
    const int line = caret_.Line();
    std::string& current = lines_[line - 1];
    const std::size_t col = At(current, caret_.Col());
    // Enter splits the line at the caret; at column 0 it puts an empty line above instead. Either
    // way the caret goes to the start of the next line.
    if (col > 0) {
      const std::string tail = current.substr(col);
      current.resize(col);
      lines_.insert(lines_.begin() + line, tail);
    } else {
      lines_.insert(lines_.begin() + (line - 1), std::string());
    }
    MoveCaret(0, line + 1);
    ClearSelection();
    TextChanged();
  } else if (ch == '\x1B') {
    // Escape restores the text saved when the edit took focus.
    MoveCaret(0, 1);
    topLine_ = 0;
    const std::string saved = savedText_;
    LoadText(saved);
    ClearSelection();
  }
  ScrollToCaret();
  caret_.SetActive(true);
}

// Text input arrives as a UTF-8 character, so non-ASCII letters are typed here.
void TRgnEdit::CharInput(std::string_view character) {
  auto life = Life();
  TRgnInputObject::CharInput(character);
  if (life.expired()) return;
  caret_.SetActive(false);
  TypeChar(character);
}

void TRgnEdit::TypeChar(std::string_view character) {
  // Typing replaces any selection.
  DeleteSelection();
  // Ctrl with the V key, whichever keyboard layout is on, pastes.
  if (ctrlDown_ && (character == "V" || character == "v" || character == "М" || character == "м")) Paste();
  else InsertText(character);
  ClearSelection();
  ScrollToCaret();
  caret_.SetActive(true);
}

void TRgnEdit::ArrowKeyDown(TKeyMsg& msg) {
  // Arrow keys move the caret, so the text picture is rendered again.
  if (msg.Key == vk::Left || msg.Key == vk::Right ||
      (multiline_ && (msg.Key == vk::Up || msg.Key == vk::Down)))
    RenderText();
}

void TRgnEdit::PreKeyUp(TKeyMsg& msg) { ArrowKeyDown(msg); }

// --- Mouse and focus -------------------------------------------------------------------------

void TRgnEdit::PlaceCaretAt(int x, int y) {
  if (lines_.empty()) {
    caret_.SetCol(0);
    return;
  }
  int line = 1;
  if (multiline_ && lineHeight_ > 0)
    line = std::clamp(int(std::trunc(float(y - topMargin_) / lineHeight_)) + topLine_ + 1, 1, int(lines_.size()));
  caret_.SetLine(line);
  // The column is the character under x in the shown text, after undoing the scroll and the
  // margin.
  caret_.SetCol(CharIndexAt(font_, Displayed(lines_[line - 1]), x + scrollX_ - leftMargin_, TextHint()));
  ScrollToCaret();
}

void TRgnEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto life = Life();
  TRgnObject::MouseDown(button, shift, x, y);
  if (life.expired() || button != TMouseButton::Left) return;
  leftDown_ = true;
  ClearSelection();
  caret_.SetActive(false);
  PlaceCaretAt(x, y);
  // SetFocus can run DoEnter, which clears the selection, so the anchor is set only after it, and
  // only if the edit still exists.
  if (!IsFocused()) SetFocus();
  if (life.expired()) return;
  selStart_ = selEnd_ = CaretPos();
  caret_.SetActive(true);
}

void TRgnEdit::MouseMove(TShiftState shift, int x, int y) {
  auto life = Life();
  TRgnObject::MouseMove(shift, x, y);
  // Dragging only extends the selection while the left button went down here and the edit is still
  // pressed.
  if (life.expired() || !leftDown_ || !Pressed()) return;
  const TEditPos before = CaretPos();
  PlaceCaretAt(x, y);
  // Only a real move of the caret changes the selection end and repaints.
  if (CaretPos() != before) {
    selEnd_ = CaretPos();
    RenderText();
    Refresh();
  } else {
    caret_.SetActive(true);
  }
}

void TRgnEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::Left) leftDown_ = false;
  TRgnObject::MouseUp(button, shift, x, y);
}

void TRgnEdit::MouseEnter() {
  auto life = Life();
  TRgnInputObject::MouseEnter();
  if (life.expired()) return;
  if (TRgnScreen* screen = OwnerScreen()) screen->SetCursor(TCursorKind::IBeam);
}

void TRgnEdit::MouseLeave() {
  auto life = Life();
  TRgnInputObject::MouseLeave();
  if (life.expired()) return;
  if (TRgnScreen* screen = OwnerScreen()) screen->SetCursor(TCursorKind::Default);
}

void TRgnEdit::DoEnter() {
  caret_.SetActive(true);
  // The text on entry is kept for Escape to restore.
  savedText_ = Text();
  ClearSelection();
  RenderText();
  Draw();
  TRgnInputObject::DoEnter();
}

void TRgnEdit::DoExit() {
  caret_.SetActive(false);
  ClearSelection();
  RenderText();
  Draw();
  TRgnInputObject::DoExit();
}

bool TRgnEdit::MouseWheelDown(TShiftState, TPoint) {
  caret_.SetActive(false);
  // The wheel scrolls the view without moving the caret, never further than the line count less
  // the whole visible lines.
  topLine_ = std::min(topLine_ + wheelStep_, std::max(int(lines_.size()) - int(std::trunc(visibleLines_)), 0));
  caret_.SetActive(true);
  return true;
}

bool TRgnEdit::MouseWheelUp(TShiftState, TPoint) {
  caret_.SetActive(false);
  topLine_ = std::max(topLine_ - wheelStep_, 0);
  caret_.SetActive(true);
  return true;
}
