#include "platform/host/desktop.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

// SDL falls back to a driver without a screen (offscreen, dummy) when no display can be
// opened; such a driver counts only when SDL_VIDEODRIVER asks for it (tests and screenshots).
bool OnARealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked && std::strstr(asked, driver) != nullptr;
}

}  // namespace

bool DesktopSize(int& width, int& height) {
  width = height = 0;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_DisplayMode mode;
  const bool known = OnARealDisplay() && SDL_GetDesktopDisplayMode(0, &mode) == 0;
  if (known) {
    width = mode.w;
    height = mode.h;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return known;
}

bool DesktopWorkArea(int& width, int& height) {
  width = height = 0;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_Rect area;
  const bool known = OnARealDisplay() && SDL_GetDisplayUsableBounds(0, &area) == 0;
  if (known) {
    width = area.w;
    height = area.h;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return known;
}
