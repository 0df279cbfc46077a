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

  TNotifyEvent OnMove;    // after each drag step

  bool Vertical() const { return vertical_; }  // axis of movement, copied from the owning bar
  void SetVertical(bool b) { vertical_ = b; }  // the next drag's axis; nothing shown changes

  void Draw() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  TPoint last_{};  // screen position of the pointer at the last press or drag step
  bool vertical_ = false;
};

class TRgnScrollBar : public TRgnContainer {
 public:
  TRgnScrollBar(int width, int height);

  TNotifyEvent OnChange;          // fired when the position is set with notification

  double Max() const { return max_; }            // size of the whole scrolled range
  double Position() const { return position_; }  // start of the visible part; 0 .. Max (0 .. Max - PageSize in use)
  double PageSize() const { return pageSize_; }  // size of the visible part
  int ThumbLength() const { return thumbLength_; }  // thumb length along the axis, pixels (computed)
  TRgnScroller* Thumb() const { return thumb_; }    // the one child

  bool Vertical() const { return vertical_; }
  void SetVertical(bool value);
  // Clamps to 0 .. Max; if that differs from Position: store, place the thumb, OnChange, Draw.
  void SetPosition(double value);
  // The same without OnChange when notify is false; draws the thumb's move only.
  void SetPositionEx(double value, bool notify);
  // If different: store, fit and place the thumb (Position is not clamped), Draw.
  void SetMax(double value);
  void SetPageSize(double value);
  void SetRange(double max, double pageSize);  // both at once: the thumb is fitted once
  // Thumb length = PageSize / Max of the track, at least the bar's thickness; 0 when Max <= 0;
  // the thumb placed at Position. Draws the bar.
  void UpdateThumb();
  // The same (kept for callers that leave the screen to their one refresh).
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
  void PlaceThumb();  // the thumb at Position along the track
  bool vertical_ = false;
  double max_ = 100.0;
  double position_ = 0.0;
  double pageSize_ = 20.0;
  int thumbLength_ = 0;
  TRgnScroller* thumb_ = nullptr;
};

