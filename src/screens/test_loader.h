// The test loader window as the staff pages open it: for a new test, or for more questions of
// an existing one ("Дополнение теста "..."), with the disciplines to choose from and OK bound
// to saving.
#pragma once

#include <functional>
#include <string>

#include "screens/test_windows.h"

class Connection;
class TRgnScreen;

// Binds the loader's buttons: "Загрузить..." asks for a Word document and reads it into the test
// view under "Загрузка теста..." (the view hidden meanwhile and shown again in every case, a
// cancelled dialog changes nothing); "Замечания..." shows the document's remarks.
void WireTestLoader(TVeskTestLoaderWnd& window);

// Saves the test shown in the loader, a new one (testId 0) in the discipline chosen there, asking
// first (yes/no) when its sets would hold more questions than it has.
TTestOutcome SaveLoadedTest(TVeskTestLoaderWnd& window, Connection& connection, int testId);

// Opens the 800 x 600 loader centred on the screen. testId 0: OK saves a new test; otherwise
// OK adds the questions to test testId (named testName in the caption; the discipline and the
// header fields, which an addition leaves as they are, hidden). After a successful
// save `onSaved` runs and the window closes; after a failed one the message was shown and
// the window stays open. Throws DbError when the disciplines cannot be read.
TVeskTestLoaderWnd& OpenTestLoader(TRgnScreen& screen, Connection& connection, int testId,
                                   const std::string& testName, std::function<void()> onSaved);
