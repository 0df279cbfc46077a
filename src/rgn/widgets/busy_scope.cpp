/*
 * Shows a wait message for the length of a scope and removes it in Close, which the destructor
 * also calls. The first constructor adds a small info window centred on the screen, in modal style
 * if asked. The second adds a translucent info window in the parent of a given object, at that
 * object's place and size. Both keep the shown object's Life() token, so Close does nothing to an
 * object freed elsewhere, and both refresh at once because the operation holds the event loop.
 */
#include "rgn/widgets/busy_scope.h"

#include "rgn/core/container.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"

TBusyScope::TBusyScope(TRgnScreen* screen, const std::string& text, int width, int height, bool modal)
    : screen_(screen) {
  if (!screen_) return;
  auto window = std::make_unique<TRgnInfoWnd>(width, height, 8, 8);
  if (modal) window->SetStyle(TRgnWindow::StyleModal);
  window->SetText(text);
  shown_ = window.get();
  // Taken while `window` still owns the object, because ownership passes to the screen on the next
  // line.
  life_ = shown_->Life();
  screen_->AddWindowCentred(std::move(window));
  // The operation holds the event loop: the message must be on the screen before it starts.
  screen_->RefreshObject(shown_);
}

TBusyScope::TBusyScope(TRgnObject& area, const std::string& text) : screen_(area.OwnerScreen()), cover_(true) {
  TRgnContainer* page = area.ParentObject() ? area.ParentObject()->AsContainer() : nullptr;
  if (!page) return;
  auto& cover = page->Add<TRgnInfoWnd>(area.Width(), area.Height());
  cover.SetPos(area.Left(), area.Top());
  cover.SetColor(0x80FFFFFF);
  TRgnLabel& label = *cover.TextLabel();
  // The label is a 240 x 60 box centred in the cover. For a 400 x 300 area it lands at (80, 120).
  label.SetBounds((cover.Width() - 240) / 2, (cover.Height() - 60) / 2, 240, 60);
  label.SetColor(0xB0E0E0E0);
  label.SetBorderColor(0xB0404040);
  cover.SetText(text);
  shown_ = &cover;
  life_ = cover.Life();
  if (screen_) screen_->RefreshObject(shown_);
}

TBusyScope::~TBusyScope() { Close(); }

void TBusyScope::Close() {
  TRgnObject* shown = shown_;
  // Cleared first, so a Close called before the destructor makes the destructor's call do nothing.
  shown_ = nullptr;
  if (!shown || life_.expired()) return;
  if (cover_) {
    if (TRgnObject* parent = shown->ParentObject()) parent->AsContainer()->RemoveAndFree(shown);
  } else if (shown->Parent() && shown->Parent()->IndexOf(shown) >= 0) {
    // A window closed by someone else is no longer in the screen's list.
    static_cast<TRgnWindow*>(shown)->Close();
  }
  // The window's own Close redraws nothing, so the screen is updated here.
  if (screen_) screen_->Update();
}
