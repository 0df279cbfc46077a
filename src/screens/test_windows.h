// Five dialog windows of the screens, each a TVeskWindow whose body holds a fixed
// set of widgets: the test loader, the test view, the discipline per session, the test chooser
// and the new group. The screens that open them fill the combo boxes, bind OK and read the
// values back (the new-group window's input widgets by name: "ID_Faculty", "GName", "CDate").
#pragma once

#include "rgn/core/edit.h"
#include "rgn/core/label.h"
#include "rgn/widgets/combo_box.h"
#include "screens/vesk_window.h"
#include "views/test.h"

// "Загрузка теста из файла": a load button, the discipline to attach the test to, and the
// test as it was read from the document, with what the reading found worth a look.
class TVeskTestLoaderWnd : public TVeskWindow {
 public:
  TVeskTestLoaderWnd(int width, int height, int cornerW, int cornerH);
  TRgnButton* LoadButton = nullptr;  // "Загрузить...", tag 1
  TRgnLabel* DisciplineLabel = nullptr;
  TVeskTest* Test = nullptr;
  TRgnComboBox* DisciplineCombo = nullptr;
  TRgnLabel* ReportLabel = nullptr;    // what the last document gave and how many remarks
  TRgnButton* ReportButton = nullptr;  // "Замечания...": the remarks; shown only when there are any
  std::string ReportText;              // the remarks of the last document, one per line ("\r")
};

// "Просмотр теста": one test filling the body; also the window of a running test.
// The keyboard: Tab and Shift+Tab move the focus answer by answer through the whole test and on
// to the OK button when it is shown (then round again); Space toggles the focused answer;
// Up/Down, PageUp/PageDown, Home/End as TVeskTest::NavigationKey says. While a test is taken
// Enter does nothing at all.
class TVeskTestViewWnd : public TVeskWindow {
 public:
  TVeskTestViewWnd(int width, int height, int cornerW, int cornerH);
  TVeskTest* Test = nullptr;
  int TryNum = 0;  // the attempt shown, stored by the run of a test

  void KeyDownPreview(int& key, TShiftState shift) override;

 protected:
  // A stray Enter must not end a student's attempt: no keys while the test is taken.
  bool KeysPressButtons() const override { return !Test->TestingMode; }
};

// A plan row ("Дисциплины по сессиям"): speciality, discipline and session number.
class TVeskPlanRowWnd : public TVeskWindow {
 public:
  TVeskPlanRowWnd(int width, int height, int cornerW, int cornerH);
  TRgnLabel* SpecialityLabel = nullptr;
  TRgnLabel* DisciplineLabel = nullptr;
  TRgnLabel* SessionLabel = nullptr;
  TRgnComboBox* SpecialityCombo = nullptr;
  TRgnComboBox* DisciplineCombo = nullptr;
  TRgnEdit* SessionEdit = nullptr;
};

// "Выбор теста": one combo box of tests.
class TVeskAddTestWnd : public TVeskWindow {
 public:
  TVeskAddTestWnd(int width, int height, int cornerW, int cornerH);
  TRgnLabel* TestLabel = nullptr;
  TRgnComboBox* TestCombo = nullptr;
};

// "Новая группа" (modal): speciality, group number and start date.
class TVeskAddGroupWnd : public TVeskWindow {
 public:
  TVeskAddGroupWnd(int width, int height, int cornerW, int cornerH);
  TRgnLabel* SpecialityLabel = nullptr;
  TRgnLabel* NameLabel = nullptr;
  TRgnLabel* DateLabel = nullptr;
  TRgnComboBox* SpecialityCombo = nullptr;  // "ID_Faculty"
  TRgnEdit* NameEdit = nullptr;             // "GName"
  TRgnEdit* DateEdit = nullptr;             // "CDate"
};
