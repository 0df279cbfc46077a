#include "views/picture_window.h"

#include <algorithm>
#include <cmath>

#include "rgn/core/screen.h"

namespace {
constexpr int kMargin = 12;      // around the picture
constexpr int kCaptionRoom = 36; // the caption above it
constexpr int kMinWidth = 160;  // room for the caption
constexpr double kMaxZoom = 2.0;
}  // namespace

TPoint EnlargedPictureSize(int width, int height, TPoint room) {
  if (width < 1 || height < 1) return {0, 0};
  const double fit = std::min(double(room.X) / width, double(room.Y) / height);
  const double zoom = std::max(0.0, std::min(kMaxZoom, fit));
  return {std::max(1, int(std::floor(width * zoom))), std::max(1, int(std::floor(height * zoom)))};
}

// The room is the screen less the window's margins and caption and a little air around it.
TVeskPictureWnd::TVeskPictureWnd(const TBitmap& picture, int screenW, int screenH)
    : TVeskPictureWnd(picture, EnlargedPictureSize(picture.Width(), picture.Height(),
                                                   TPoint{screenW - 2 * kMargin - 16,
                                                          screenH - 2 * kMargin - kCaptionRoom - 16})) {}

TVeskPictureWnd::TVeskPictureWnd(const TBitmap& picture, TPoint shown)
    : TRgnWindow(std::max(shown.X + 2 * kMargin, kMinWidth), shown.Y + 2 * kMargin + kCaptionRoom, 10, 10) {
  SetCaption("Рисунок");
  SetStyle(StyleModal);
  Image = &Add<TRgnImage>(shown.X, shown.Y);
  Image->Name = "picture";
  Image->SetScaleMode(TRgnImage::ScaleStretch);
  Image->SetPos((Width() - shown.X) / 2, kCaptionRoom + kMargin);
  Image->SetImage(&picture);
  Image->OnMouseDown = [this](TRgnObject*, TMouseButton, TShiftState, int, int) { Close(); };
}

void TVeskPictureWnd::KeyPreview(char& ch) {
  if (ch != '\r' && ch != 27) return;
  ch = 0;
  Close();
}

// Any button anywhere on the window closes it; the window is not dragged.
void TVeskPictureWnd::MouseDown(TMouseButton, TShiftState, int, int) { Close(); }

void ShowPictureWindow(TRgnScreen& screen, const TBitmap& picture) {
  auto window = std::make_unique<TVeskPictureWnd>(picture, screen.Width(), screen.Height());
  screen.AddWindowCentred(std::move(window));
}
