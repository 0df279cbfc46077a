// The staff page "Факультеты и специальности": faculties and their specialities, read-only.
#pragma once

#include "screens/staff_common.h"

TVeskDBRecordListBox& BuildFacultiesPage(TRgnContainer& page, const TStaffContextPtr& context);
