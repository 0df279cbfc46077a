/*
 * Builds the fixed layouts of the five dialog windows and handles the test view's keys. Each
 * constructor creates its widgets with Placed or LabelAt, puts each one into the body with
 * AddToBody and keeps the returned pointer, positioning later widgets from the edges of earlier
 * ones. The test view's KeyDownPreview swallows Enter while a test is taken and makes Tab cycle
 * through every answer and then OK.
 */
#include "screens/test_windows.h"

#include <algorithm>

#include "platform/host/host.h"

namespace {

// Constructs a T from the remaining arguments and moves it to (left, top) before it is added
// anywhere.
template <class T, class... Args>
std::unique_ptr<T> Placed(int left, int top, Args&&... args) {
  auto object = std::make_unique<T>(std::forward<Args>(args)...);
  object->SetPos(left, top);
  return object;
}

// A one-line label 24 high, its text vertically centred and aligned to the near side; a fontSize
// of 0 keeps the default font size.
std::unique_ptr<TRgnLabel> LabelAt(int left, int top, int width, const char* text,
                                   int fontSize = 0) {
  auto label = Placed<TRgnLabel>(left, top, width, 24);
  if (fontSize > 0) label->SetFontSize(fontSize);
  label->SetLineAlignment(saCenter);
  label->SetAlignment(saNear);
  label->SetText(text);
  return label;
}

}  // namespace

TVeskTestLoaderWnd::TVeskTestLoaderWnd(int width, int height, int cornerW, int cornerH)
    : TVeskWindow(width, height, cornerW, cornerH) {
  SetCaption("Загрузка теста из файла");
  auto load = Placed<TRgnButton>(8, 8, 120, 32, 4, 4);
  load->Tag = 1;
  load->SetCaption("Загрузить...");
  LoadButton = &AddToBody(std::move(load));
  // The label sits 8 below the load button. In an 800 x 600 window the body is 792 x 504, the
  // button ends at 40, and the label runs from 48 to 72.
  DisciplineLabel = &AddToBody(LabelAt(4, LoadButton->Bottom() + 8, 220, "Дисциплина:"));
  DisciplineCombo =
      &AddToBody(Placed<TRgnComboBox>(DisciplineLabel->Right(), DisciplineLabel->Top(), 400, 24));
  const int labelBottom = DisciplineLabel->Bottom();
  // The test fills the rest of the body. With the numbers above it starts at 80 and is 780 wide
  // and 504 - 72 - 16 = 416 high.
  Test = &AddToBody(Placed<TVeskTest>(4, labelBottom + 8, Body->Width() - 12,
                                      Body->Height() - labelBottom - 16));
  auto reportButton = Placed<TRgnButton>(LoadButton->Right() + 8, 8, 120, 32, 4, 4);
  reportButton->SetCaption("Замечания...");
  // Starts hidden, so it does not show before a document has given remarks.
  reportButton->SetVisible(false);
  ReportButton = &AddToBody(std::move(reportButton));
  const int reportLeft = ReportButton->Right() + 8;
  // Spans from just right of the report button to 16 short of the body's right edge, at the
  // buttons' height of 32.
  ReportLabel = &AddToBody(LabelAt(reportLeft, 8, Body->Width() - reportLeft - 16, "", 10));
  ReportLabel->SetHeight(32);
}

TVeskTestViewWnd::TVeskTestViewWnd(int width, int height, int cornerW, int cornerH)
    : TVeskWindow(width, height, cornerW, cornerH) {
  SetCaption("Просмотр теста");
  SetFontSize(14);
  Test = &AddToBody(Placed<TVeskTest>(4, 8, Body->Width() - 12, Body->Height() - 16));
}

