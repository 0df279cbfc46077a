// Drawing on pictures with cairo and pango: paths, gradients, images and text.
//
// TCanvas is "a graphics object on a picture": anti-aliased, pixel units, carrying the font that
// the platform would have selected into the device context. Text is CP1251; fonts are measured
// and drawn with pango, family names resolved through fontconfig (see InitFontConfig).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/path.h"

// Global text-rendering hint: 4 = anti-aliased, grid-fitted (the start-up value). 1 and 2 draw
// without anti-aliasing; other values anti-alias.
extern int TextRenderingHint;

// String-format flags that the program uses (the numbering its screens were written with).
constexpr int kFormatMeasureTrailingSpaces = 0x0800;
constexpr int kFormatNoWrap = 0x1000;
constexpr int kFormatNoClip = 0x4000;

// Trimming modes: 0 none, 1 character, 2 word, 3 ellipsis character, 4 ellipsis word,
// 5 ellipsis path. Alignments: 0 near, 1 centre, 2 far.
enum TStringAlign { saNear = 0, saCenter = 1, saFar = 2 };

// Line caps and dash styles, numbered as the screens use them.
enum TLineCap { lcFlat = 0, lcSquare = 1, lcRound = 2, lcTriangle = 3, lcNoAnchor = 16 };
enum TDashStyle { dsSolid = 0, dsDash = 1, dsDot = 2, dsDashDot = 3, dsDashDotDot = 4 };

// A platform font: family name (CP1251), size in points at 96 dpi, Windows colour, style.
struct TFont {
  std::string Name = "Trebuchet MS";
  int Size = 10;
  TWinColor Color = 0;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  friend bool operator==(const TFont&, const TFont&) = default;
};

// Makes fontconfig read `fileName` (our aliases of the Windows family names) on top of the system
// configuration. With an empty name: the file named by VESK_FONTS_CONF, else "fonts.conf" beside
// the running program or in one of its three parent folders. Called once automatically before the
// first text is measured or drawn; returns true when a file was loaded.
bool InitFontConfig(const std::string& fileName = {});

// Width of the text's bounding box from the origin, trailing spaces counted.
float TextWidth(const TFont& font, std::string_view text, int hint = TextRenderingHint);
// Height of the text's bounding box without wrapping (one line per line break).
float TextHeight(const TFont& font, std::string_view text, int hint = TextRenderingHint);
// Height of the text laid out into a box `layoutWidth` wide (word-wrapped), unlimited height.
float MeasureTextHeight(const TFont& font, std::string_view text, float layoutWidth,
                        int hint = TextRenderingHint);
// 1-based index of the character under x: the text's length when the text is narrower
// than x, else the first N whose prefix is at least x wide (0 for x <= 0).
int CharIndexAt(const TFont& font, std::string_view text, int x, int hint = TextRenderingHint);
// Bounds of the characters [first, first + length) (0-based) of one line of text laid out from
// (0, 0) without wrapping, in pixels.
TRectF CharacterRangeBounds(const TFont& font, std::string_view text, int first, int length,
                            int hint = TextRenderingHint);

// One plain line of text (see DrawTextInRect) is drawn from kept glyph pictures, with the same
// pixels as laying it out in full; off, every text takes the full layout (tests compare the two).
void SetTextFastPath(bool on);
// How many texts took that way since the start (tests check that it is taken).
std::uint64_t PlainLinesDrawn();

class TCanvas {
 public:
  // A graphics object on `target`; the bitmap must keep its size while the canvas lives.
  explicit TCanvas(TBitmap& target);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont Font;                      // the font "selected into the device context"
  int TextHint = TextRenderingHint;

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

  // Text in a rectangle: clipped to `rect`, laid out in the box
  // widened `shift` pixels to the left; flags as above; the previous clip is restored.
  // Returns the part of the picture it may have changed: where a plain line inked, else the
  // clip (all of the picture without one).
  TRect DrawTextInRect(std::string_view text, TRect rect, TArgb color, int shift, int flags,
                       int trimming, int alignment, int lineAlignment);
  // One line of text with its top-left corner at (x, y), in `color`.
  void DrawText(float x, float y, std::string_view text, TArgb color);

  // A copy of `image` scaled into (x, y, w, h) with every alpha reduced by the transparency
  // percentage (0 = unchanged, 100 = invisible). Nothing happens for a null image.
  void DrawImageAlpha(const TBitmap* image, float x, float y, float w, float h,
                      int transparencyPercent = 0);
  // The picture at its own size at (x, y), blended over.
  void DrawBitmap(const TBitmap& image, int x, int y);

 private:
  struct TImpl;
  TBitmap& target_;
  std::unique_ptr<TImpl> impl_;
};

// Text drawn on a picture as a throw-away canvas would draw it (the DrawTextOnDC form); a plain
// line needs no canvas. Returns what DrawTextInRect returns.
TRect DrawTextOnBitmap(TBitmap& target, const TFont& font, std::string_view text, TRect rect,
                       TArgb color, int shift, int flags, int trimming, int alignment,
                       int lineAlignment, int hint = TextRenderingHint);
