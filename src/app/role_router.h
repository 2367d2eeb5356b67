#pragma once

#include "models/club.h"
#include "models/user_role.h"
#include "pages/components/page_route.h"

namespace app {

// The signed-in workspace of a role: the application shell, with the role and the club.
pages::PageRoute dashboardForRole(models::UserRole role, const models::Club& club);

}  // namespace app
