// A host without a window: keeps the last presented frame, a settable cursor position and a
// private clipboard. Used by tests and by the gallery's --screenshot.
#pragma once

#include "platform/image/bitmap.h"
#include "platform/host/host.h"

class THeadlessHost : public THost {
 public:
  THeadlessHost(int width, int height) : width_(width), height_(height) {}
  int ClientWidth() const override { return width_; }
  int ClientHeight() const override { return height_; }
  TPoint CursorPos() const override { return cursor_; }
  void Present(const std::uint8_t* bgr, int width, int height, int stride, TRect dirty) override;
  void Invalidate() override { ++invalidations_; }
  void SetCursor(TCursorKind kind) override { cursorKind_ = kind; }
  std::string ClipboardText() override { return clipboard_; }
  void SetClipboardText(std::string_view text) override { clipboard_ = std::string(text); }

  void SetCursorPos(TPoint p) { cursor_ = p; }
  void SetClientSize(int width, int height) { width_ = width; height_ = height; }
  const TScanLinedBMP& Frame() const { return frame_; }
  int PresentCount() const { return presents_; }
  int InvalidateCount() const { return invalidations_; }
  TCursorKind Cursor() const { return cursorKind_; }

 private:
  int width_, height_;
  TPoint cursor_{};
  TScanLinedBMP frame_;
  int presents_ = 0, invalidations_ = 0;
  TCursorKind cursorKind_ = TCursorKind::Default;
  std::string clipboard_;
};
