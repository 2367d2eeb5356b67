/*
 * Builds the session that a program run works on from a cloud app, and gives it a way to open a
 * separate, short-lived sign-in on a named app. The clock always falls back to the current time,
 * and asking for the authentication client throws when the session has none.
 */
#include "services/session.h"

#include "platform/core/errors.h"

namespace services {

namespace {

// A named app of the default app's deployment, deleted when the sign-in closes.
class NamedAppSignIn : public SeparateSignIn {
 public:
  explicit NamedAppSignIn(cloud::CloudApp* app) : m_app(app) {}
  ~NamedAppSignIn() override = default;

  auth::AuthClient& auth() override { return m_app->auth(); }
  // m_app is cleared before the deletion is awaited, so a second close, or one made while the
  // first is still running, deletes nothing more.
  QCoro::Task<void> close() override {
    cloud::CloudApp* app = m_app;
    m_app = nullptr;
    if (app) co_await app->deleteApp();
  }

 private:
  cloud::CloudApp* m_app;
};

// Initialises the named app before the sign-in is made, so the caller gets a sign-in whose auth()
// is usable.
QCoro::Task<std::unique_ptr<SeparateSignIn>> openNamedApp() {
  cloud::CloudApp* app = co_await cloud::CloudApp::initializeApp(TeamAuthService::kAppName);
  co_return std::make_unique<NamedAppSignIn>(app);
}

}  // namespace

// An empty clock is replaced with the current time, so now() and today() never call an empty
// function.
Session::Session(Parts parts) : m_parts(std::move(parts)) {
  if (!m_parts.clock) m_parts.clock = &models::LocalDateTime::now;
}

auth::AuthClient& Session::auth() const {
  if (!m_parts.auth) throw platform::StateError(QStringLiteral("This session has no authentication client."));
  return *m_parts.auth;
}

// owner stays null because the store, auth client and storage live in the app, which must outlive
// the session.
std::shared_ptr<Session> Session::overApp(const cloud::CloudApp& app) {
  return std::make_shared<Session>(Parts{.store = app.firestore(),
                                         .auth = &app.auth(),
                                         .storage = app.storage(),
                                         .rest = app.storeRest(),
                                         .settings = app.settings(),
                                         .clock = &models::LocalDateTime::now,
                                         .separateSignIn = &openNamedApp,
                                         .owner = nullptr});
}

}  // namespace services
