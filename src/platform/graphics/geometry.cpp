/*
 * Rectangle intersection and region hit-testing for plain and rounded rectangles, with the
 * half-open bounds [Left, Right) × [Top, Bottom) throughout.
 */
#include "platform/graphics/geometry.h"

#include <algorithm>

TRect IntersectRect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  // A disjoint pair yields the default TRect rather than one with crossed edges.
  if (r.Empty()) return TRect{};
  return r;
}

TRegion TRegion::Rect(int left, int top, int right, int bottom) {
  TRegion r;
  r.bounds_ = {std::min(left, right), std::min(top, bottom), std::max(left, right),
               std::max(top, bottom)};
  return r;
}

TRegion TRegion::RoundRect(int left, int top, int right, int bottom, int ellipseW, int ellipseH) {
  TRegion r = Rect(left, top, right, bottom);
  // Clamping keeps each corner ellipse within the region, so corners never overlap past the
  // bounds.
  r.ew_ = std::clamp(ellipseW, 0, r.bounds_.Width());
  r.eh_ = std::clamp(ellipseH, 0, r.bounds_.Height());
  return r;
}

bool TRegion::Contains(int x, int y) const {
  if (x < bounds_.Left || x >= bounds_.Right || y < bounds_.Top || y >= bounds_.Bottom) return false;
  // Ellipses under two pixels are treated as square corners.
  if (ew_ < 2 || eh_ < 2) return true;
  const double rx = ew_ / 2.0, ry = eh_ / 2.0;
  // The pixel's centre is tested. Example: bounds 0..10, ew 4 gives rx 2; pixel (0,0) tests
  // (0.5,0.5) against centre (2,2): 0.5625 + 0.5625 > 1, outside.
  const double px = x + 0.5, py = y + 0.5;
  double cx, cy;
  if (px < bounds_.Left + rx) cx = bounds_.Left + rx;
  else if (px > bounds_.Right - rx) cx = bounds_.Right - rx;
  else return true;
  if (py < bounds_.Top + ry) cy = bounds_.Top + ry;
  else if (py > bounds_.Bottom - ry) cy = bounds_.Bottom - ry;
  else return true;
  const double dx = (px - cx) / rx, dy = (py - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}
