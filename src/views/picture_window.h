// TVeskPictureWnd: a picture of a question or an answer enlarged in a modal window of its own,
// closed by Escape, Enter or a click anywhere on it (its close button too).
#pragma once

#include "rgn/core/image.h"
#include "rgn/core/window.h"

class TRgnScreen;

// The size a picture of width x height is shown at within room x room pixels: its own size
// doubled, or shrunk to fit the room when that is smaller (never more than twice its size).
TPoint EnlargedPictureSize(int width, int height, TPoint room);

class TVeskPictureWnd : public TRgnWindow {
 public:
  // The window around the picture at its enlarged size for a screen of screenW x screenH.
  TVeskPictureWnd(const TBitmap& picture, int screenW, int screenH);
  TRgnImage* Image = nullptr;  // named "picture"

  void KeyPreview(char& ch) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  TVeskPictureWnd(const TBitmap& picture, TPoint shown);
};

// Opens the window centred on the screen, on top.
void ShowPictureWindow(TRgnScreen& screen, const TBitmap& picture);
