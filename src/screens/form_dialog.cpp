/*
 * Lays out a dialog's rows from top to bottom and binds its OK to a check that runs before a
 * write. Each Add call places its widget at the running top_ and then moves top_ below it, so rows
 * appear in the order of the calls. Input rows leave kProblemRoom pixels under them for the
 * problem line that TFieldErrors creates there. OnAccept returns the save's result only when the
 * check found nothing.
 */
#include "screens/form_dialog.h"

#include "rgn/core/edit.h"
#include "rgn/core/label.h"
#include "rgn/widgets/combo_box.h"

namespace {
constexpr int kLeft = 8, kFontSize = 11, kRowHeight = 24, kProblemRoom = 16;
}  // namespace

void AcceptWhenChecked(TVeskWindow& window, TFormCheck check, TFormSave save) {
  // The errors object is shared so that the lambda, which std::function may copy, keeps one set of
  // problem lines for the dialog's whole life. The && skips save whenever Show reports problems.
  window.OnAccept = [errors = std::make_shared<TFieldErrors>(*window.Body), check = std::move(check),
                     save = std::move(save)](TRgnObject*) { return errors->Show(check()) && save(); };
}

TRgnLabel& TFormRows::AddText(const std::string& text, int gap) {
  auto label = std::make_unique<TRgnLabel>(window_.Body->Width() - 18, kRowHeight);
  label->SetPos(kLeft, top_);
  label->SetFontSize(kFontSize);
  label->SetText(text);
  TRgnLabel& added = *label;
  window_.Body->AddObject(std::move(label));
  top_ = added.Bottom() + gap;
  return added;
}

int TFormRows::InputLeft(const std::string& caption) {
  if (caption.empty()) return kLeft;
  auto label = std::make_unique<TRgnLabel>(captionWidth_, kRowHeight);
  label->SetPos(kLeft, top_);
  label->SetFontSize(kFontSize);
  label->SetText(caption);
  // Read before ownership passes to the body. The input then starts 2 pixels right of the
  // caption's right edge.
  const int right = label->Right();
  window_.Body->AddObject(std::move(label));
  return right + 2;
}

TRgnComboBox& TFormRows::AddCombo(const std::string& name, const std::string& caption, int width, int listWidth) {
  auto combo = std::make_unique<TRgnComboBox>(width, kRowHeight);
  combo->Name = name;
  combo->SetPos(InputLeft(caption), top_);
  combo->SetFontSize(kFontSize);
  combo->SetListWidth(listWidth);
  TRgnComboBox& added = *combo;
  window_.Body->AddObject(std::move(combo));
  top_ = added.Bottom() + kProblemRoom;
  return added;
}

TRgnEdit& TFormRows::AddEdit(const std::string& name, const std::string& caption, int width) {
  const int left = InputLeft(caption);
  // A width of 0 or less fills to 10 pixels short of the body's right edge, measured from the
  // input's own left, so a captioned edit comes out narrower than an uncaptioned one.
  auto edit = std::make_unique<TRgnEdit>(width > 0 ? width : window_.Body->Width() - 10 - left, kRowHeight);
  edit->Name = name;
  edit->SetPos(left, top_);
  edit->SetFontSize(kFontSize);
  TRgnEdit& added = *edit;
  window_.Body->AddObject(std::move(edit));
  top_ = added.Bottom() + kProblemRoom;
  return added;
}
