/*
 * Shows a centred information window when constructed and closes it from Close or the destructor,
 * whichever runs first. Window is nulled after the first close, so any later call does nothing.
 */
#include "screens/info_window.h"

#include "rgn/core/screen.h"
#include "rgn/core/window.h"

TInfoWindow::TInfoWindow(TRgnScreen& screen, int width, int height, const std::string& text, bool modal)
    : Screen(screen) {
  auto window = std::make_unique<TRgnInfoWnd>(width, height);
  window->SetPos((screen.Width() - width) / 2, (screen.Height() - height) / 2);
  if (modal) window->SetStyle(TRgnWindow::StyleModal);
  window->SetText(text);
  Window = window.get();
  // This weak token lets Close tell whether the widget still exists before Window is dereferenced.
  life_ = Window->Life();
  screen.AddWindow(std::move(window));
  screen.RefreshObject(Window);
}

TInfoWindow::~TInfoWindow() { Close(); }

void TInfoWindow::Close() {
  if (!Window || life_.expired()) return;
  // A window closed by someone else is no longer in the screen's list.
  if (Window->Parent() && Window->Parent()->IndexOf(Window) >= 0) {
    Window->Close();
    Screen.Update();
  }
  Window = nullptr;
}
