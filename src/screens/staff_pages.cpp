#include "screens/staff_pages.h"

#include "rgn/widgets/page_control.h"
#include "screens/result_import_dialog.h"
#include "screens/staff_faculties.h"
#include "screens/staff_tests.h"

TStaffPages BuildStaffPages(TRgnPageControl& pages, TRgnScreen& screen, TSession& session, const TStaffHooks& hooks) {
  TStaffPages built;
  if (session.Role == TRole::Student) return built;
  auto context = std::make_shared<TStaffContext>();
  context->Screen = &screen;
  context->Db = &session.MainConnection;
  context->Role = session.Role;
  context->Hooks = hooks;
  built.Context = context;
  if (TRgnPagePanel* page = pages.PageByCaption("Факультеты и специальности"))
    built.Faculties = &BuildFacultiesPage(*page, context);
  if (TRgnPagePanel* page = pages.PageByCaption("Студенты")) {
    built.Students = BuildStudentsPage(*page, context);
  }
  if (TRgnPagePanel* page = pages.PageByCaption("Дисциплины")) {
    built.Disciplines = BuildDisciplinesPage(*page, context);
  }
  if (TRgnPagePanel* page = pages.PageByCaption("Тесты")) built.Tests = &BuildTestsPage(*page, context);
  if (TRgnPagePanel* page = pages.PageByCaption("Импорт"))
    built.Import = BuildImportPage(*page, context, built.Tests, [context] { ImportResultFiles(*context->Db); });
  return built;
}
