// The pages of the main screen's work window, one entry each: the caption on its tab, the roles
// that get it and how a staff page is built. The tabs follow the registry's order; code finds a
// page by its id, never by its caption ("Дисциплины" is a staff page and a student's page).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "session/session.h"
#include "screens/staff_common.h"

class TRgnPageControl;
class TRgnPagePanel;
struct TStaffPages;

enum class TPageId { Faculties, Students, Disciplines, Tests, Exam, Import, PastSessions, CurrentSession, Debts };

struct TPageSpec {
  TPageId Id;
  const char* Caption;
  bool (*ForRole)(TRole role);
  // Builds a staff page into its panel and notes what it built in `built` (pages built later
  // may use what earlier ones noted); null for the student's pages, which the cabinet fills.
  void (*Build)(TRgnPagePanel& page, const TStaffContextPtr& context, TStaffPages& built);
};

const std::vector<TPageSpec>& PageRegistry();

// The pages a role got, by id.
using TRolePages = std::map<TPageId, TRgnPagePanel*>;

// The captions of the pages a role gets, in order; the first is shown.
std::vector<std::string> RolePageCaptions(TRole role);
// Adds the role's pages to the page control.
TRolePages BuildRolePages(TRgnPageControl& pages, TRole role);
