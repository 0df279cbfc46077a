// TVeskTestConfigPanel: the header of a test outside testing mode: four captioned edits for the
// test's name, description, questions per set and time limit. Filled when a test is loaded or
// imported, read when an imported test is saved.
#pragma once

#include <optional>
#include <string>

#include "rgn/core/container.h"
#include "rgn/core/edit.h"
#include "rgn/core/label.h"

class TVeskTestConfigPanel : public TRgnContainer {
 public:
  // The height given is replaced by the laid-out height (122).
  TVeskTestConfigPanel(int width, int height);

  std::string GetName() const { return NameEdit->Text(); }
  std::string GetNote() const { return NoteEdit->Text(); }
  // The edit's text as a decimal number (blanks before it allowed); no value when it is not one.
  std::optional<int> GetQCount() const;
  std::optional<int> GetTime() const;
  void SetName(const std::string& text);
  void SetNote(const std::string& text);
  void SetQCount(int n);
  void SetTime(int n);

  TRgnEdit* NameEdit = nullptr;
  TRgnEdit* NoteEdit = nullptr;
  TRgnEdit* CountEdit = nullptr;
  TRgnEdit* TimeEdit = nullptr;

 private:
  void SetEditText(TRgnEdit& edit, const std::string& text);
};
