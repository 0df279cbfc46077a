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

  std::uint16_t CornerW = 0, CornerH = 0;
  bool HideImage = false;
  bool Gradient = true;
  TArgb HoverColor = 0xFFFFFFFF;
  TModalResult ModalResult = mrNone;

  bool Down() const { return down_; }  // drawn pressed
  void SetDown(bool down);            // if different: store, Draw
  const std::string& Caption() const { return caption_; }
  std::string ShownText() const override { return caption_; }
  void SetCaption(const std::string& s);      // store, Draw
  bool SetImageFile(const std::string& fileName);  // load (UTF-8 path), Draw; false if unreadable
  void SetImage(const TBitmap* image);        // copy, Draw; null clears
  const TBitmap* Image() const { return image_.get(); }
  const TBitmap* Face() const { return face_.get(); }
  TArgb BorderColor() const { return borderColor_; }
  void SetBorderColor(TArgb c);               // store, Draw
  int ImageMargin() const { return imageMargin_; }
  void SetImageMargin(int n);                 // store, Draw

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
  bool down_ = false;
  void InitButton();
  void Refresh();
  std::string caption_;
  TArgb borderColor_ = 0xA0FFFFFF;
  std::unique_ptr<TBitmap> face_;
  std::unique_ptr<TBitmap> image_;
  int imageMargin_ = 2;
};
