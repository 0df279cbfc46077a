// The size of the desktop the program's window opens on.
#pragma once

// Width and height of the primary display's desktop in pixels; false (and 0 x 0) when no
// display can be reached. SDL's screenless drivers (offscreen, dummy), which SDL falls back to
// without a display, count only when SDL_VIDEODRIVER names them.
bool DesktopSize(int& width, int& height);

// Width and height of the primary display's work area (the desktop less the panels a window
// manager keeps); the whole desktop where the platform tells none. False as DesktopSize.
bool DesktopWorkArea(int& width, int& height);
