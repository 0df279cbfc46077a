#include "rgn/core/text_block.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/text/encoding.h"

TTextBlockItem::TTextBlockItem() = default;

void TTextBlockItem::SetWidth(int w) {
  if (w == width_) return;
  width_ = w;
  due_ = true;
}

void TTextBlockItem::SetHeight(int h) {
  if (h == height_) return;
  height_ = h;
  due_ = true;
}

void TTextBlockItem::Render() {
  if (bitmap_.Width() != width_ || bitmap_.Height() != height_) bitmap_.SetSize(width_, height_);
  else bitmap_.Clear(0);
}

void TTextBlockPictureItem::SetPicture(const TBitmap& picture) { SetPicture(TBitmap(picture)); }

void TTextBlockPictureItem::SetPicture(TBitmap&& picture) {
  picture_ = std::make_unique<TBitmap>(std::move(picture));
  width_ = picture_->Width();
  height_ = picture_->Height();
  due_ = true;
}

void TTextBlockPictureItem::Render() {
  TTextBlockItem::Render();
  if (picture_) AlphaBlendBitmap(bitmap_, *picture_, 0, 0, TRect{0, 0, width_, height_});
}

void TTextBlockPictureItem::DrawAt(TCanvas& canvas, int x, int y) const {
  canvas.DrawImageAlpha(picture_.get(), float(x), float(y), float(width_), float(height_));
}

void TTextBlockTextItem::SetFont(const TFont& font) {
  if (font == font_) return;
  font_ = font;
  due_ = true;
}

void TTextBlockTextItem::SetText(const std::string& s) {
  text_ = s;
  width_ = int(std::nearbyint(TextWidth(font_, text_))) + 1;
  height_ = int(std::nearbyint(TextHeight(font_, text_))) + 1;
  due_ = true;
}

void TTextBlockTextItem::Render() {
  TTextBlockItem::Render();
  DrawTextOnBitmap(bitmap_, font_, text_, TRect{0, 0, width_, height_},
                   TTextStyle{.Color = ColorRefToARGB(font_.Color, 255)});
}

void TTextBlockTextItem::DrawAt(TCanvas& canvas, int x, int y) const {
  canvas.Font = font_;
  canvas.DrawTextInRect(text_, TRect{x, y, x + width_, y + height_}, TTextStyle{.Color = ColorRefToARGB(font_.Color, 255)});
}

TFitPiece FitText(const TFont& font, std::string_view s, int start, bool wordWrap, int maxWidth,
                  int len) {
  const int end = std::min(len, int(s.size()));
  TFitPiece piece;
  if (start < 1 || start > end) {
    piece.EndIndex = end;
    return piece;
  }
  auto chars = [&](int from, int to) { return s.substr(std::size_t(from - 1), std::size_t(to - from + 1)); };
  auto width = [&](int from, int to) { return int(std::nearbyint(TextWidth(font, chars(from, to)))); };

  const std::string_view tail = chars(start, end);
  const int whole = width(start, end);
  if (whole <= maxWidth) {
    piece.Text = std::string(tail);
    piece.EndIndex = end;
    piece.Width = whole;
    piece.HasSpace = tail.find(' ') != std::string_view::npos;
    return piece;
  }
  // Where each character of the tail ends (1-based index of its last byte): pieces end there,
  // never inside a character of several bytes.
  std::vector<int> ends;
  for (std::size_t pos = 0; pos < tail.size();) {
    NextCodePoint(tail, pos);
    ends.push_back(start - 1 + int(pos));
  }
  // The first character K whose prefix start..K is wider than maxWidth. Prefix widths grow with
  // K, so a binary search finds it with a handful of measurements even in a long paragraph.
  int lo = 0, hi = int(ends.size()) - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (width(start, ends[std::size_t(mid)]) > maxWidth) hi = mid;
    else lo = mid + 1;
  }
  const int k = ends[std::size_t(lo)];
  const int kStart = lo == 0 ? start : ends[std::size_t(lo - 1)] + 1;
  int lastSpace = 0;
  for (int i = start; i < kStart; ++i)
    if (s[std::size_t(i - 1)] == ' ') lastSpace = i;
  const int lastFitting = lo == 0 ? k : kStart - 1;  // at least one character
  if (wordWrap) {
    piece.EndIndex = lastSpace ? lastSpace : lastFitting;
    if (lastSpace) piece.Text = std::string(chars(start, lastSpace));
  } else {
    piece.EndIndex = lastFitting;
    piece.Text = std::string(chars(start, lastFitting));
  }
  piece.Width = width(start, piece.EndIndex) + 4;
  piece.HasSpace = lastSpace != 0;
  return piece;
}

TRgnTextBlock::TRgnTextBlock(int width, int height) : TRgnObject(width, height) {}

TRgnTextBlock::~TRgnTextBlock() = default;

TTextBlockPictureItem& TRgnTextBlock::AddPicture(int position, const TBitmap& bitmap) {
  return AddPicture(position, TBitmap(bitmap));
}

TTextBlockPictureItem& TRgnTextBlock::AddPicture(int position, TBitmap&& bitmap) {
  auto item = std::make_unique<TTextBlockPictureItem>();
  item->SetPosition(position);
  item->SetPicture(std::move(bitmap));
  pictures_.push_back(std::move(item));
  laidOut_ = false;
  return *pictures_.back();
}

void TRgnTextBlock::SetText(const std::string& s) {
  if (s == text_) return;
  text_ = s;
  laidOut_ = false;
  Draw();
}

