// A wait message for the length of one operation: a small information window centred on the
// screen, shown at once (the operation holds the event loop), closed when the scope ends, also
// by an exception.
#pragma once

#include <memory>
#include <string>

class TRgnScreen;
class TRgnInfoWnd;

class TInfoWindow {
 public:
  TInfoWindow(TRgnScreen& screen, int width, int height, const std::string& text, bool modal = false);
  ~TInfoWindow();
  TInfoWindow(const TInfoWindow&) = delete;
  TInfoWindow& operator=(const TInfoWindow&) = delete;

  void Close();  // earlier than the end of the scope

 private:
  TRgnScreen& Screen;
  TRgnInfoWnd* Window = nullptr;
  std::weak_ptr<void> life_;
};
