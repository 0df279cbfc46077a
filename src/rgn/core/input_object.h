// TRgnInputObject: the base of the objects that take the keyboard. Focus belongs to the owning
// window (TRgnWindow::Focused). Tab moves it through the window: every visible tab stop, depth
// first in each container's TabOrder; the rows of a list count as one stop (TabGroup). The
// Focus* methods below move it among the focusable siblings only (a list's arrow keys).
#pragma once

#include <string_view>
#include <vector>

#include "rgn/core/object.h"

class TRgnInputObject : public TRgnAutoHeightObject {
 public:
  TRgnInputObject(const TRegion& region);
  TRgnInputObject(int width, int height);
  ~TRgnInputObject() override;

  TNotifyEvent OnExit, OnEnter, OnDownKey, OnUpKey;

  TTextHint TextHint() const { return textHint_; }  // how its own text is drawn
  void SetTextHint(TTextHint hint);                  // if different: store, FontChanged, Draw
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool b) { tabStop_ = b; }  // Tab's next stop; nothing shown changes

  virtual void DoEnter();
  virtual void DoExit();
  virtual void ArrowKeyDown(TKeyMsg& msg);  // pre-translation key-down of 37..40
  virtual void PreKeyUp(TKeyMsg& msg);      // pre-translation key-up
  virtual void KeyDown(int& key, TShiftState shift);
  virtual void KeyUp(int& key, TShiftState shift);
  virtual void KeyPress(char& ch);
  // A typed character beyond ASCII (UTF-8, one character); ASCII comes through KeyPress.
  // The base takes none.
  virtual void CharInput(std::string_view character);
  // The wheel while focused: true when taken. The base does nothing and takes nothing, so the
  // wheel goes on to what lies under the pointer (a scroll box).
  virtual bool MouseWheelDown(TShiftState shift, TPoint pos);
  virtual bool MouseWheelUp(TShiftState shift, TPoint pos);

  TRgnInputObject* AsInput() override { return this; }

  // Siblings that Tab takes as one stop (the rows of a list): Tab enters the run of them at the
  // focused one, else at the first that says TabEntry, else at the first, and leaves it for the
  // stop after the run.
  virtual bool TabGroup() const { return false; }
  virtual bool TabEntry() const { return false; }

  // Focus within the owning window; Tab order is the order of the siblings. Moving the focus
  // fires OnEnter and OnExit and draws both objects (and ancestors that show it, ShowsFocusWithin).
  void SetFocus();
  bool IsFocused() const;
  void FocusFirst();
  void FocusLast();
  void FocusNext();
  void FocusPrev();
  // Tab (forward) or Shift+Tab (back) from this object through its window's stops.
  void TabToNext(bool back);

 protected:
  bool tabStop_ = false;

 private:
  TTextHint textHint_ = TTextHint::AntiAlias;
  bool shiftDown_ = false;  // Shift was down at the last key-down
  void FocusOnPress() override;
  std::vector<TRgnInputObject*> FocusCandidates() const;
  void MoveFocusTo(TRgnInputObject* target);
};

// The stops Tab visits in `window` (see the top of this file), `focused` standing for its group.
std::vector<TRgnInputObject*> TabRing(const TRgnWindow& window, const TRgnInputObject* focused);
