// TRgnCheckBox: a focusable rounded box with a drawn check mark and a caption to its right.
// A left click, Enter or space toggles it; every toggle fires OnChange. A read-only box takes the
// focus and hover but refuses the user's toggles.
#pragma once

#include <memory>
#include <string>

#include "rgn/core/input_object.h"
#include "rgn/core/object.h"

class TRgnCheckBox : public TRgnInputObject {
 public:
  TRgnCheckBox(int width, int height);
  ~TRgnCheckBox() override;

  TNotifyEvent OnChange; // fired by every toggle (mouse, keys) and by SetChecked when it changes the state
  // The user's clicks and keys leave the state as it is (a finished test's answers); SetChecked
  // from code still sets it.
  bool ReadOnly = false;

  const std::string& Caption() const { return caption_; }
  std::string ShownText() const override { return caption_; }
  void SetCaption(const std::string& s);  // if different: store, Draw
  bool Checked() const { return checked_; }
  void SetChecked(bool b);                // if different: store, Draw, then OnChange
  int BoxSize() const { return boxSize_; }
  void SetBoxSize(int n);                 // if different: store; the height grows to n when smaller; Draw
  // Pixels: the left margin of the box and the gap between box and text.
  int Margin() const { return margin_; }
  void SetMargin(int n);                  // if different: store, Draw
  // The check mark, 48 x 48, drawn once; scaled into the box when checked.
  const TBitmap& CheckImage() const { return *checkImage_; }

  void Draw() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void KeyPress(char& ch) override;

 private:
  bool Toggle();
  void Refresh();

  std::string caption_;
  int margin_ = 4;
  bool checked_ = false;
  int boxSize_ = 16;
  std::shared_ptr<const TBitmap> checkImage_;
};
