// Vector paths for the drawing layer: figures of lines and elliptic arcs (angles in degrees,
// 0 = three o'clock, positive = clockwise on screen).
#pragma once

#include <array>
#include <vector>

struct TPathPoint {
  float X = 0, Y = 0;
};

class TPath {
 public:
  struct TElement {
    enum Kind { Line, Arc } kind = Line;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;      // Line: from, to. Arc: box x, y, w, h.
    float start = 0, sweep = 0;                // Arc only.
  };
  struct TFigure {
    std::vector<TElement> elements;
    bool closed = false;
  };

  void StartFigure();
  void AddLine(float x1, float y1, float x2, float y2);
  void AddArc(float x, float y, float w, float h, float startDeg, float sweepDeg);
  void CloseFigure();
  // Replace the arcs by line segments that stay within `flatness` pixels of the curve.
  void Flatten(float flatness = 1.0f);

  const std::vector<TFigure>& Figures() const { return figures_; }
  // The points of every figure as they would be traced (arcs approximated), for tests and fills.
  std::vector<std::vector<TPathPoint>> Polygons(float flatness = 0.25f) const;
  bool Flattened() const;

 private:
  std::vector<TFigure> figures_;
};

// Rounded rectangle path: four arcs of radii (rx, ry) joined by the straight edges,
// closed; flattened when `flatten` is true. The caller owns the result.
TPath RoundRectPath(int x, int y, int w, int h, float rx, float ry, bool flatten);
// The same with per-corner integer radii: (r0, r1) top-left, (r2, r3) top-right,
// (r4, r5) bottom-right, (r6, r7) bottom-left, each pair horizontal then vertical.
TPath RoundRectPathEx(int x, int y, int w, int h, const std::array<int, 8>& radii, bool flatten);
