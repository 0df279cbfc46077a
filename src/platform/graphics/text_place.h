// Inside the graphics layer only: where DrawTextInRect puts a text in its rectangle, shared by
// its two ways of drawing (the plain-line renderer and the full pango layout), so that both
// place a text alike.
#pragma once

#include "platform/graphics/canvas.h"

// The box is the rectangle widened `shift` pixels to the left. A text that neither wraps nor is
// shortened, or whose box has no width, is placed by hand (aligned here); any other is laid out
// by pango within the box's width and aligned there.
struct TTextPlace {
  TTextPlace(TRect r, const TTextStyle& style)
      : Rect(r), BoxX(r.Left - style.Shift), BoxW(r.Right - r.Left + style.Shift),
        Ellipsis(style.Trimming >= TStringTrimming::EllipsisCharacter),
        NoWrap(style.Flags & kFormatNoWrap), ByHand((NoWrap && !Ellipsis) || !(BoxW > 0)), Alignment(style.Alignment),
        LineAlignment(style.LineAlignment) {}
  // The left of a layout lw pixels wide, and the top of one lh pixels high.
  double Left(double lw) const {
    if (!ByHand || Alignment == saNear) return BoxX;
    return Alignment == saCenter ? BoxX + (BoxW - lw) / 2 : BoxX + BoxW - lw;
  }
  double Top(double lh) const {
    const double h = Rect.Bottom - Rect.Top;
    if (LineAlignment == saCenter) return Rect.Top + (h - lh) / 2;
    if (LineAlignment == saFar) return Rect.Top + h - lh;
    return Rect.Top;
  }
  TRect Rect;
  double BoxX, BoxW;
  bool Ellipsis, NoWrap, ByHand;
  TStringAlign Alignment, LineAlignment;
};
