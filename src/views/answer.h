// TVeskAnswer: one answer of a test question on screen: a 22 x 22 check box and a text block
// with the answer's text and pictures. Its checked state is the student's (or the author's) mark.
// A left click on the text toggles it as a click on the box does, and like the box refuses when
// the box is read-only (a click on a picture goes to OnPictureClick when set); while the box has the focus a ring goes round the whole answer.
#pragma once

#include <functional>

#include "rgn/core/container.h"
#include "rgn/core/text_block.h"
#include "rgn/widgets/check_box.h"

class TVeskAnswer : public TRgnContainer {
 public:
  static constexpr TArgb kFocusRingColor = 0xD0FF8000;
  // Check box at left 0, centred vertically; text block at left 32, full height, font size 12.
  TVeskAnswer(int width, int height);

  TRgnCheckBox* CheckBox = nullptr;
  TRgnTextBlock* TextBlock = nullptr;
  int Id = 0;              // tq_answers.id of a loaded answer; 0 for an imported one
  TNotifyEvent OnChange;   // every change of the checked state, with the answer as sender
  // A left click on a picture of the text, with the picture (set by the test).
  std::function<void(const TBitmap& picture)> OnPictureClick;

  bool Checked() const { return CheckBox->Checked(); }
  // Sets the check box's state (which fires OnChange once), then repaints the answer.
  void SetChecked(bool value);

  // Re-centres the check box and the text block (8 pixels right of the box) vertically.
  void Resize() override;

  // The ring round the answer follows the box's focus: moving the focus draws the answer again.
  bool ShowsFocusWithin() const override { return true; }

 protected:
  bool DrawOverChildren(TBitmap& picture, const TRect& area) override;  // the focus ring

 private:
  void Layout();
};

