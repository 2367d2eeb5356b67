/*
 * Decides whether a signed-in account may use the program by reading its profile and then the club
 * it names, and returns the first refusal met together with whatever was already read.
 * refusalMessage gives each refusal its French sentence.
 */
#include "app/session_resolver.h"

#include "models/text_rules.h"
#include "services/club_service.h"
#include "services/session.h"
#include "services/user_service.h"

namespace app {

QCoro::Task<SessionCheck> checkSession(const services::Session& session, QString uid) {
  SessionCheck check;
  services::UserService users = session.users();
  // Copied before the first wait: the session may be gone by the club's read.
  services::ClubService clubs = session.clubs();
  std::optional<models::AppUser> profile = co_await users.getUserProfile(uid);
  // A missing profile stops before the club is read, so the check then holds neither profile nor
  // club.
  if (!profile) {
    check.refusal = SessionRefusal::missingProfile;
    co_return check;
  }
  // Kept even when a later check refuses, so callers see the profile beside the refusal.
  check.profile = profile;
  if (!profile->active) {
    check.refusal = SessionRefusal::inactiveProfile;
    co_return check;
  }
  if (models::text::isBlank(profile->clubId)) {
    check.refusal = SessionRefusal::noClub;
    co_return check;
  }
  // The identifier as stored: blanks around it name another document.
  std::optional<models::Club> club = co_await clubs.getClub(profile->clubId);
  if (!club) {
    check.refusal = SessionRefusal::missingClub;
    co_return check;
  }
  check.club = club;
  // An inactive club still comes back with both profile and club set; only the refusal marks it.
  if (!club->active) check.refusal = SessionRefusal::inactiveClub;
  co_return check;
}

QString refusalMessage(SessionRefusal refusal) {
  switch (refusal) {
    case SessionRefusal::missingProfile:
      return QStringLiteral("Profil utilisateur introuvable.");
    case SessionRefusal::inactiveProfile:
      return QStringLiteral("Ce compte est désactivé.");
    case SessionRefusal::noClub:
      return QStringLiteral("Ce compte n’est rattaché à aucun club.");
    case SessionRefusal::missingClub:
      return QStringLiteral("Le club associé à ce compte est introuvable.");
    case SessionRefusal::inactiveClub:
      return QStringLiteral("Ce club est actuellement désactivé.");
  }
  // Reached only by a value outside the enumerators, which then yields an empty string.
  return {};
}

}  // namespace app