void TRgnTextBlock::SetAutoHeight(bool b) {
  if (b == autoHeight_) return;
  autoHeight_ = b;
  // Drawing lays the text out and takes the height it needs.
  if (b) Draw();
}

void TRgnTextBlock::AddText(const std::string& text) {
  auto item = std::make_unique<TTextBlockTextItem>();
  item->SetFont(font_);
  item->SetText(text);
  pieces_.push_back(item.get());
  textItems_.push_back(std::move(item));
}

// Text before a picture: pieces that fill the rest of the current line first, then whole lines.
void TRgnTextBlock::LayOutSegment(std::string_view segment, int& x) {
  const int len = int(segment.size());
  for (int j = 1; j <= len;) {
    TFitPiece piece = FitText(font_, segment, j, true, Width() - x, len);
    std::string text = piece.Text;
    if (text.empty()) {
      x = 0;
      piece = FitText(font_, segment, j, true, Width(), len);
      // A word longer than the block: cut where the block's width ends.
      text = piece.Text.empty() ? std::string(segment.substr(std::size_t(j - 1), std::size_t(piece.EndIndex - j + 1)))
                                : piece.Text;
    }
    x += piece.Width;
    AddText(text);
    j = piece.EndIndex + 1;
  }
}

int TRgnTextBlock::Layout() {
  laidOut_ = true;
  pieces_.clear();
  textItems_.clear();
  lines_.clear();
  // Byte indices (1-based) of the UTF-8 text; a picture's position counts characters.
  const int textLen = int(text_.size());
  int pos = 1;
  int x = 0;
  for (const auto& picture : pictures_) {
    // The segment before the picture: bytes pos..stop-1 (none past the text's end).
    const int at = int(CharOffset(text_, std::size_t(std::max(picture->Position(), 1) - 1))) + 1;
    const int stop = std::max(pos, std::min(at, textLen + 1));
    if (pos <= textLen) LayOutSegment(std::string_view(text_).substr(std::size_t(pos - 1), std::size_t(stop - pos)), x);
    pieces_.push_back(picture.get());
    x += picture->Width();
    if (x >= Width()) x = 0;
    // The placeholder character is not shown.
    std::size_t next = std::size_t(stop - 1);
    if (stop <= textLen) NextCodePoint(text_, next);
    else ++next;
    pos = int(next) + 1;
  }

  // The text after the last picture. A piece that ends without a blank is fitted again at the
  // whole width: it goes onto a new line rather than being cut at the end of this one.
  const std::string_view rest = pos <= textLen ? std::string_view(text_).substr(std::size_t(pos - 1))
                                               : std::string_view();
  const int len = int(rest.size());
  for (int j = 1; j <= len;) {
    TFitPiece piece = FitText(font_, rest, j, true, Width() - x, len);
    if (!piece.HasSpace) piece = FitText(font_, rest, j, true, Width(), len);
    x = 0;
    AddText(piece.Text.empty()
                ? std::string(rest.substr(std::size_t(j - 1), std::size_t(piece.EndIndex - j + 1)))
                : piece.Text);
    j = piece.EndIndex + 1;
  }

  // Lines: greedy; a piece wider than the block stands on a line of its own.
  int total = 0;
  for (int i = 0; i < int(pieces_.size());) {
    TLine line{0, i, 0};
    int sum = 0;
    while (i < int(pieces_.size())) {
      const int w = pieces_[std::size_t(i)]->Width();
      if (line.PieceCount > 0 && sum + w > Width()) break;
      sum += w;
      line.Height = std::max(line.Height, pieces_[std::size_t(i)]->Height());
      ++line.PieceCount;
      ++i;
    }
    total += line.Height;
    lines_.push_back(line);
  }
  return total;
}

const TTextBlockPictureItem* TRgnTextBlock::PictureAtPoint(int x, int y) const {
  // The places Draw gives the pieces.
  int top = 0;
  for (const TLine& line : lines_) {
    int left = 0;
    for (int i = line.FirstPiece; i < line.FirstPiece + line.PieceCount; ++i) {
      const TTextBlockItem* piece = pieces_[std::size_t(i)];
      const int pieceTop = top + (line.Height - piece->Height()) / 2;
      if (x >= left && x < left + piece->Width() && y >= pieceTop && y < pieceTop + piece->Height())
        for (const auto& picture : pictures_)
          if (picture.get() == piece) return picture.get();
      left += piece->Width();
    }
    top += line.Height;
  }
  return nullptr;
}

void TRgnTextBlock::Draw() {
  if (!BeginDraw()) return;
  if (!laidOut_) Layout();
  // At a scale other than 1 the pieces are drawn at the picture's resolution, not blown up.
  std::optional<TCanvas> scaled;
  if (buffer_->Scale != 1) scaled.emplace(*buffer_);
  int y = 0;
  for (const TLine& line : lines_) {
    int x = 0;
    for (int i = line.FirstPiece; i < line.FirstPiece + line.PieceCount; ++i) {
      const TTextBlockItem& piece = *pieces_[std::size_t(i)];
      if (scaled) piece.DrawAt(*scaled, x, y + (line.Height - piece.Height()) / 2);
      else
        AlphaBlendBitmap(*buffer_, piece.Bitmap(), x, y + (line.Height - piece.Height()) / 2,
                         TRect{0, 0, piece.Width(), piece.Height()});
      x += piece.Width();
    }
    y += line.Height;
  }
}
