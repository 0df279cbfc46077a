// TRgnLabel: text in an optional rounded box, with alignment, trimming and
// automatic height. Part of the core because the information window shows one.
#pragma once

#include "rgn/core/object.h"

class TRgnLabel : public TRgnAutoHeightObject {
 public:
  TRgnLabel(int width, int height);

  TStringAlign Alignment() const { return alignment_; }
  TStringAlign LineAlignment() const { return lineAlignment_; }  // default centre
  TStringTrimming Trimming() const { return trimming_; }
  TArgb BorderColor() const { return borderColor_; }
  int RadiusX() const { return radiusX_; }
  int RadiusY() const { return radiusY_; }
  float BorderWidth() const { return borderWidth_; }
  void SetAlignment(TStringAlign v);
  void SetLineAlignment(TStringAlign v);
  void SetTrimming(TStringTrimming v);
  void SetBorderColor(TArgb v);
  void SetRadiusX(int v);
  void SetRadiusY(int v);
  void SetBorderWidth(float v);

  void Draw() override;

 private:
  TStringAlign alignment_ = saNear, lineAlignment_ = saCenter;
  TStringTrimming trimming_ = TStringTrimming::None;
  TArgb borderColor_ = 0;
  int radiusX_ = 0, radiusY_ = 0;
  float borderWidth_ = 0;
};
