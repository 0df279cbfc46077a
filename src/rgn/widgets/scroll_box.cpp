// The scroll box: viewport, content panel and the bars that appear when the content outgrows
// the viewport. The vertical bar touches the viewport's right edge; the horizontal bar stands
// one pixel below the viewport's bottom edge.
#include "rgn/widgets/scroll_box.h"

#include <algorithm>
#include <cmath>

TRgnScrollBox::TRgnScrollBox(int width, int height) : TRgnContainer(width, height) {
  color_ = 0xFFE0E0E0;
  // The viewport is inset 2 pixels on each side, which leaves room for the outline
  // DrawOverChildren paints.
  viewport_ = &Add<TRgnPanel>(width - 4, height - 4);
  viewport_->SetPos(2, 2);
  viewport_->SetColor(0);
  content_ = &viewport_->Add<TRgnPanel>(viewport_->Width(), viewport_->Height());
  content_->SetColor(0);
  // The content has no look of its own and may be far taller than the view: the viewport copies
  // the scrolled objects in sight straight, and no picture as large as the content is kept.
  content_->SetDrawsIntoParent(true);
}

TPoint TRgnScrollBox::ContentSize() const { return content_ ? content_->ContentSize() : TPoint{}; }

int TRgnScrollBox::AddObject(std::unique_ptr<TRgnObject> obj) {
  if (!content_ || !obj) return -1;
  // The size is compared before and after adding, so an object that fits inside the current extent
  // does not rebuild the bars and reset the view.
  const TPoint before = content_->ContentSize();
  const int index = content_->AddChild(std::move(obj));
  if (index < 0) return -1;
  if (content_->ContentSize() != before) UpdateScrollBars();
  content_->Draw();
  return index;
}

void TRgnScrollBox::UpdateScrollBars() {
  if (!viewport_ || !content_) return;
  // The bars are recreated on every call, and the content is put back at (0, 0) below. Each
  // rebuild therefore returns the view to the top-left corner.
  if (vertBar_) DeleteChild(vertBar_);
  if (horzBar_) DeleteChild(horzBar_);
  vertBar_ = horzBar_ = nullptr;
  const int w = Width(), h = Height();
  const TPoint extent = content_->ContentSize();
  viewport_->SetBounds(viewport_->Left(), viewport_->Top(), w - 4, h - 4);
  content_->SetBounds(0, 0, std::max(viewport_->Width(), extent.X), std::max(viewport_->Height(), extent.Y));

  bool horizontal = false;
  // Two passes are needed because the bars depend on each other. A vertical bar narrows the
  // viewport, which may then need a horizontal bar, and that in turn lowers the viewport, which
  // may then need a vertical bar. With a 196x196 viewport and 190x300 content, pass 1 adds the
  // vertical bar (width 186 < 190). The height then drops to 186, and pass 2 marks the horizontal
  // bar as needed.
  for (int pass = 1; pass <= 2; ++pass) {
    if (viewport_->Height() < extent.Y) {
      viewport_->SetWidth(w - 4 - barSize_);
      if (!vertBar_) {
        vertBar_ = &Add<TRgnScrollBar>(barSize_, viewport_->Height());
        vertBar_->SetVertical(true);
        vertBar_->OnChange = [this](TRgnObject*) {
          // The content moves up by the bar's position, rounded to whole pixels.
          content_->SetTop(-int(std::nearbyint(vertBar_->Position())));
          viewport_->Draw();
        };
      }
      // On the second pass the viewport may have lost height to the horizontal bar, so the bar
      // shrinks to match.
      if (pass == 2) vertBar_->SetHeight(viewport_->Height());
      vertBar_->SetTop(2);
      vertBar_->SetLeft(viewport_->Right());
      vertBar_->SetMax(content_->Height());
      vertBar_->SetPageSize(viewport_->Height());
      vertBar_->Draw();
    }
    if (viewport_->Width() >= extent.X) break;
    viewport_->SetHeight(h - 4 - barSize_);
    if (pass == 2) horizontal = true;
  }
  if (!horizontal) return;
  horzBar_ = &Add<TRgnScrollBar>(viewport_->Width(), barSize_);
  horzBar_->SetVertical(false);
  horzBar_->OnChange = [this](TRgnObject*) {
    content_->SetLeft(-int(std::nearbyint(horzBar_->Position())));
    viewport_->Draw();
  };
  horzBar_->SetPos(2, viewport_->Bottom() + 1);
  horzBar_->SetMax(content_->Width());
  horzBar_->SetPageSize(viewport_->Width());
  horzBar_->Draw();
}

void TRgnScrollBox::Draw() {
  if (!BeginDraw()) return;
  const int w = Width(), h = Height();
  {
    TCanvas g(*Buffer());
    g.FillRoundRect(0, 0, w - 1, h - 1, 5, 5, 1.6f, 0, color_);
  }
  DrawChildren();
}

bool TRgnScrollBox::DrawOverChildren(TBitmap& picture, const TRect& area) {
  // The inner outline goes over the content.
  TCanvas g(picture);
  g.SetClipRect(float(area.Left), float(area.Top), float(area.Width()), float(area.Height()));
  g.FillRoundRect(1, 1, Width() - 3, Height() - 3, 4, 4, 1.6f, BlendColors(color_, 0xFF000000, 50), 0);
  return true;
}

int TRgnScrollBox::ScrollTop() const { return vertBar_ ? int(std::nearbyint(vertBar_->Position())) : 0; }

void TRgnScrollBox::ScrollTo(int top) {
  if (!vertBar_) return;
  const double last = std::max(0.0, vertBar_->Max() - vertBar_->PageSize());
  const double next = std::clamp(double(top), 0.0, last);
  if (next != vertBar_->Position()) vertBar_->SetPosition(next);
}

void TRgnScrollBox::ScrollIntoView(int top, int bottom) {
  const int view = ScrollTop(), height = ViewHeight();
  // With view 0, height 100 and rows 150 .. 180, bottom 180 exceeds 100, so the view scrolls to
  // 80.
  if (top < view || bottom - top > height)
    ScrollTo(top);
  else if (bottom > view + height)
    ScrollTo(bottom - height);
}

bool TRgnScrollBox::MouseWheel(bool down, TShiftState shift) {
  // Shift picks the horizontal bar when there is one. The horizontal bar is also used when there
  // is no vertical bar.
  TRgnScrollBar* bar = ((shift & ssShift) && horzBar_) || !vertBar_ ? horzBar_ : vertBar_;
  if (!bar) return false;
  const double last = std::max(0.0, bar->Max() - bar->PageSize());
  const double next = std::clamp(bar->Position() + (down ? wheelStep_ : -wheelStep_), 0.0, last);
  if (next != bar->Position()) bar->SetPosition(next);
  return true;
}
