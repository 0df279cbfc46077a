// The size of the desktop the program's window opens on.
#pragma once

// Width and height of the primary display's desktop in pixels; false (and 0 x 0) when no
// display can be reached.
bool DesktopSize(int& width, int& height);
