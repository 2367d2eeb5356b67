#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "models/app_user.h"
#include "models/club.h"

namespace services {
class Session;
}

namespace app {

// Why a signed-in account may not use the program, in the order of the checks.
enum class SessionRefusal { missingProfile, inactiveProfile, noClub, missingClub, inactiveClub };

// The profile and club of an account, or the first check that refused them.
struct SessionCheck {
  std::optional<models::AppUser> profile;
  std::optional<models::Club> club;
  std::optional<SessionRefusal> refusal;
};

// Reads users/{uid} and then the club it names, stopping at the first refusal. A read
// that fails (store error, profile without a valid role) throws.
QCoro::Task<SessionCheck> checkSession(const services::Session& session, QString uid);

// The sign-in page's sentence for a refusal.
QString refusalMessage(SessionRefusal refusal);

}  // namespace app
