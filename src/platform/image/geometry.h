// Small geometry records shared by the drawing layer and the region framework.
#pragma once

#include <cstddef>
#include <vector>

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left/top inclusive, right/bottom exclusive, as on the platform.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct TRectF {
  float X = 0, Y = 0, W = 0, H = 0;
};

// The overlap of two rectangles; an empty rectangle (all zero) when they do not overlap.
TRect IntersectRect(const TRect& a, const TRect& b);
// The smallest rectangle holding both; an empty one counts as absent.
TRect UnionRect(const TRect& a, const TRect& b);
// The rectangle moved by (dx, dy).
inline TRect OffsetRect(const TRect& r, int dx, int dy) {
  return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}
// Whether `inner` lies within `outer` (edges may meet).
inline bool ContainsRect(const TRect& outer, const TRect& inner) {
  return outer.Left <= inner.Left && outer.Top <= inner.Top && outer.Right >= inner.Right &&
         outer.Bottom >= inner.Bottom;
}

// The changed parts of a picture, as a short list of rectangles: repainting only them costs
// what changed, not the bounding box of all changes (the texts of a list's rows, a moved thumb).
// Overlapping rectangles are merged when that adds little area; past kMaxRects the set becomes
// its bounding box. Either way it covers at least what was added.
class TDamage {
 public:
  static constexpr std::size_t kMaxRects = 256;
  void Add(const TRect& r);
  // Every rectangle of `other`, moved by (dx, dy) and cut to `clip`.
  void Add(const TDamage& other, int dx, int dy, const TRect& clip);
  bool Empty() const { return rects_.empty(); }
  void Clear() { rects_.clear(); }
  TRect Bounds() const;
  const std::vector<TRect>& Rects() const { return rects_; }

 private:
  std::vector<TRect> rects_;
};

// Hit-test shape of a region object: a rectangle or a rounded rectangle in the manner of the
// platform's rectangular and rounded-rectangle regions (the rounded one takes the full corner
// ellipse size). Point tests are per pixel: a pixel belongs when its centre lies inside.
class TRegion {
 public:
  TRegion() = default;
  static TRegion Rect(int left, int top, int right, int bottom);
  static TRegion RoundRect(int left, int top, int right, int bottom, int ellipseW, int ellipseH);
  bool Contains(int x, int y) const;
  TRect Bounds() const { return bounds_; }
  int EllipseW() const { return ew_; }
  int EllipseH() const { return eh_; }

 private:
  TRect bounds_{};
  int ew_ = 0, eh_ = 0;
};
