// Drawing on pictures with cairo and pango: paths, gradients, images and text.
//
// TCanvas is "a graphics object on a picture": anti-aliased, pixel units, carrying the font that
// the platform would have selected into the device context. On a picture drawn at a scale
// (TBitmap::Scale) the units are logical and everything, text included, is drawn at the
// picture's own resolution. Text is UTF-8; fonts are measured
// and drawn with pango, family names resolved through fontconfig (see InitFontConfig).
// This header brings the whole drawing interface: fonts (font.h), text measurement
// (text_measure.h) and the plain-line switch (plain_line.h) come with it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/bitmap.h"
#include "platform/image/color.h"
#include "platform/graphics/font.h"
#include "platform/image/geometry.h"
#include "platform/graphics/path.h"
#include "platform/graphics/plain_line.h"
#include "platform/graphics/text_measure.h"

// String-format flags that the program uses (the numbering its screens were written with).
constexpr int kFormatMeasureTrailingSpaces = 0x0800;
constexpr int kFormatNoWrap = 0x1000;
constexpr int kFormatNoClip = 0x4000;

// Where a text goes along a line or down its box.
enum class TStringAlign : std::uint8_t { Near, Center, Far };
inline constexpr TStringAlign saNear = TStringAlign::Near;
inline constexpr TStringAlign saCenter = TStringAlign::Center;
inline constexpr TStringAlign saFar = TStringAlign::Far;

// How a text too long for its box is cut: at a character or a word, with an ellipsis at the end
// (EllipsisCharacter, EllipsisWord) or in the middle (EllipsisPath); None and the first two
// wrap it onto more lines.
enum class TStringTrimming : std::uint8_t { None, Character, Word, EllipsisCharacter, EllipsisWord, EllipsisPath };

// How DrawTextInRect draws a text: its colour, alignments, trimming, the kFormat* flags, and how
// many pixels the box is widened to the left of the rectangle (Shift).
struct TTextStyle {
  TArgb Color = 0xFF000000;
  TStringAlign Alignment = saNear;
  TStringAlign LineAlignment = saNear;
  TStringTrimming Trimming = TStringTrimming::None;
  int Flags = 0;
  int Shift = 0;
};

// Line caps and dash styles, numbered as the screens use them.
enum TLineCap { lcFlat = 0, lcSquare = 1, lcRound = 2, lcTriangle = 3, lcNoAnchor = 16 };
enum TDashStyle { dsSolid = 0, dsDash = 1, dsDot = 2, dsDashDot = 3, dsDashDotDot = 4 };

class TCanvas {
 public:
  // A graphics object on `target`; the bitmap must keep its size while the canvas lives.
  explicit TCanvas(TBitmap& target);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont Font;                      // the font "selected into the device context"
  TTextHint TextHint = TextRenderingHint;

  TBitmap& Target() { return target_; }
  void SetAntialias(bool on);
  void Clear(TArgb color);  // replaces every pixel (not blended)

  // Clip to a rectangle (replacing the current clip) and back to the whole picture.
  void SetClipRect(float x, float y, float w, float h);
  void ResetClip();

  void FillPath(const TPath& path, TArgb fill);
  void DrawPath(const TPath& path, TArgb pen, float width);
  // Fill and outline a rounded rectangle (RoundRectPath of the same numbers); the path is handed
  // back when keepPath is true. A colour of 0 paints nothing.
  std::optional<TPath> FillRoundRect(int x, int y, int w, int h, float rx, float ry, float penWidth,
                                     TArgb penColor, TArgb fillColor, bool keepPath = false);
  // Radial gradient fill of a path from the centre colour at (cx, cy) out to the surround colour
  // at the path's edge, with the blend factors 0.2, 0.5, 0.8, 1.0 at 0, 0.25, 0.5, 1.0.
  void GradientFillPath(const TPath& path, float cx, float cy, TArgb centerColor, TArgb surroundColor);
  void DrawStyledLine(float x1, float y1, float x2, float y2, TArgb color, float width,
                      TLineCap startCap = lcFlat, TLineCap endCap = lcFlat,
                      TDashStyle dash = dsSolid, TLineCap dashCap = lcFlat);
  void FillRect(float x, float y, float w, float h, TArgb color);
  // Clips to `clip` (replacing the clip, which stays set) and fills `region` with `color`.
  void FillRegionClipped(const TRegion& region, TArgb color, TRect clip);

  // Text in a rectangle: clipped to `rect`, laid out in the box widened style.Shift pixels to
  // the left; the previous clip is restored. Returns the part of the picture it may have
  // changed: where a plain line inked, else the clip (all of the picture without one).
  TRect DrawTextInRect(std::string_view text, TRect rect, const TTextStyle& style);
  // One line of text with its top-left corner at (x, y), in `color`.
  void DrawText(float x, float y, std::string_view text, TArgb color);

  // A copy of `image` scaled into (x, y, w, h) with every alpha reduced by the transparency
  // percentage (0 = unchanged, 100 = invisible). Nothing happens for a null image.
  void DrawImageAlpha(const TBitmap* image, float x, float y, float w, float h,
                      int transparencyPercent = 0);
  // The picture at its own size at (x, y), blended over.
  void DrawBitmap(const TBitmap& image, int x, int y);
  // A picture drawn at a scale (TBitmap::Scale) for the target's own place and size is blended
  // over it pixel for pixel by the two above, whatever the rectangle given.

 private:
  TRect LogicalSize() const;  // the target's size in the units drawn in
  struct TImpl;
  TBitmap& target_;
  std::unique_ptr<TImpl> impl_;
};

// Text drawn on a picture as a throw-away canvas would draw it (the DrawTextOnDC form); a plain
// line needs no canvas. Returns what DrawTextInRect returns.
TRect DrawTextOnBitmap(TBitmap& target, const TFont& font, std::string_view text, TRect rect,
                       const TTextStyle& style, TTextHint hint = TextRenderingHint);
