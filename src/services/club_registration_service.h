#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "models/club.h"
#include "services/auth_service.h"
#include "services/club_service.h"
#include "services/user_service.h"

namespace services {

// Process-wide note that a club registration is under way. Registration signs the
// new president in before the club and the profile exist, so the session gate must
// leave those sign-in states alone until the registration has ended.
class RegistrationActivity : public QObject {
  Q_OBJECT

 public:
  static RegistrationActivity& instance();
  bool inProgress() const { return m_depth > 0; }

  // Holds the note for as long as it lives; scopes nest.
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

 Q_SIGNALS:
  // Emitted when the first scope opens and when the last one closes.
  void inProgressChanged(bool inProgress);

 private:
  RegistrationActivity() = default;
  void enter();
  void leave();
  int m_depth = 0;
};

struct ClubRegistration {
  QString clubName;
  QString email;
  QString password;
  QString phone;
  QString presidentName;
};

// Registers a club with its president's account and profile.
class ClubRegistrationService {
 public:
  ClubRegistrationService(AuthService auth, ClubService clubs, UserService users)
      : m_auth(auth), m_clubs(std::move(clubs)), m_users(std::move(users)) {}

  // Whether a registration is running (the page may hold a scope of its own until
  // it has opened the new president's dashboard).
  static bool registrationInProgress() { return RegistrationActivity::instance().inProgress(); }

  // Creates and signs in the account, writes the club and the profile and returns
  // the club as read back. A failure after the account exists deletes the account,
  // and only the account, before it reaches the caller.
  QCoro::Task<models::Club> registerClub(ClubRegistration registration);

 private:
  AuthService m_auth;
  ClubService m_clubs;
  UserService m_users;
};

}  // namespace services
