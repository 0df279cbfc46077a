/*
 * Keeps a copy of each presented BGR frame and copies in only the rows and columns of the changed
 * rectangle.
 */
#include "platform/host/headless_host.h"

#include <cstring>

void THeadlessHost::Present(const std::uint8_t* bgr, int width, int height, int stride, TRect dirty) {
  ++presents_;
  if (frame_.Width() != width || frame_.Height() != height) {
    frame_.SetSize(width, height);
    // A resized bitmap keeps nothing of the old frame, so the whole frame is copied.
    dirty = TRect{};
  }
  dirty = dirty.Empty() ? TRect{0, 0, width, height} : IntersectRect(dirty, TRect{0, 0, width, height});
  for (int y = dirty.Top; y < dirty.Bottom; ++y)
    std::memcpy(frame_.ScanLine(y) + dirty.Left * 3, bgr + std::size_t(y) * stride + dirty.Left * 3,
                std::size_t(dirty.Width()) * 3);
}
