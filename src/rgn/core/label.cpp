/*
 * Draws a label. Each setter stores a changed value and redraws. Draw fills a rounded box with the
 * border and background colours, then lays the text into the box in the font's colour at the
 * object's opacity.
 */
#include "rgn/core/label.h"

TRgnLabel::TRgnLabel(int width, int height) : TRgnAutoHeightObject(width, height) {
  color_ = 0;  // no box
}

void TRgnLabel::SetAlignment(TStringAlign v) {
  if (v == alignment_) return;
  alignment_ = v;
  Draw();
}

void TRgnLabel::SetLineAlignment(TStringAlign v) {
  if (v == lineAlignment_) return;
  lineAlignment_ = v;
  Draw();
}

void TRgnLabel::SetTrimming(TStringTrimming v) {
  if (v == trimming_) return;
  trimming_ = v;
  Draw();
}

void TRgnLabel::SetBorderColor(TArgb v) {
  if (v == borderColor_) return;
  borderColor_ = v;
  Draw();
}

void TRgnLabel::SetRadiusX(int v) {
  if (v == radiusX_) return;
  radiusX_ = v;
  Draw();
}

void TRgnLabel::SetRadiusY(int v) {
  if (v == radiusY_) return;
  radiusY_ = v;
  Draw();
}

void TRgnLabel::SetBorderWidth(float v) {
  if (v == borderWidth_) return;
  borderWidth_ = v;
  Draw();
}

void TRgnLabel::Draw() {
  // While painting is put off, neither the box nor the text is painted now; both are painted when
  // the picture is first read.
  if (!BeginDraw()) return;
  TCanvas g(*buffer_);
  g.Font = font_;
  g.FillRoundRect(0, 0, Width() - 1, Height() - 1, float(radiusX_), float(radiusY_), borderWidth_,
                  borderColor_, color_);
  // Only the low byte of the 16-bit Alpha is kept: 255 stays 255, while 256 becomes 0.
  const TArgb textColor = ColorRefToARGB(font_.Color, std::uint8_t(Alpha() & 255));
  g.DrawTextInRect(text_, TRect{0, 2, Width(), Height()},
                   TTextStyle{.Color = textColor,
                              .Alignment = alignment_,
                              .LineAlignment = lineAlignment_,
                              .Trimming = trimming_,
                              .Shift = alignment_ == saCenter ? 4 : 0});
}
