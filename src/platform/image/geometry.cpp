#include "platform/image/geometry.h"

#include <algorithm>

TRect IntersectRect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.Empty()) return TRect{};
  return r;
}

TRect UnionRect(const TRect& a, const TRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

namespace {
long long Area(const TRect& r) { return r.Empty() ? 0 : (long long)r.Width() * r.Height(); }
}  // namespace

void TDamage::Add(const TRect& added) {
  if (added.Empty()) return;
  TRect r = added;
  // Merge with a rectangle that overlaps or touches it when the merged one is not much larger
  // than the two; repeat, as the merged rectangle may reach further ones. Only the latest few
  // are looked at: changes come in order (cell after cell, row after row), and a pair left
  // unmerged costs a little repainting, never a wrong picture.
  constexpr std::size_t kLookBack = 8;
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = rects_.size() > kLookBack ? rects_.size() - kLookBack : 0; i < rects_.size(); ++i) {
      const TRect& e = rects_[i];
      if (r.Left > e.Right || e.Left > r.Right || r.Top > e.Bottom || e.Top > r.Bottom) continue;
      const TRect u = UnionRect(e, r);
      if (Area(u) > Area(e) + Area(r) + Area(u) / 8) continue;
      r = u;
      rects_[i] = rects_.back();
      rects_.pop_back();
      merged = true;
      break;
    }
  }
  rects_.push_back(r);
  if (rects_.size() > kMaxRects) {
    const TRect all = Bounds();
    rects_.assign(1, all);
  }
}

void TDamage::Add(const TDamage& other, int dx, int dy, const TRect& clip) {
  const bool fresh = rects_.empty();  // the rectangles of one set were merged already
  for (const TRect& r : other.rects_) {
    const TRect moved = IntersectRect(OffsetRect(r, dx, dy), clip);
    if (fresh && !moved.Empty() && rects_.size() < kMaxRects) rects_.push_back(moved);
    else Add(moved);
  }
}

TRect TDamage::Bounds() const {
  TRect b{};
  for (const TRect& r : rects_) b = UnionRect(b, r);
  return b;
}

TRegion TRegion::Rect(int left, int top, int right, int bottom) {
  TRegion r;
  r.bounds_ = {std::min(left, right), std::min(top, bottom), std::max(left, right),
               std::max(top, bottom)};
  return r;
}

TRegion TRegion::RoundRect(int left, int top, int right, int bottom, int ellipseW, int ellipseH) {
  TRegion r = Rect(left, top, right, bottom);
  r.ew_ = std::clamp(ellipseW, 0, r.bounds_.Width());
  r.eh_ = std::clamp(ellipseH, 0, r.bounds_.Height());
  return r;
}

bool TRegion::Contains(int x, int y) const {
  if (x < bounds_.Left || x >= bounds_.Right || y < bounds_.Top || y >= bounds_.Bottom) return false;
  if (ew_ < 2 || eh_ < 2) return true;
  const double rx = ew_ / 2.0, ry = eh_ / 2.0;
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
