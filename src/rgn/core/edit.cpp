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
std::size_t At(std::string_view line, int col) { return CharOffset(line, std::size_t(std::max(col, 0))); }

}  // namespace

// --- TCaret ----------------------------------------------------------------------------------

TCaret::TCaret(TRgnEdit* owner) : Owner(owner) {
  Timer.SetInterval(300);
  Timer.OnTimer = [this] { Blink(); };
}

void TCaret::SetCol(int n) {
  if (n == col_) return;
  col_ = n;
  Fire(OnMove, Owner);
}

void TCaret::SetLine(int n) {
  if (n == line_) return;
  line_ = n;
  Fire(OnMove, Owner);
}

void TCaret::SetActive(bool active) {
  Shown = active;
  Timer.SetEnabled(active);
  if (active) {
    Fire(OnShow, Owner);
  } else if (OnHide) {
    OnHide(Owner);
  }
}

void TCaret::Blink() {
  // Focus may have moved away without the edit being told (its window lost the focus object).
  if (!Owner->IsFocused()) {
    SetActive(false);
    return;
  }
  Shown = !Shown;
  if (Shown) {
    Fire(OnShow, Owner);
  } else if (OnHide) {
    OnHide(Owner);
  }
}

// --- TRgnEdit: state -------------------------------------------------------------------------

TRgnEdit::TRgnEdit(int width, int height) : TRgnInputObject(width, height) {
  color_ = 0xFFFFFFFF;
  tabStop_ = true;
  OnMeasureExtra = [this](TRgnObject*, int& extra) { extra = 2 * TopMargin; };
  Caret.OnShow = [this](TRgnObject*) {
    RenderText();
    Refresh();
  };
  Caret.OnHide = [this](TRgnObject*) {
    if (!Caret.Active()) return;
    RenderText();
    Refresh();
  };
  Caret.OnMove = [this](TRgnObject*) {
    if (Caret.Active()) RenderText();
  };
  MeasureVisibleLines();
}

TRgnEdit::~TRgnEdit() {
  // The timer must not fire into a half-destroyed edit.
  Caret.Timer.SetEnabled(false);
  Caret.Timer.OnTimer = nullptr;
}

void TRgnEdit::Refresh() {
  Draw();
}

void TRgnEdit::TextChanged() { text_ = Text(); }

std::string TRgnEdit::Text() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += "\r\n";
    out += lines_[i];
  }
  return out;
}

void TRgnEdit::SetText(const std::string& s) {
  lines_.clear();
  // An empty text has no lines at all (the placeholder shows); typing makes the first.
  if (!s.empty())
    for (std::string_view line : SplitLines(s)) lines_.emplace_back(line);
  text_ = s;
  Caret.SetLine(1);
  // The column must stay inside the (new) first line.
  Caret.SetCol(std::min<int>(Caret.Col(), lines_.empty() ? 0 : Length(lines_[0])));
  TopLine = 0;
  ScrollX = 0;
  selStart_ = selEnd_ = {};
  if (autoHeight_) SetHeight(MeasureHeight(0));
  MeasureVisibleLines();
  RenderText();
  Draw();
}

void TRgnEdit::SetPasswordChar(char32_t c) {
  const char32_t shown = Multiline ? U'\0' : c;
  if (shown == passwordChar_) return;
  passwordChar_ = shown;
  RenderText();
  Draw();
}

std::string TRgnEdit::Displayed(const std::string& line) const {
  if (passwordChar_ == U'\0' || Multiline) return line;
  std::string bullet;
  AppendCodePoint(bullet, passwordChar_);
  std::string shown;
  for (int i = Length(line); i > 0; --i) shown += bullet;
  return shown;
}

float TRgnEdit::TextPixels(const std::string& shownText) const {
  return shownText.empty() ? 0.0f : TextWidth(font_, shownText, TextHint);
}

void TRgnEdit::EnsureLine() {
  if (lines_.empty()) {
    lines_.emplace_back();
    Caret.SetLine(1);
    Caret.SetCol(0);
  }
}

