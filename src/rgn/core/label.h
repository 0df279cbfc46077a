// TRgnLabel: text in an optional rounded box, with alignment, trimming and
// automatic height. Part of the core because the information window shows one.
#pragma once

#include "rgn/core/object.h"

class TRgnLabel : public TRgnAutoHeightObject {
 public:
  TRgnLabel(int width, int height);

  int Alignment() const { return alignment_; }          // 0 near, 1 centre, 2 far
  int LineAlignment() const { return lineAlignment_; }  // default 1 (centre)
  int Trimming() const { return trimming_; }
  TArgb BorderColor() const { return borderColor_; }
  int RadiusX() const { return radiusX_; }
  int RadiusY() const { return radiusY_; }
  float BorderWidth() const { return borderWidth_; }
  void SetAlignment(int v);
  void SetLineAlignment(int v);
  void SetTrimming(int v);
  void SetBorderColor(TArgb v);
  void SetRadiusX(int v);
  void SetRadiusY(int v);
  void SetBorderWidth(float v);

  void Draw() override;

 private:
  int alignment_ = 0, lineAlignment_ = 1, trimming_ = 0;
  TArgb borderColor_ = 0;
  int radiusX_ = 0, radiusY_ = 0;
  float borderWidth_ = 0;
};
