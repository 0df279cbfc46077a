/*
 * Builds figures of lines and elliptic arcs, then turns them into point lists. Polygons traces
 * each figure, approximating arcs with ArcPoints and merging repeated joints; Flatten rewrites
 * every figure as line segments from those points. RoundRectPath and RoundRectPathEx build one
 * closed clockwise figure from four corner arcs joined by edges.
 */
#include "platform/graphics/path.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

void ArcPoints(const TPath::TElement& e, float flatness, std::vector<TPathPoint>& out) {
  const double rx = e.x2 / 2.0, ry = e.y2 / 2.0;
  const double cx = e.x1 + rx, cy = e.y1 + ry;
  // The larger radius sets the step, so the flatter axis is never under-sampled.
  const double r = std::max(std::fabs(rx), std::fabs(ry));
  int steps = 1;
  if (r > 0 && flatness > 0) {
    // A chord spanning angle t sags r(1 − cos(t/2)) from the arc; solving for flatness gives the
    // step. Example: r 10, flatness 1 gives step ≈ 0.90 rad, so a 90° sweep takes 2 steps and 3
    // points.
    double step = 2 * std::acos(std::max(-1.0, 1.0 - flatness / r));
    if (step > 0) steps = std::max(1, int(std::ceil(std::fabs(e.sweep) * kPi / 180.0 / step)));
  }
  // Both the start and the end points are emitted, steps + 1 in all; a zero radius or flatness
  // emits just the two ends.
  for (int i = 0; i <= steps; ++i) {
    double a = (e.start + e.sweep * double(i) / steps) * kPi / 180.0;
    out.push_back({float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a))});
  }
}
}  // namespace

void TPath::StartFigure() { figures_.emplace_back(); }

void TPath::AddLine(float x1, float y1, float x2, float y2) {
  // Adding after CloseFigure opens a new figure rather than extending the closed one.
  if (figures_.empty() || figures_.back().closed) StartFigure();
  figures_.back().elements.push_back({TElement::Line, x1, y1, x2, y2, 0, 0});
}

void TPath::AddArc(float x, float y, float w, float h, float startDeg, float sweepDeg) {
  if (figures_.empty() || figures_.back().closed) StartFigure();
  figures_.back().elements.push_back({TElement::Arc, x, y, w, h, startDeg, sweepDeg});
}

void TPath::CloseFigure() {
  if (!figures_.empty()) figures_.back().closed = true;
}

std::vector<std::vector<TPathPoint>> TPath::Polygons(float flatness) const {
  std::vector<std::vector<TPathPoint>> out;
  for (const auto& f : figures_) {
    std::vector<TPathPoint> pts;
    for (const auto& e : f.elements) {
      if (e.kind == TElement::Line) {
        // Both ends are pushed, so a joint shared with the next element is duplicated until the
        // pass below.
        pts.push_back({e.x1, e.y1});
        pts.push_back({e.x2, e.y2});
      } else {
        ArcPoints(e, flatness, pts);
      }
    }
    // Drop consecutive duplicates so that a zero-radius corner is one point.
    std::vector<TPathPoint> clean;
    for (const auto& p : pts)
      if (clean.empty() || std::fabs(clean.back().X - p.X) > 1e-4f || std::fabs(clean.back().Y - p.Y) > 1e-4f)
        clean.push_back(p);
    out.push_back(std::move(clean));
  }
  return out;
}

void TPath::Flatten(float flatness) {
  auto polys = Polygons(flatness);
  // Polygons yields one list per figure, so polys[i] matches figures_[i].
  for (std::size_t i = 0; i < figures_.size(); ++i) {
    TFigure f;
    f.closed = figures_[i].closed;
    const auto& p = polys[i];
    for (std::size_t k = 0; k + 1 < p.size(); ++k)
      f.elements.push_back({TElement::Line, p[k].X, p[k].Y, p[k + 1].X, p[k + 1].Y, 0, 0});
    // A figure that collapsed to one point keeps it as a zero-length line; an empty figure stays
    // empty.
    if (p.size() == 1) f.elements.push_back({TElement::Line, p[0].X, p[0].Y, p[0].X, p[0].Y, 0, 0});
    figures_[i] = std::move(f);
  }
}

bool TPath::Flattened() const {
  for (const auto& f : figures_)
    for (const auto& e : f.elements)
      if (e.kind == TElement::Arc) return false;
  return true;
}

TPath RoundRectPath(int x, int y, int w, int h, float rx, float ry, bool flatten) {
  const float X = float(x), Y = float(y), W = float(w), H = float(h);
  TPath p;
  p.StartFigure();
  // The trace starts at the top-left arc, from its left end (180°) to its top (270°), and goes
  // clockwise; with rx and ry 0 each arc is a single corner point.
  p.AddArc(X, Y, 2 * rx, 2 * ry, 180, 90);
  p.AddLine(X + rx, Y, X + W - rx, Y);
  p.AddArc(X + W - 2 * rx, Y, 2 * rx, 2 * ry, -90, 90);
  p.AddLine(X + W, Y + ry, X + W, Y + H - ry);
  p.AddArc(X + W - 2 * rx, Y + H - 2 * ry, 2 * rx, 2 * ry, 0, 90);
  p.AddLine(X + W - rx, Y + H, X + rx, Y + H);
  p.AddArc(X, Y + H - 2 * ry, 2 * rx, 2 * ry, 90, 90);
  p.CloseFigure();
  if (flatten) p.Flatten(1.0f);
  return p;
}

TPath RoundRectPathEx(int x, int y, int w, int h, const std::array<int, 8>& r, bool flatten) {
  TPath p;
  p.StartFigure();
  // Each corner arc uses its own radius pair, so adjacent edges start and end at different
  // offsets.
  p.AddArc(x, y, 2 * r[0], 2 * r[1], 180, 90);
  p.AddLine(x + r[0], y, x + w - r[2], y);
  p.AddArc(x + w - 2 * r[2], y, 2 * r[2], 2 * r[3], -90, 90);
  p.AddLine(x + w, y + r[3], x + w, y + h - r[5]);
  p.AddArc(x + w - 2 * r[4], y + h - 2 * r[5], 2 * r[4], 2 * r[5], 0, 90);
  p.AddLine(x + w - r[4], y + h, x + r[6], y + h);
  p.AddArc(x, y + h - 2 * r[7], 2 * r[6], 2 * r[7], 90, 90);
  p.CloseFigure();
  if (flatten) p.Flatten(1.0f);
  return p;
}
