/*
 * Every setter stores a new value only when it differs from the old one, then calls Draw. Draw has
 * RenderFace paint the whole look into face_, then copies face_ into the object's buffer, one
 * pixel in and two pixels smaller while down_ is set. The mouse and Space-key handlers set down_
 * and redraw, and releasing Space or typing Enter calls Click. Click passes a set modal result to
 * the owning window before the base Click runs. Handlers that call the base first hold Life() and
 * touch the button afterwards only if that handle has not expired.
 */
#include "rgn/core/button.h"

#include "rgn/core/window.h"
#include "rgn/core/screen.h"

// The corner sizes are kept for RenderFace, which rounds the face with the same ellipse as the
// region.
TRgnButton::TRgnButton(int width, int height, int cornerW, int cornerH)
    : TRgnInputObject(TRegion::RoundRect(0, 0, width, height, cornerW, cornerH)) {
  width_ = width;
  height_ = height;
  cornerW_ = std::uint16_t(cornerW);
  cornerH_ = std::uint16_t(cornerH);
  InitButton();
}

TRgnButton::TRgnButton(const TRegion& region) : TRgnInputObject(region) { InitButton(); }

TRgnButton::~TRgnButton() = default;

void TRgnButton::InitButton() {
  color_ = 0xFF80A0C0;
  alpha_ = 255;
  font_.Name = "Trebuchet MS";
  font_.Size = 10;
  font_.Color = TWinColor(0xFFFFFF);
  tabStop_ = true;
}

void TRgnButton::Refresh() { Draw(); }

void TRgnButton::SetDown(bool down) {
  if (down == down_) return;
  down_ = down;
  Draw();
}

void TRgnButton::SetCaption(const std::string& s) {
  if (s == caption_) return;
  caption_ = s;
  Draw();
}

bool TRgnButton::SetImageFile(const std::string& fileName) {
  // When the same file is already shown, nothing is reloaded. After a failed load imageFile_ is
  // empty, so a later call with that name tries again.
  if (image_ && fileName == imageFile_) return true;
  image_ = LoadImageFile(fileName);
  imageFile_ = image_ ? fileName : std::string();
  Draw();
  return image_ != nullptr;
}

void TRgnButton::SetImage(const TBitmap* image) {
  if (SamePicture(image, image_.get())) return;
  imageFile_.clear();
  image_.reset();
  // The caller's bitmap is copied, so the button never holds on to it.
  if (image) image_ = std::make_unique<TBitmap>(*image);
  Draw();
}

void TRgnButton::SetBorderColor(TArgb c) {
  if (c == borderColor_) return;
  borderColor_ = c;
  Draw();
}

void TRgnButton::SetHideImage(bool b) {
  if (b == hideImage_) return;
  hideImage_ = b;
  Draw();
}

void TRgnButton::SetGradient(bool b) {
  if (b == gradient_) return;
  gradient_ = b;
  Draw();
}

void TRgnButton::SetHoverColor(TArgb c) {
  if (c == hoverColor_) return;
  hoverColor_ = c;
  Draw();
}

void TRgnButton::SetImageMargin(int n) {
  if (n == imageMargin_) return;
  imageMargin_ = n;
  Draw();
}

void TRgnButton::RenderFace() {
  // The face has the picture's own size and placement: at a scale its text is drawn at the
  // display's resolution, not enlarged.
  face_ = std::make_unique<TBitmap>();
  ShapeLikePicture(*face_);
  TCanvas g(*face_);
  g.Font = font_;
  // Alpha() is clamped because it is narrowed to one byte, which would otherwise wrap.
  const std::uint8_t a = std::uint8_t(std::min<int>(Alpha(), 255));
  const int w = Width() - 2, h = Height() - 2;
  auto path = g.FillRoundRect(0, 0, w, h, cornerW_, cornerH_, 1.6f, 0,
                              color_ != 0 ? WithAlpha(color_, a) : 0, true);
  // The gradient is applied only when the fill returned a path to shade.
  if (gradient_ && path) g.GradientFillPath(*path, float(Width() / 2), float(Height() / 2), color_, 0x80000000);
  g.FillRoundRect(0, 0, w, h, cornerW_, cornerH_, 1.2f, borderColor_, 0);
  if (image_ && !hideImage_)
    g.DrawImageAlpha(image_.get(), float(imageMargin_), float(imageMargin_),
                     float(Width() - 1 - 2 * imageMargin_), float(Height() - 1 - 2 * imageMargin_), 0);
  g.DrawTextInRect(
      caption_, TRect{0, 0, Width() - 1, Height() - 1},
      TTextStyle{.Color = ColorRefToARGB(font_.Color, a), .Alignment = saCenter, .LineAlignment = saCenter});
  // The hover veil and focus ring come after the image and caption, so they lie over both.
  if (Hovered()) g.FillRoundRect(0, 0, w, h, cornerW_, cornerH_, 0, 0, WithAlpha(hoverColor_, 64));
  if (IsFocused()) g.FillRoundRect(0, 0, w, h, cornerW_, cornerH_, 1.6f, 0xD0FF8000, 0);
}

void TRgnButton::Draw() {
  // When BeginDraw refuses, neither the face nor the buffer changes.
  if (!BeginDraw()) return;
  RenderFace();
  TCanvas g(*buffer_);
  g.Clear(0);
  // For example, an 80x24 button pressed shows its face at 78x22 from (1,1).
  if (!down_) g.DrawImageAlpha(face_.get(), 0, 0, float(Width()), float(Height()), 0);
  else g.DrawImageAlpha(face_.get(), 1, 1, float(Width() - 2), float(Height() - 2), 0);
}

void TRgnButton::Click() {
  if (modalResult_ != mrNone)
    if (TRgnWindow* w = OwnerWindow()) w->SetModalResult(modalResult_);
  TRgnObject::Click();
}

void TRgnButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // down_ is set before the base handler, which may destroy the button, so Refresh waits for the
  // life check.
  down_ = true;
  auto life = Life();
  TRgnObject::MouseDown(button, shift, x, y);
  if (!life.expired()) Refresh();
}

void TRgnButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Refresh comes before the base handler, so nothing touches the button after that call.
  down_ = false;
  Refresh();
  TRgnObject::MouseUp(button, shift, x, y);
}

void TRgnButton::MouseEnter() {
  auto life = Life();
  TRgnObject::MouseEnter();
  if (!life.expired()) Refresh();
}

void TRgnButton::MouseLeave() {
  auto life = Life();
  TRgnObject::MouseLeave();
  if (!life.expired()) Refresh();
}

void TRgnButton::KeyDown(int& key, TShiftState shift) {
  auto life = Life();
  TRgnInputObject::KeyDown(key, shift);
  // key is read after the base handler because that handler may change it through the reference.
  if (!life.expired() && key == vk::Space) {
    down_ = true;
    Refresh();
  }
}

void TRgnButton::KeyUp(int& key, TShiftState shift) {
  auto life = Life();
  TRgnInputObject::KeyUp(key, shift);
  if (!life.expired() && key == vk::Space) {
    down_ = false;
    Refresh();
    Click();
  }
}

void TRgnButton::KeyPress(char& ch) {
  auto life = Life();
  TRgnInputObject::KeyPress(ch);
  // Enter clicks at once without showing the pressed look.
  if (!life.expired() && ch == '\r') Click();
}