void TVeskTestViewWnd::KeyDownPreview(int& key, TShiftState shift) {
  // In testing mode, before the test is finished, Enter is eaten, so it can neither press OK nor
  // reach the view.
  if (key == vk::Return && Test->TestingMode && !Test->Finished()) {
    key = 0;
    return;
  }
  if (key != vk::Tab) {
    // Any key other than Tab is offered to the test's navigation and is consumed only if that
    // handled it.
    if (Test->NavigationKey(key)) key = 0;
    return;
  }
  key = 0;
  std::vector<TRgnInputObject*> ring;
  // The ring is every answer's check box in test order, followed by OK while OK is shown.
  for (TVeskAnswer* answer : Test->AllAnswers()) ring.push_back(answer->CheckBox);
  if (OKButton->Visible()) ring.push_back(OKButton);
  if (ring.empty()) return;
  const int count = int(ring.size());
  const auto at = std::find(ring.begin(), ring.end(), Focused());
  const bool back = shift & ssShift;
  int next = back ? count - 1 : 0;  // from outside the ring: its first or last place
  // Steps through the ring with wrap-around: with 5 places, forward from index 4 gives (4 + 1) % 5
  // = 0, and back from 0 gives (0 + 4) % 5 = 4.
  if (at != ring.end()) next = (int(at - ring.begin()) + (back ? count - 1 : 1)) % count;
  if (ring[std::size_t(next)] == OKButton) {
    OKButton->SetFocus();
  } else {
    // A check box place is focused through the answer that owns it (its parent object), which is
    // handed to FocusAnswer.
    Test->FocusAnswer(*static_cast<TVeskAnswer*>(ring[std::size_t(next)]->ParentObject()));
  }
}

TVeskPlanRowWnd::TVeskPlanRowWnd(int width, int height, int cornerW, int cornerH)
    : TVeskWindow(width, height, cornerW, cornerH) {
  SetCaption("Дисциплины по сессиям");
  SpecialityLabel = &AddToBody(LabelAt(8, 8, 120, "Специальность:", 10));
  DisciplineLabel = &AddToBody(LabelAt(8, SpecialityLabel->Bottom() + 8, 120, "Дисциплина:", 10));
  SessionLabel = &AddToBody(LabelAt(8, DisciplineLabel->Bottom() + 8, 120, "Номер сессии:", 10));
  // All three labels start at 8 and are 120 wide, so one width measured from the speciality label
  // fits each combo box.
  const int comboWidth = Body->Width() - SpecialityLabel->Right() - 24;
  auto combo = [&](const TRgnLabel& label) {
    auto box = Placed<TRgnComboBox>(label.Right() + 8, label.Top(), comboWidth, 24);
    // The combo boxes take their label's font, so each row reads in one size.
    box->SetFont(label.Font());
    return box;
  };
  SpecialityCombo = &AddToBody(combo(*SpecialityLabel));
  DisciplineCombo = &AddToBody(combo(*DisciplineLabel));
  SessionEdit = &AddToBody(Placed<TRgnEdit>(SessionLabel->Right() + 8, SessionLabel->Top(), 60, 26));
}

TVeskAddTestWnd::TVeskAddTestWnd(int width, int height, int cornerW, int cornerH)
    : TVeskWindow(width, height, cornerW, cornerH) {
  SetCaption("Выбор теста");
  TestLabel = &AddToBody(LabelAt(8, 8, 60, "Тест:", 10));
  TestCombo = &AddToBody(Placed<TRgnComboBox>(TestLabel->Right() + 8, TestLabel->Top(),
                                              Body->Width() - TestLabel->Right() - 24, 24));
}

TVeskAddGroupWnd::TVeskAddGroupWnd(int width, int height, int cornerW, int cornerH)
    : TVeskWindow(width, height, cornerW, cornerH) {
  SetCaption("Новая группа");
  SetStyle(StyleModal);
  SpecialityLabel = &AddToBody(LabelAt(16, 16, 160, "Специальность (РУП):", 10));
  auto speciality = Placed<TRgnComboBox>(SpecialityLabel->Right() + 8, SpecialityLabel->Top(),
                                         Body->Width() - SpecialityLabel->Right() - 24, 24);
  // The screens read this value back by this name.
  speciality->Name = "ID_Faculty";
  speciality->SetFont(SpecialityLabel->Font());
  SpecialityCombo = &AddToBody(std::move(speciality));
  // The two edits line up with the combo box's left edge.
  const int inputLeft = SpecialityCombo->Left();
  // Rows 40 apart: under each input a line stays free for what is wrong with it.
  NameLabel = &AddToBody(LabelAt(16, SpecialityLabel->Bottom() + 16, 160, "Номер группы:"));
  auto name = Placed<TRgnEdit>(inputLeft, NameLabel->Top(), 120, 24);
  name->Name = "GName";
  NameEdit = &AddToBody(std::move(name));
  DateLabel = &AddToBody(LabelAt(16, NameLabel->Bottom() + 16, 160, "Дата начала обучения:"));
  auto date = Placed<TRgnEdit>(inputLeft, DateLabel->Top(), 120, 24);
  date->Name = "CDate";
  DateEdit = &AddToBody(std::move(date));
}