void TRgnEdit::SetCaret(int col, int line) {
  Caret.SetLine(line);
  Caret.SetCol(col);
}

std::size_t TRgnEdit::Offset(TEditPos pos) const {
  // Position in the whole text, a line break counting two characters.
  std::size_t offset = pos.Col;
  for (int i = 0; i < pos.Line - 1 && i < int(lines_.size()); ++i) offset += Length(lines_[i]) + 2;
  return offset;
}

void TRgnEdit::MeasureVisibleLines() {
  const float avail = float(Height() - 2 * TopMargin);
  // Heights of 1, 2, ... lines of a sample until they no longer fit; the fractional count of
  // lines that fit follows from the last two.
  std::string sample = "Aq";
  float previous = 0;
  for (int n = 1; n <= 1000; ++n) {
    const float height = TextHeight(font_, sample, TextHint);
    if (height > avail || n == 1000) {
      LineHeight = height / float(n);
      VisibleLines = LineHeight > 0 ? float(n - 1) + (avail - previous) / LineHeight : 1.0f;
      return;
    }
    previous = height;
    sample += "\r\nAq";
  }
}

void TRgnEdit::Resize() {
  TRgnInputObject::Resize();
  MeasureVisibleLines();
}

// --- Drawing ---------------------------------------------------------------------------------

void TRgnEdit::Draw() {
  if (!BeginDraw()) return;
  if (Width() < 1 || Height() < 1) return;
  TCanvas g(*buffer_);
  g.Font = font_;
  g.TextHint = TextHint;
  const int w = Width() - 1, h = Height() - 1;
  g.FillRoundRect(0, 0, w, h, 4, 4, 0, 0, color_);
  g.FillRoundRect(0, 0, w, h, 4, 4, 1.6f, 0xA0000000, 0);
  g.FillRoundRect(1, 1, w - 1, h - 1, 3, 3, 1.6f, 0x60000000, 0);
  const bool focused = IsFocused();
  if (lines_.empty() && !focused)
    g.DrawTextInRect("[пусто]", TRect{LeftMargin, TopMargin, Width() - LeftMargin, Height()},
                     TTextStyle{.Color = 0x48000000, .Flags = kFormatNoWrap});
  if (!TextImage || TextImage->Width() != Width() || TextImage->Height() != Height()) RenderText();
  g.DrawBitmap(*TextImage, 0, 0);
  if (focused) g.FillRoundRect(0, 0, w, h, 4, 4, 1.2f, WithAlpha(0xFFFF8000, 196), 0);
}

