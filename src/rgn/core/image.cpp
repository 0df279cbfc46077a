/*
 * Loads or copies a picture into an owned bitmap and draws it into the object's buffer. Each
 * setter redraws only when its value changes. Draw places the picture by scale mode, then draws
 * the outline over it.
 */
#include "rgn/core/image.h"

#include <algorithm>
#include <cmath>

TRgnImage::TRgnImage(int width, int height) : TRgnObject(width, height) {}

TRgnImage::~TRgnImage() = default;

// A file already loaded returns true without reading it again; a failed load clears imageFile_, so
// asking for the same name later tries again.
bool TRgnImage::SetImageFile(const std::string& fileName) {
  if (image_ && fileName == imageFile_) return true;
  image_ = LoadImageFile(fileName);
  imageFile_ = image_ ? fileName : std::string();
  Draw();
  return image_ != nullptr;
}

void TRgnImage::SetImage(const TBitmap* image) {
  if (SamePicture(image, image_.get())) return;
  imageFile_.clear();
  image_ = image ? std::make_unique<TBitmap>(*image) : nullptr;
  Draw();
}

void TRgnImage::SetShowBorder(bool b) {
  if (b == showBorder_) return;
  showBorder_ = b;
  Draw();
}

void TRgnImage::SetScaleMode(std::uint8_t mode) {
  if (mode == scaleMode_) return;
  scaleMode_ = mode;
  Draw();
}

void TRgnImage::Draw() {
  if (!BeginDraw()) return;
  TCanvas g(*buffer_);
  const int w = Width(), h = Height();
  if (image_ && !image_->Empty() && w >= 1 && h >= 1) {
    const int iw = image_->Width(), ih = image_->Height();
    if (scaleMode_ == ScaleStretch) {
      g.DrawImageAlpha(image_.get(), 0, 0, float(w), float(h));
    } else if (scaleMode_ == ScaleFit || scaleMode_ == ScaleFill) {
      if (iw <= w && ih <= h) {
        // A small picture is never blown up: own size, centred.
        g.DrawBitmap(*image_, (w - iw) / 2, (h - ih) / 2);
      } else {
        // For a 400x200 picture in a 100x100 box, sx=4 and sy=2: fit uses 4, giving 100x50 at
        // (0,25); fill uses 2, giving 200x100 at (-50,0).
        const double sx = double(iw) / w, sy = double(ih) / h;
        const double s = scaleMode_ == ScaleFit ? std::max(sx, sy) : std::min(sx, sy);
        const int sw = int(std::nearbyint(iw / s)), sh = int(std::nearbyint(ih / s));
        // In fill mode what lies outside the box falls off the picture's edges.
        g.DrawImageAlpha(image_.get(), float((w - sw) / 2), float((h - sh) / 2), float(sw), float(sh));
      }
    }
  }
  // Drawn after the picture, so the outline lies on top of it.
  if (showBorder_) g.FillRoundRect(0, 0, w - 1, h - 1, 0, 0, 1.6f, color_, 0);
}
