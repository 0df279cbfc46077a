/*
 * Keeps the process-wide draw scale and maps logical coordinates to device pixels by rounding,
 * passing scale 1 through unchanged.
 */
#include "platform/image/device_scale.h"

#include <cmath>

namespace {
double gDrawScale = 1;
}  // namespace

double DrawScale() { return gDrawScale; }

// Zero or negative scales fall back to 1.
void SetDrawScale(double scale) { gDrawScale = scale > 0 ? scale : 1; }

int DeviceCoord(int x, double scale) {
  if (scale == 1) return x;
  return int(std::nearbyint(double(x) * scale));
}

TRect DeviceRect(const TRect& own, int originX, int originY, double scale) {
  if (scale == 1) return own;
  const int x0 = DeviceCoord(originX, scale), y0 = DeviceCoord(originY, scale);
  // Edges are rounded from screen positions, then moved by the origin's pixel: origin 1, span [0,
  // 1), scale 1.5 gives x0 = 2, edges 2 and 3, so [0, 1).
  return TRect{DeviceCoord(originX + own.Left, scale) - x0, DeviceCoord(originY + own.Top, scale) - y0,
               DeviceCoord(originX + own.Right, scale) - x0, DeviceCoord(originY + own.Bottom, scale) - y0};
}

double DeviceShift(int origin, double scale) {
  if (scale == 1) return 0;
  // Origin 1 at scale 1.5: 1.5 - 2 = -0.5.
  return double(origin) * scale - DeviceCoord(origin, scale);
}
