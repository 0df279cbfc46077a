// Scroll bars of the region framework: TRgnScroller, the draggable thumb, and TRgnScrollBar, a
// track holding one thumb that maps the thumb's place to a floating-point Position in
// 0 .. Max - PageSize. Bars have no arrow buttons and take no keys or wheel: they move by
// dragging the thumb or clicking the track beside it. Lists and grids drive them with their own
// row logic (list.h, record_list.h).
#pragma once

#include "rgn/core/container.h"

// The thumb. Semi-transparent (Alpha 159), opaque while the pointer is over it.
class TRgnScroller : public TRgnObject {
 public:
  TRgnScroller(int width, int height);

  bool Vertical = false;  // axis of movement, copied from the owning bar
  TNotifyEvent OnMove;    // after each drag step

  void Draw() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  TPoint last_{};  // screen position of the pointer at the last press or drag step
};

class TRgnScrollBar : public TRgnContainer {
 public:
  TRgnScrollBar(int width, int height);

  // Plain fields: owners may write them and then call SetPosition or UpdateThumb.
  double Max = 100.0;      // size of the whole scrolled range
  double Position = 0.0;   // start of the visible part; 0 .. Max (0 .. Max - PageSize in use)
  double PageSize = 20.0;  // size of the visible part
  int ThumbLength = 0;     // thumb length along the axis, pixels (computed)
  TRgnScroller* Thumb = nullptr;  // the one child
  TNotifyEvent OnChange;          // fired when the position is set with notification

  bool Vertical() const { return vertical_; }
  void SetVertical(bool value);
  // Clamps to 0 .. Max, places the thumb, fires OnChange, refreshes the bar.
  void SetPosition(double value);
  // The same without OnChange when notify is false; draws but does not refresh.
  void SetPositionEx(double value, bool notify);
  void SetMax(double value);       // store, UpdateThumb; Position is not clamped
  void SetPageSize(double value);  // store, UpdateThumb
  // Thumb length = PageSize / Max of the track, at least the bar's thickness; 0 when Max <= 0.
  // Refreshes the bar.
  void UpdateThumb();
  // The same, drawing the bar but leaving the screen to the caller's one refresh.
  void FitThumb();
  // Thumb offset along the axis (its top when vertical, else its left).
  int ThumbOffset() const;

  void Draw() override;
  void Resize() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  int Length() const { return vertical_ ? Height() : Width(); }
  int Thickness() const { return vertical_ ? Width() : Height(); }
  void CreateThumb(int length);
  void ThumbMoved();
  bool vertical_ = false;
};

