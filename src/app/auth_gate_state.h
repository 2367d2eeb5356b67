#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "models/app_user.h"
#include "models/club.h"
#include "pages/components/page_route.h"
#include "pages/components/session_access.h"
#include "platform/auth/auth_client.h"

namespace app {

// The session gate: follows the sign-in states and turns each into the first screen,
// the loading screen, the welcome page or the signed-in shell. Made by QML, it follows
// the session of its engine from the end of its creation; made in C++, the one handed in.
class AuthGateState : public QObject, public QQmlParserStatus, public pages::SessionUser {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(Status status READ status NOTIFY viewChanged)
  Q_PROPERTY(pages::PageRoute view READ view NOTIFY viewChanged)

 public:
  enum class Status { Loading, Welcome, SignedIn };
  Q_ENUM(Status)

  explicit AuthGateState(QObject* parent = nullptr);
  explicit AuthGateState(std::shared_ptr<services::Session> session, QObject* parent = nullptr);

  void classBegin() override {}
  void componentComplete() override { follow(); }

  Status status() const { return m_status; }
  pages::PageRoute view() const;
  const std::optional<models::AppUser>& profile() const { return m_profile; }
  const std::optional<models::Club>& club() const { return m_club; }
  // Resolutions started so far; each new sign-in state starts one.
  int generation() const { return m_generation; }

  // One state of the stream (public so that tests can feed states in any order).
  void handleState(const auth::AuthState& state);

 Q_SIGNALS:
  void viewChanged();

 private:
  // Subscribes to the session's sign-in states.
  void follow();
  QCoro::Task<void> resolve(QString uid, int generation);
  // The pair, or none when a check refused the account (and it was signed out).
  QCoro::Task<bool> resolveSession(QString uid, int generation);
  bool isCurrent(int generation) const { return generation == m_generation; }
  void show(Status status);
  // Has the views that a signed-in account opens on (the shell, the home pages)
  // loaded in the background while the session is being resolved, so that showing
  // the shell only makes their objects.
  void prepareSignedInViews();

  QList<QObject*> m_prepared;

  Status m_status = Status::Loading;
  std::optional<models::AppUser> m_profile;
  std::optional<models::Club> m_club;
  int m_generation = 0;
};

}  // namespace app
