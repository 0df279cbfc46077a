// The scroll box: viewport, content panel and the bars that appear when the content outgrows
// the viewport. The vertical bar touches the viewport's right edge; the horizontal bar stands
// one pixel below the viewport's bottom edge.
#include "rgn/widgets/scroll_box.h"

#include <algorithm>
#include <cmath>

TRgnScrollBox::TRgnScrollBox(int width, int height) : TRgnContainer(width, height) {
  color_ = 0xFFE0E0E0;
  Viewport = &Add<TRgnPanel>(width - 4, height - 4);
  Viewport->SetPos(2, 2);
  Viewport->SetColor(0);
  Content = &Viewport->Add<TRgnPanel>(Viewport->Width(), Viewport->Height());
  Content->SetColor(0);
  // The content has no look of its own and may be far taller than the view: the viewport copies
  // the scrolled objects in sight straight, and no picture as large as the content is kept.
  Content->SetDrawsIntoParent(true);
}

TPoint TRgnScrollBox::ContentSize() const { return Content ? Content->ContentSize() : TPoint{}; }

int TRgnScrollBox::AddObject(std::unique_ptr<TRgnObject> obj) {
  if (!Content || !obj) return -1;
  const TPoint before = Content->ContentSize();
  const int index = Content->AddChild(std::move(obj));
  if (index < 0) return -1;
  if (Content->ContentSize() != before) UpdateScrollBars();
  Content->Draw();
  return index;
}

void TRgnScrollBox::UpdateScrollBars() {
  if (!Viewport || !Content) return;
  if (VertBar) DeleteChild(VertBar);
  if (HorzBar) DeleteChild(HorzBar);
  VertBar = HorzBar = nullptr;
  const int w = Width(), h = Height();
  const TPoint extent = Content->ContentSize();
  Viewport->SetBounds(Viewport->Left(), Viewport->Top(), w - 4, h - 4);
  Content->SetBounds(0, 0, std::max(Viewport->Width(), extent.X), std::max(Viewport->Height(), extent.Y));

  bool horizontal = false;
  for (int pass = 1; pass <= 2; ++pass) {
    if (Viewport->Height() < extent.Y) {
      Viewport->SetWidth(w - 4 - BarSize);
      if (!VertBar) {
        VertBar = &Add<TRgnScrollBar>(BarSize, Viewport->Height());
        VertBar->SetVertical(true);
        VertBar->OnChange = [this](TRgnObject*) {
          Content->SetTop(-int(std::nearbyint(VertBar->Position)));
          Viewport->Draw();
        };
      }
      if (pass == 2) VertBar->SetHeight(Viewport->Height());
      VertBar->SetTop(2);
      VertBar->SetLeft(Viewport->Right());
      VertBar->SetMax(Content->Height());
      VertBar->SetPageSize(Viewport->Height());
      VertBar->Draw();
    }
    if (Viewport->Width() >= extent.X) break;
    Viewport->SetHeight(h - 4 - BarSize);
    if (pass == 2) horizontal = true;
  }
  if (!horizontal) return;
  HorzBar = &Add<TRgnScrollBar>(Viewport->Width(), BarSize);
  HorzBar->SetVertical(false);
  HorzBar->OnChange = [this](TRgnObject*) {
    Content->SetLeft(-int(std::nearbyint(HorzBar->Position)));
    Viewport->Draw();
  };
  HorzBar->SetPos(2, Viewport->Bottom() + 1);
  HorzBar->SetMax(Content->Width());
  HorzBar->SetPageSize(Viewport->Width());
  HorzBar->Draw();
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

int TRgnScrollBox::ScrollTop() const { return VertBar ? int(std::nearbyint(VertBar->Position)) : 0; }

void TRgnScrollBox::ScrollTo(int top) {
  if (!VertBar) return;
  const double last = std::max(0.0, VertBar->Max - VertBar->PageSize);
  const double next = std::clamp(double(top), 0.0, last);
  if (next != VertBar->Position) VertBar->SetPosition(next);
}

void TRgnScrollBox::ScrollIntoView(int top, int bottom) {
  const int view = ScrollTop(), height = ViewHeight();
  if (top < view || bottom - top > height)
    ScrollTo(top);
  else if (bottom > view + height)
    ScrollTo(bottom - height);
}

bool TRgnScrollBox::MouseWheel(bool down, TShiftState shift) {
  TRgnScrollBar* bar = ((shift & ssShift) && HorzBar) || !VertBar ? HorzBar : VertBar;
  if (!bar) return false;
  const double last = std::max(0.0, bar->Max - bar->PageSize);
  const double next = std::clamp(bar->Position + (down ? WheelStep : -WheelStep), 0.0, last);
  if (next != bar->Position) bar->SetPosition(next);
  return true;
}
