/*
 * Keeps the main SDL window's id and show-again callback, which the host sets, and hands the
 * keyboard back after dialogs. TKeyboardReturn records the focused window when made and gives it
 * the keyboard when destroyed.
 */
#include "platform/host/sdl_focus.h"

#include <utility>
#include <vector>

#include "platform/host/leak_check_pause.h"

namespace {
// The host's window: one per program, named by the host while it lives (GUI thread only).
Uint32 gMainWindowId = 0;
std::function<void()> gShowMainWindowAgain;
}  // namespace

Uint32 MainSdlWindowId() { return gMainWindowId; }

void SetMainSdlWindowId(Uint32 id) { gMainWindowId = id; }

void SetMainSdlWindowShowAgain(std::function<void()> show) { gShowMainWindowAgain = std::move(show); }

void ShowSdlWindowAgain(Uint32 windowId) {
  if (windowId != 0 && windowId == gMainWindowId && gShowMainWindowAgain) gShowMainWindowAgain();
}

void GiveKeyboardTo(Uint32 windowId) {
  if (windowId == 0 || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (!window) return;
  const Uint32 flags = SDL_GetWindowFlags(window);
  // Hidden or minimised windows are left as they are.
  if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_MINIMIZED)) return;
  TLeakCheckPause pause;
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);
}

void DiscardInputWhileAway() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  TLeakCheckPause pause;
  SDL_PumpEvents();
  // This range runs in SDL's event order from key down to mouse press, so key releases, text input
  // and mouse motion go too.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN);
  SDL_FlushEvent(SDL_MOUSEWHEEL);
  std::vector<SDL_Event> releases;
  SDL_Event e;
  // Each release is taken out, given a click count of 0 and re-queued at the end, so the host's
  // Run treats it as held back.
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_MOUSEBUTTONUP, SDL_MOUSEBUTTONUP) == 1) {
    e.button.clicks = 0;
    releases.push_back(e);
  }
  if (!releases.empty()) SDL_PeepEvents(releases.data(), int(releases.size()), SDL_ADDEVENT, 0, 0);
}

TKeyboardReturn::TKeyboardReturn() {
  SDL_Window* focused = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardFocus() : nullptr;
  // Falls back to the main window when no window has the keyboard or video is not initialised.
  windowId_ = focused ? SDL_GetWindowID(focused) : MainSdlWindowId();
}
