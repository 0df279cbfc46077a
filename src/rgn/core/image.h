// TRgnImage: a picture file shown stretched, shrunk to fit or filling its box, with an optional
// outline in the object's colour.
#pragma once

#include <memory>
#include <string>

#include "rgn/core/object.h"

class TRgnImage : public TRgnObject {
 public:
  enum : std::uint8_t { ScaleStretch = 0, ScaleFit = 1, ScaleFill = 2 };

  TRgnImage(int width, int height);
  ~TRgnImage() override;

  bool ShowBorder() const { return showBorder_; }  // outline in Color, 1.6 pixels
  void SetShowBorder(bool b);                       // if different: store, Draw

  const TBitmap* Image() const { return image_.get(); }
  // Loads the file (UTF-8 name) and draws; false (and no picture) when it cannot be read.
  // The same file again changes nothing.
  bool SetImageFile(const std::string& fileName);
  // Unless it shows that picture already: a copy of `image` (null clears), then Draw.
  void SetImage(const TBitmap* image);
  std::uint8_t ScaleMode() const { return scaleMode_; }
  void SetScaleMode(std::uint8_t mode);  // if different: store, Draw; modes other than 0..2 draw no picture

  void Draw() override;

 private:
  std::unique_ptr<TBitmap> image_;
  std::uint8_t scaleMode_ = ScaleFit;
  bool showBorder_ = false;
  std::string imageFile_;  // the file the picture came from; empty when given as a picture
};