void TRgnEdit::RenderText() {
  if (Width() < 1 || Height() < 1) return;
  if (!TextImage || TextImage->Width() != Width() || TextImage->Height() != Height())
    TextImage = std::make_unique<TBitmap>(Width(), Height());
  TCanvas g(*TextImage);
  g.Clear(0);
  g.Font = font_;
  g.TextHint = TextHint;
  const int visible = int(std::ceil(VisibleLines)) + 1;
  const TArgb selection = ColorRefToARGB(SelColor, std::uint8_t(std::clamp(SelAlpha, 0, 255)));
  // The selection as a range of whole-text offsets, start first.
  TEditPos from = selStart_, to = selEnd_;
  if (Offset(to) < Offset(from)) std::swap(from, to);
  const bool selected = selStart_ != selEnd_;
  for (int i = TopLine; i < int(lines_.size()) && i < TopLine + visible; ++i) {
    const int y = TopMargin + int(std::lround(float(i - TopLine) * LineHeight));
    const std::string shown = Displayed(lines_[i]);
    const int line = i + 1;
    if (selected && line >= from.Line && line <= to.Line) {
      const int first = line == from.Line ? from.Col : 0;
      const int last = line == to.Line ? to.Col : Length(shown);
      const float x1 = TextPixels(shown.substr(0, At(shown, first)));
      const float x2 = TextPixels(shown.substr(0, At(shown, last)));
      if (x2 > x1)
        g.FillRect(float(LeftMargin) + x1 - float(ScrollX), float(y), x2 - x1, LineHeight, selection);
    }
    g.DrawTextInRect(shown, TRect{LeftMargin, y, Width() - LeftMargin, y + int(std::ceil(LineHeight))},
                     TTextStyle{.Color = 0xFF000000, .Flags = kFormatNoWrap, .Shift = ScrollX});
  }
  if (Caret.Active() && Caret.Shown) {
    const std::string line =
        Caret.Line() >= 1 && Caret.Line() <= int(lines_.size()) ? Displayed(lines_[Caret.Line() - 1]) : "";
    const int prefix = int(std::lround(TextPixels(line.substr(0, At(line, Caret.Col())))));
    // On the boundary after the prefix: the text is drawn from LeftMargin exactly.
    const float x = float(std::max(LeftMargin + 1, LeftMargin + prefix) - ScrollX);
    const int y1 = std::max(TopMargin, TopMargin + int(std::lround(float(Caret.Line() - 1 - TopLine) * LineHeight)));
    const int y2 = std::min(y1 + int(std::lround(LineHeight)), Height() - TopMargin);
    g.DrawStyledLine(x, float(y1), x, float(y2), 0xFF000000, LineHeight / 24 + 1, lcNoAnchor, lcNoAnchor);
  }
}

// --- Selection and scrolling -----------------------------------------------------------------

bool TRgnEdit::ClearSelection() {
  const bool had = selStart_ != selEnd_;
  selStart_ = selEnd_ = {};
  Selecting = false;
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
  SetCaret(from.Col, from.Line);
  ClearSelection();
  if (TopLine > Caret.Line() - 1) TopLine = Caret.Line() - 1;
  TextChanged();
  return true;
}

void TRgnEdit::ScrollToCaret() {
  const int v = int(std::lround(VisibleLines));
  const int line = Caret.Line();
  if (float(line - TopLine) > VisibleLines) TopLine = std::min(int(lines_.size()) - v, line - v);
  if (line - TopLine < 1) TopLine = std::max(line - 1, 0);
  TopLine = std::max(TopLine, 0);
  if (lines_.empty() || line < 1 || line > int(lines_.size())) return;
  const std::string shown = Displayed(lines_[line - 1]);
  const float x = TextPixels(shown.substr(0, At(shown, Caret.Col())));
  const float w = TextPixels(shown);
  const float avail = float(Width() - 2 * LeftMargin - HScrollStep);
  if (x - float(ScrollX) > avail) {
    ScrollX = int(std::lround(x - avail));
    const int most = int(std::lround(w)) - Width() + 2 * LeftMargin;
    if (ScrollX > most) ScrollX = std::max(most, 0);
  } else if (ScrollX + LeftMargin + HScrollStep > int(std::lround(x))) {
    ScrollX = std::max(int(std::lround(x)) - LeftMargin - HScrollStep, 0);
  }
}

// --- Keyboard --------------------------------------------------------------------------------

