/*
 * Builds the signed-in route: the application shell, given the role as its integer value and the
 * club wrapped as a ClubValue.
 */
#include "app/role_router.h"

#include "pages/components/club_value.h"

namespace app {

pages::PageRoute dashboardForRole(models::UserRole role, const models::Club& club) {
  return pages::PageRoute(pages::Route::AppShell,
                          {{QStringLiteral("role"), static_cast<int>(role)},
                           {QStringLiteral("club"), QVariant::fromValue(pages::ClubValue(club))}});
}

}  // namespace app
