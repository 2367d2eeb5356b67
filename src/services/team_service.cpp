/*
 * Turns a team member's details into an active user profile and writes it through UserService. The
 * text fields are trimmed before the write, and the uid, club and role are copied unchanged.
 */
#include "services/team_service.h"

#include "models/text_rules.h"

namespace services {

QCoro::Task<void> TeamService::createTeamMember(TeamMember member) {
  // The service is copied into the coroutine frame, so the rest of the call does not read it
  // through `this`.
  UserService users = m_users;
  models::AppUser profile;
  profile.uid = member.uid;
  profile.clubId = member.clubId;
  profile.email = models::text::trimmed(member.email);
  profile.displayName = models::text::trimmed(member.displayName);
  profile.phone = models::text::trimmed(member.phone);
  profile.role = member.role;
  profile.active = true;
  co_await users.createUserProfile(profile);
}

}  // namespace services
