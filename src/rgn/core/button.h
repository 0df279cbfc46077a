// TRgnButton: a rounded, shaded push button with caption, optional image, hover
// veil, focus ring, pressed look, keyboard activation and a modal result. Part of the core
// because every window's close button is one.
#pragma once

#include <memory>
#include <string>

#include "platform/dialogs/modal_result.h"
#include "rgn/core/input_object.h"
#include "rgn/core/object.h"

class TRgnButton : public TRgnInputObject {
 public:
  // CreateRounded: rounded region with ellipse cornerW x cornerH.
  TRgnButton(int width, int height, int cornerW, int cornerH);
  // From a region (InitDefaults only; corner sizes 0).
  explicit TRgnButton(const TRegion& region);
  ~TRgnButton() override;

  std::uint16_t CornerW() const { return cornerW_; }  // the rounded corners' ellipse, pixels
  std::uint16_t CornerH() const { return cornerH_; }
  bool HideImage() const { return hideImage_; }  // the picture is kept but not drawn
  void SetHideImage(bool b);                     // if different: store, Draw
  bool Gradient() const { return gradient_; }    // the face shaded from the middle outwards
  void SetGradient(bool b);                      // if different: store, Draw
  TArgb HoverColor() const { return hoverColor_; }  // the veil under the pointer (at alpha 64)
  void SetHoverColor(TArgb c);                      // if different: store, Draw
  // Given to the owning window's ModalResult when clicked; nothing shown changes.
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult r) { modalResult_ = r; }

  bool Down() const { return down_; }  // drawn pressed
  void SetDown(bool down);            // if different: store, Draw
  const std::string& Caption() const { return caption_; }
  std::string ShownText() const override { return caption_; }
  void SetCaption(const std::string& s);      // if different: store, Draw
  // Loads the file (UTF-8 path) unless it is the one shown, Draw; false if unreadable.
  bool SetImageFile(const std::string& fileName);
  void SetImage(const TBitmap* image);        // unless it shows that picture: copy, Draw; null clears
  const TBitmap* Image() const { return image_.get(); }
  const TBitmap* Face() const { return face_.get(); }
  TArgb BorderColor() const { return borderColor_; }
  void SetBorderColor(TArgb c);               // if different: store, Draw
  int ImageMargin() const { return imageMargin_; }
  void SetImageMargin(int n);                 // if different: store, Draw

  void Draw() override;
  void Click() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void KeyDown(int& key, TShiftState shift) override;
  void KeyUp(int& key, TShiftState shift) override;
  void KeyPress(char& ch) override;
  virtual void RenderFace();

 private:
  std::uint16_t cornerW_ = 0, cornerH_ = 0;
  bool hideImage_ = false;
  bool gradient_ = true;
  TArgb hoverColor_ = 0xFFFFFFFF;
  TModalResult modalResult_ = mrNone;
  std::string imageFile_;  // the file the picture came from; empty when given as a picture
  bool down_ = false;
  void InitButton();
  void Refresh();
  std::string caption_;
  TArgb borderColor_ = 0xA0FFFFFF;
  std::unique_ptr<TBitmap> face_;
  std::unique_ptr<TBitmap> image_;
  int imageMargin_ = 2;
};
