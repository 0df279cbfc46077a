/*
 * Makes one staff context from the session and the hooks. It then runs each registry entry's
 * builder on the matching page, skipping entries that have no builder and pages the role did not
 * get.
 */
#include "screens/staff_pages.h"

#include "screens/page_registry.h"

TStaffPages BuildStaffPages(const TRolePages& pages, TRgnScreen& screen, TSession& session, const TStaffHooks& hooks) {
  TStaffPages built;
  if (session.Role == TRole::Student) return built;
  auto context = std::make_shared<TStaffContext>();
  context->Screen = &screen;
  context->Db = &session.MainConnection;
  context->Role = session.Role;
  context->Hooks = hooks;
  built.Context = context;
  for (const TPageSpec& spec : PageRegistry()) {
    const auto page = pages.find(spec.Id);
    if (spec.Build && page != pages.end()) spec.Build(*page->second, context, built);
  }
  return built;
}
