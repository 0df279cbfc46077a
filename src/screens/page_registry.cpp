/*
 * Holds the ordered table of the work window's pages and, for a role, derives both the captions
 * and the added tab panels from it. Each entry pairs an id and caption with a role test and, for
 * staff pages, a builder. A builder records what it made in the shared TStaffPages, and the Import
 * builder reads built.Tests, so its entry has to stay after the Tests entry. RolePageCaptions and
 * BuildRolePages walk the same table with the same test, so the captions and the tabs come out in
 * the same order.
 */
#include "screens/page_registry.h"

#include "platform/text/debug_log.h"
#include "rgn/widgets/page_control.h"
#include "screens/result_import_dialog.h"
#include "screens/staff_faculties.h"
#include "screens/staff_pages.h"
#include "screens/staff_tests.h"

namespace {

// For any role exactly one of Student and Staff holds. Since Teaching implies Staff, the staff and
// student "Дисциплины" entries never both reach one role.
bool Student(TRole role) { return role == TRole::Student; }
bool Staff(TRole role) { return role != TRole::Student; }
// Every staff role but the consultant, who sees the students and their marks only.
bool Teaching(TRole role) { return role != TRole::Student && role != TRole::Consultant; }
bool Planning(TRole role) { return role == TRole::Administrator || role == TRole::Methodologist; }
bool Administrator(TRole role) { return role == TRole::Administrator; }

const std::vector<TPageSpec> kPages = {
    {TPageId::Faculties, "Факультеты и специальности", Planning,
     [](TRgnPagePanel& page, const TStaffContextPtr& context, TStaffPages& built) {
       // BuildFacultiesPage returns a reference, so its address is stored; the Tests entry does
       // the same.
       built.Faculties = &BuildFacultiesPage(page, context);
     }},
    {TPageId::Students, "Студенты", Staff,
     [](TRgnPagePanel& page, const TStaffContextPtr& context, TStaffPages& built) {
       built.Students = BuildStudentsPage(page, context);
     }},
    {TPageId::Disciplines, "Дисциплины", Teaching,
     [](TRgnPagePanel& page, const TStaffContextPtr& context, TStaffPages& built) {
       built.Disciplines = BuildDisciplinesPage(page, context);
     }},
    {TPageId::PastSessions, "Дисциплины", Student, nullptr},
    {TPageId::CurrentSession, "Текущая сессия", Student, nullptr},
    {TPageId::Debts, "Академическая задолженность", Student, nullptr},
    {TPageId::Tests, "Тесты", Teaching,
     [](TRgnPagePanel& page, const TStaffContextPtr& context, TStaffPages& built) {
       built.Tests = &BuildTestsPage(page, context);
     }},
    // After the tests page: "Дополнить текущий" adds to the test chosen there.
    {TPageId::Import, "Импорт", Administrator,
     [](TRgnPagePanel& page, const TStaffContextPtr& context, TStaffPages& built) {
       // For the administrator, Teaching also holds, so the Tests entry has already run and
       // built.Tests is set. The callback holds its own copy of the context pointer, which keeps
       // the context alive as long as the callback.
       built.Import = BuildImportPage(page, context, built.Tests, [context] { ImportResultFiles(*context->Db); });
     }},
    // Last, so that the tabs before it keep their places. The exam as it runs: every staff role watches; the consultant cannot act on attempts.
    {TPageId::Exam, "Ход тестирования", Staff,
     [](TRgnPagePanel& page, const TStaffContextPtr& context, TStaffPages& built) {
       built.Exam = BuildExamPage(page, context);
     }},
};

}  // namespace

const std::vector<TPageSpec>& PageRegistry() { return kPages; }

std::vector<std::string> RolePageCaptions(TRole role) {
  std::vector<std::string> captions;
  // The table's order is kept, so the first caption is the first tab.
  for (const TPageSpec& spec : kPages)
    if (spec.ForRole(role)) captions.push_back(spec.Caption);
  return captions;
}

TRolePages BuildRolePages(TRgnPageControl& pages, TRole role) {
  TRolePages added;
  std::string shown;
  for (const TPageSpec& spec : kPages) {
    if (!spec.ForRole(role)) continue;
    // Keyed by id, which is unique in the table, so the two entries captioned "Дисциплины" never
    // collide here.
    added[spec.Id] = pages.AddPage(spec.Caption)->Page();
    // The separator goes only before the second and later captions. For example, a consultant gets
    // Students and Exam only, which logs "pages: Студенты | Ход тестирования".
    shown += (shown.empty() ? "" : " | ") + std::string(spec.Caption);
  }
  DebugLog("pages: " + shown);
  return added;
}
