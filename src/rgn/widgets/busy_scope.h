// The one "please wait" of the program: a message shown at once, for the length of an operation
// that holds the event loop (loading a test, saving a result, reloading a list), and taken away
// when the scope ends, also by an exception. Either a small modal window centred on the screen,
// or a translucent cover over the part of a page being reloaded.
#pragma once

#include <memory>
#include <string>

class TRgnObject;
class TRgnScreen;

class TBusyScope {
 public:
  // A window of width x height with the text, centred on the screen; nothing without a screen
  // (a widget tested on its own). A modal one also shades the windows under it.
  TBusyScope(TRgnScreen* screen, const std::string& text, int width = 240, int height = 80, bool modal = false);
  // A cover over `area` (in its parent) with the text in a box in its middle.
  TBusyScope(TRgnObject& area, const std::string& text);
  ~TBusyScope();
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

  // Takes the message away before the end of the scope (e.g. before an error is shown).
  void Close();

 private:
  TRgnScreen* screen_ = nullptr;
  TRgnObject* shown_ = nullptr;
  bool cover_ = false;
  std::weak_ptr<void> life_;
};
