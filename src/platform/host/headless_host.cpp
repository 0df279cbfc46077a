#include "platform/host/headless_host.h"

#include <cstring>

void THeadlessHost::Present(const std::uint8_t* bgr, int width, int height, int stride) {
  ++presents_;
  if (frame_.Width() != width || frame_.Height() != height) frame_.SetSize(width, height);
  for (int y = 0; y < height; ++y) std::memcpy(frame_.ScanLine(y), bgr + std::size_t(y) * stride, width * 3);
}
