// The tree of named widgets as text, for the end-to-end tests: they find what they click by name
// instead of by pixel coordinates that a screen would have to print.
//
// One line per visible object with a Name and some part of it in sight (inside every ancestor):
//   <path> <left> <top> <width> <height> <whole|part> <text>
// `path` is the names of its named ancestors and its own joined with "/" (unnamed levels are
// left out); the rectangle is the part in sight, in screen coordinates; "whole" when that is
// all of the object; `text` is what the object shows (ShownText, may be empty or hold spaces).
// Objects are listed in tree order, bottom window first.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TRgnScreen;

std::vector<std::string> NamedWidgetLines(const TRgnScreen& screen);

// With VESK_DEBUG=1, the program writes the tree to the debug log each time it gets SIGUSR1:
// "tree: begin <n>", a "tree: <line>" per named widget, "tree: end <n>" (n counts the dumps
// from 1). A 100 ms timer looks for the signal, so the dump shows the screen as it is between
// two batches of events. Without VESK_DEBUG nothing is installed.
class TWidgetDumpTrigger {
 public:
  explicit TWidgetDumpTrigger(const TRgnScreen& screen);
  ~TWidgetDumpTrigger();
  TWidgetDumpTrigger(const TWidgetDumpTrigger&) = delete;
  TWidgetDumpTrigger& operator=(const TWidgetDumpTrigger&) = delete;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};