void TRgnEdit::MovedCaret(TShiftState shift, TEditPos before) {
  if (shift & ssShift) {
    // Shift may have gone down before the edit had the focus, or typing ended the last
    // selection while Shift stayed down: the selection then starts where the caret was.
    if (!Selecting || selStart_ == TEditPos{}) {
      Selecting = true;
      selStart_ = before;
    }
    selEnd_ = CaretPos();
  } else {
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
  std::string& line = lines_[Caret.Line() - 1];
  const int col = std::min(Caret.Col(), Length(line));
  line.insert(At(line, col), text);
  Caret.SetCol(col + Length(text));
  TextChanged();
}

void TRgnEdit::KeyDown(int& key, TShiftState shift) {
  auto life = Life();
  Caret.SetActive(false);
  const TEditPos before = CaretPos();
  const int count = int(lines_.size());
  const int line = Caret.Line();
  const int col = Caret.Col();
  const int length = line >= 1 && line <= count ? Length(lines_[line - 1]) : 0;
  const int page = int(std::lround(VisibleLines));
  bool moved = true;
  switch (key) {
    case vk::Shift:
      moved = false;
      if (!Selecting) {
        Selecting = true;
        selStart_ = selEnd_ = CaretPos();
      }
      break;
    case vk::Control:
      moved = false;
      CtrlDown = true;
      break;
    case vk::Left:
      if (col > 0) Caret.SetCol(col - 1);
      else if (line > 1) SetCaret(Length(lines_[line - 2]), line - 1);
      break;
    case vk::Right:
      if (count == 0) break;
      if (col < length) Caret.SetCol(col + 1);
      else if (line < count) SetCaret(0, line + 1);
      break;
    case vk::Up:
      if (!Multiline) break;
      if (line > 1) SetCaret(std::min<int>(col, Length(lines_[line - 2])), line - 1);
      break;
    case vk::Down:
      if (!Multiline) break;
      if (line < count) SetCaret(std::min<int>(col, Length(lines_[line])), line + 1);
      break;
    case vk::Home:
      Caret.SetCol(0);
      break;
    case vk::End:
      Caret.SetCol(length);
      break;
    case vk::Prior:
      Caret.SetLine(std::max(1, line - page));
      TopLine = std::max(0, TopLine - page);
      if (Caret.Line() <= count) Caret.SetCol(std::min<int>(col, Length(lines_[Caret.Line() - 1])));
      break;
    case vk::Next:
      Caret.SetLine(std::max(1, std::min(count, line + page)));
      TopLine = std::min(std::max(count - page, 0), TopLine + page);
      if (Caret.Line() <= count) Caret.SetCol(std::min<int>(col, Length(lines_[Caret.Line() - 1])));
      break;
    case vk::Delete:
      moved = false;
      if (DeleteSelection()) break;
      if (line < 1 || line > count) break;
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
        selStart_ = {0, 1};
        SetCaret(Length(lines_.back()), count);
        selEnd_ = CaretPos();
        Selecting = false;
        RenderText();
      }
      break;
    case 'C':  // copy, and cut: never out of a password edit
    case 'X': {
      moved = false;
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
  Caret.SetActive(true);
  if (!life.expired()) TRgnInputObject::KeyDown(key, shift);
}

void TRgnEdit::KeyUp(int& key, TShiftState shift) {
  if (key == vk::Shift) Selecting = false;
  if (key == vk::Control) CtrlDown = false;
  TRgnInputObject::KeyUp(key, shift);
}

void TRgnEdit::KeyPress(char& ch) {
  auto life = Life();
  TRgnInputObject::KeyPress(ch);
  if (life.expired()) return;
  const auto code = static_cast<unsigned char>(ch);
  if (ch == '\t') {
    ClearSelection();
    return;
  }
  Caret.SetActive(false);
  if (code >= 32 && code < 0x80) {
    TypeChar(std::string_view(&ch, 1));
    return;
  } else if (ch == '\b') {
    if (!DeleteSelection() && !lines_.empty()) {
      const int line = Caret.Line();
      if (Caret.Col() > 0) {
        std::string& text = lines_[line - 1];
        const std::size_t from = At(text, Caret.Col() - 1);
        text.erase(from, At(text, Caret.Col()) - from);
        Caret.SetCol(Caret.Col() - 1);
      } else if (line > 1) {
        const int join = int(lines_[line - 2].size());
        lines_[line - 2] += lines_[line - 1];
        lines_.erase(lines_.begin() + (line - 1));
        SetCaret(join, line - 1);
        if (Caret.Line() <= TopLine) TopLine = std::max(TopLine - 1, 0);
      }
      TextChanged();
    }
  } else if (ch == '\r' && Multiline) {
    DeleteSelection();
    EnsureLine();
    const int line = Caret.Line();
    std::string& current = lines_[line - 1];
    const std::size_t col = At(current, Caret.Col());
    if (col > 0) {
      const std::string tail = current.substr(col);
      current.resize(col);
      lines_.insert(lines_.begin() + line, tail);
    } else {
      lines_.insert(lines_.begin() + (line - 1), std::string());
    }
    SetCaret(0, line + 1);
    ClearSelection();
    TextChanged();
  } else if (ch == '\x1B') {
    SetCaret(0, 1);
    TopLine = 0;
    const std::string saved = SavedText;
    SetText(saved);
    ClearSelection();
  }
  ScrollToCaret();
  Caret.SetActive(true);
}

void TRgnEdit::CharInput(std::string_view character) {
  auto life = Life();
  TRgnInputObject::CharInput(character);
  if (life.expired()) return;
  Caret.SetActive(false);
  TypeChar(character);
}

void TRgnEdit::TypeChar(std::string_view character) {
  DeleteSelection();
  // Ctrl with the V key, whichever keyboard layout is on, pastes.
  if (CtrlDown && (character == "V" || character == "v" || character == "М" || character == "м")) Paste();
  else InsertText(character);
  ClearSelection();
  ScrollToCaret();
  Caret.SetActive(true);
}

void TRgnEdit::ArrowKeyDown(TKeyMsg& msg) {
  if (msg.Key == vk::Left || msg.Key == vk::Right ||
      (Multiline && (msg.Key == vk::Up || msg.Key == vk::Down)))
    RenderText();
}

void TRgnEdit::PreKeyUp(TKeyMsg& msg) { ArrowKeyDown(msg); }

// --- Mouse and focus -------------------------------------------------------------------------

void TRgnEdit::PlaceCaretAt(int x, int y) {
  if (lines_.empty()) {
    Caret.SetCol(0);
    return;
  }
  int line = 1;
  if (Multiline && LineHeight > 0)
    line = std::clamp(int(std::trunc(float(y - TopMargin) / LineHeight)) + TopLine + 1, 1, int(lines_.size()));
  Caret.SetLine(line);
  Caret.SetCol(CharIndexAt(font_, Displayed(lines_[line - 1]), x + ScrollX - LeftMargin, TextHint));
  ScrollToCaret();
}

void TRgnEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto life = Life();
  TRgnObject::MouseDown(button, shift, x, y);
  if (life.expired() || button != TMouseButton::Left) return;
  leftDown_ = true;
  ClearSelection();
  Caret.SetActive(false);
  PlaceCaretAt(x, y);
  if (!IsFocused()) SetFocus();
  if (life.expired()) return;
  selStart_ = selEnd_ = CaretPos();
  Caret.SetActive(true);
}

void TRgnEdit::MouseMove(TShiftState shift, int x, int y) {
  auto life = Life();
  TRgnObject::MouseMove(shift, x, y);
  if (life.expired() || !leftDown_ || !Pressed()) return;
  const TEditPos before = CaretPos();
  PlaceCaretAt(x, y);
  if (CaretPos() != before) {
    selEnd_ = CaretPos();
    RenderText();
    Refresh();
  } else {
    Caret.SetActive(true);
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
  Caret.SetActive(true);
  SavedText = Text();
  ClearSelection();
  RenderText();
  Draw();
  TRgnInputObject::DoEnter();
}

void TRgnEdit::DoExit() {
  Caret.SetActive(false);
  ClearSelection();
  RenderText();
  Draw();
  TRgnInputObject::DoExit();
}

bool TRgnEdit::MouseWheelDown(TShiftState, TPoint) {
  Caret.SetActive(false);
  TopLine = std::min(TopLine + WheelStep, std::max(int(lines_.size()) - int(std::trunc(VisibleLines)), 0));
  Caret.SetActive(true);
  return true;
}

bool TRgnEdit::MouseWheelUp(TShiftState, TPoint) {
  Caret.SetActive(false);
  TopLine = std::max(TopLine - WheelStep, 0);
  Caret.SetActive(true);
  return true;
}
