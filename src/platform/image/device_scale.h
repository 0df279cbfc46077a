// The scale the program draws at: how many device pixels of the display one logical unit of the
// layout covers (1 = the layout's own pixels; 1.5 puts the 1024 x 720 layout on 1536 x 1080).
// Every screen is laid out, hit-tested and measured in logical units; only pictures that an
// object draws and the frame the host shows are in device pixels.
//
// One rounding rule maps the layout onto devices pixels: the logical coordinate X (counted from
// the screen's origin) starts at device pixel round(X * scale), halves to even. A rectangle
// [L, R) covers [round(L * s), round(R * s)), so neighbours tile without gaps or overlaps at any
// scale, and an object's picture is exactly the device pixels its place on the screen covers.
#pragma once

#include "platform/image/geometry.h"

// The scale of the pictures drawn from now on; 1 until set. Changing it does not redraw
// anything: the screen does that (TRgnScreen::ScaleChanged).
double DrawScale();
void SetDrawScale(double scale);

// The device pixel that logical coordinate x (screen-based) starts at.
int DeviceCoord(int x, double scale);

// The device pixels of `own` (logical, relative to an origin at `originX`, `originY` on the
// screen) inside a picture whose first pixel is the origin's device pixel.
TRect DeviceRect(const TRect& own, int originX, int originY, double scale);

// Where drawing in logical units starts inside such a picture: the origin's exact device place
// less the pixel it was rounded to (between -0.5 and 0.5).
double DeviceShift(int origin, double scale);
