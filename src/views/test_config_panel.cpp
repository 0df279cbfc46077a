/*
 * Builds a column of four rows, each a caption label with an edit to its right. A table ties each
 * row to the member pointer it fills, so the edits are reachable once the constructor returns. The
 * setters write plain or numeric text; the number getters parse it back and give no value when
 * parsing fails.
 */
#include "views/test_config_panel.h"

#include "platform/text/functions.h"

TVeskTestConfigPanel::TVeskTestConfigPanel(int width, int height) : TRgnContainer(width, height) {
  struct TRow {
    const char* caption;
    int editWidth;
    // The member that receives the edit created for this row.
    TRgnEdit** edit;
  } rows[] = {
      {"Название теста:", 300, &NameEdit},
      {"Описание:", 300, &NoteEdit},
      {"Кол-во вопросов на вариант:", 60, &CountEdit},
      {"Время тестирования (в минутах):", 60, &TimeEdit},
  };
  int top = 0;
  for (const TRow& row : rows) {
    auto& label = Add<TRgnLabel>(220, 24);
    label.SetTop(top);
    label.SetLineAlignment(saCenter);
    label.SetText(row.caption);
    auto& edit = Add<TRgnEdit>(row.editWidth, 24);
    // The edit sits 8 to the right of its 220-wide label.
    edit.SetPos(label.Right() + 8, top);
    *row.edit = &edit;
    // Rows fall at tops 0, 32, 64 and 96.
    top = label.Bottom() + 8;
  }
  // The last edit's bottom is 120, so the panel is 122 high whatever height was passed in.
  SetHeight(TimeEdit->Bottom() + 2);
}

void TVeskTestConfigPanel::SetEditText(TRgnEdit& edit, const std::string& text) {
  edit.SetText(text);
}

void TVeskTestConfigPanel::SetName(const std::string& text) { SetEditText(*NameEdit, text); }
void TVeskTestConfigPanel::SetNote(const std::string& text) { SetEditText(*NoteEdit, text); }
void TVeskTestConfigPanel::SetQCount(int n) { SetEditText(*CountEdit, std::to_string(n)); }
void TVeskTestConfigPanel::SetTime(int n) { SetEditText(*TimeEdit, std::to_string(n)); }

namespace {

std::optional<int> NumberOf(const TRgnEdit& edit) {
  int value = 0;
  // An empty or non-numeric text gives nullopt instead of 0.
  if (TryStrToInt(edit.Text(), value)) return value;
  return std::nullopt;
}

}  // namespace

std::optional<int> TVeskTestConfigPanel::GetQCount() const { return NumberOf(*CountEdit); }
std::optional<int> TVeskTestConfigPanel::GetTime() const { return NumberOf(*TimeEdit); }
