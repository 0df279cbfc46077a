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

  bool ShowBorder = false;  // outline in Color, 1.6 pixels

  const TBitmap* Image() const { return image_.get(); }
  // Loads the file (UTF-8 name) and draws; false (and no picture) when it cannot be read.
  bool SetImageFile(const std::string& fileName);
  // A copy of `image` (null clears), then Draw.
  void SetImage(const TBitmap* image);
  std::uint8_t ScaleMode() const { return scaleMode_; }
  void SetScaleMode(std::uint8_t mode);  // store, Draw; modes other than 0..2 draw no picture

  void Draw() override;

 private:
  std::unique_ptr<TBitmap> image_;
  std::uint8_t scaleMode_ = ScaleFit;
};
