// TRgnScrollBox: a container that clips a content panel in a viewport and shows a vertical
// and/or horizontal scroll bar only while the content is larger than the viewport. Screens put
// the scrolled objects in with AddObject; every change of the content's size rebuilds the bars
// and puts the view back at the top-left corner. The box does not re-lay itself out on resize.
// The wheel over the box scrolls it when the focused object does not take the wheel itself.
#pragma once

#include "rgn/core/window.h"
#include "rgn/widgets/scroll_bar.h"

class TRgnScrollBox : public TRgnContainer {
 public:
  TRgnScrollBox(int width, int height);

  TRgnScrollBar* VertBar() const { return vertBar_; }  // exists only while needed
  TRgnScrollBar* HorzBar() const { return horzBar_; }
  int BarSize() const { return barSize_; }      // thickness of a bar, pixels
  int WheelStep() const { return wheelStep_; }  // pixels scrolled per wheel notch
  void SetWheelStep(int n) { wheelStep_ = n; }  // the next notch's; nothing shown changes
  TRgnPanel* Viewport() const { return viewport_; }  // (W - 4) x (H - 4) at (2, 2), transparent, clips Content
  TRgnPanel* Content() const { return content_; }    // child of Viewport; owns the scrolled objects

  // Adds obj, already placed, to the content panel; its index, or -1 when there is no content
  // panel (or no object). Rebuilds the bars only when the content's size changed.
  int AddObject(std::unique_ptr<TRgnObject> obj);
  TPoint ContentSize() const;
  void UpdateScrollBars();

  // The vertical view: the content's row at the top of the viewport (0 without a bar); moving it
  // keeps it within 0 .. content height - viewport height.
  int ScrollTop() const;
  void ScrollTo(int top);
  // Scrolls the least that brings content rows top .. bottom into view (their top when they are
  // taller than the view).
  void ScrollIntoView(int top, int bottom);
  int ViewHeight() const { return viewport_ ? viewport_->Height() : 0; }

  void Draw() override;
  // The wheel scrolls the content by WheelStep (with Shift, or without a vertical bar, sideways),
  // never past either end; taken whenever the box has a bar.
  bool MouseWheel(bool down, TShiftState shift) override;

 protected:
  bool DrawOverChildren(TBitmap& picture, const TRect& area) override;  // the outline over the content

 private:
  TRgnScrollBar* vertBar_ = nullptr;
  TRgnScrollBar* horzBar_ = nullptr;
  int barSize_ = 10;
  int wheelStep_ = 40;
  TRgnPanel* viewport_ = nullptr;
  TRgnPanel* content_ = nullptr;
};
