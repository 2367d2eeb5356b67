/*
 * Gives page tests a fixture on top of the session fixture that records what the pages raise.
 * SetUp hooks lambdas onto the Snackbar and Navigator instances, so each shown message,
 * replace-all request and push request lands in the public lists. TearDown removes those hooks
 * before the base teardown. The helpers build state through the same account client and store that
 * the pages read, and several of them drain pending events before returning, so the recorded lists
 * are current when a test reads them.
 */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <vector>

#include "pages/components/navigator.h"
#include "pages/components/page_route.h"
#include "pages/components/snackbar.h"
#include "platform/store/value.h"
#include "support/session_fixture.h"

namespace uitest {

// A session over the embedded store in a fresh folder, without the default app, with
// the messages and page requests that the pages raise recorded.
class PageTest : public testsupport::SessionTest {
 protected:
  // Whether `email` and `password` open an account, tried on a second account client
  // so that the signed-in account stays.
  bool accountOpens(const QString& email, const QString& password) {
    // A second client from the same backend, so a sign-in attempted here, whether it works or not,
    // leaves authClient()'s signed-in account as it was.
    const std::unique_ptr<auth::EmbeddedAuthClient> probe = localBackend().newAuthClient();
    bool ok = true;
    try {
      // A refused sign-in comes out of the wait as an exception; an exception of any type counts
      // as the account not opening.
      testsupport::wait(probe->signInWithEmailAndPassword(email, password));
    } catch (...) {
      ok = false;
    }
    // Lets the events the attempt queued be delivered before returning, so later checks see their
    // effects.
    drainEvents();
    return ok;
  }

  // One replaceAllRequested signal as received: the page URL and the properties passed with it.
  struct Replacement {
    QUrl url;
    QVariantMap properties;
  };

  void SetUp() override {
    SessionTest::SetUp();
    // The connections are kept because Snackbar and Navigator are process-wide instances and the
    // lambdas capture this, so the connections must be cut in TearDown before the fixture goes
    // away.
    m_connections << QObject::connect(&pages::Snackbar::instance(), &pages::Snackbar::messageShown,
                                      [this](const QString& text, const QColor&, int) { messages << text; });
    m_connections << QObject::connect(&pages::Navigator::instance(), &pages::Navigator::replaceAllRequested,
                                      [this](const QUrl& url, const QVariantMap& properties) {
                                        replacements.push_back({url, properties});
                                      });
    m_connections << QObject::connect(&pages::Navigator::instance(), &pages::Navigator::pushRequested,
                                      [this](const QUrl& url, const QVariantMap&) { pushes << url; });
    // Starts each test from the auth gate, then drops the replacement that this call raised
    // itself, so the list holds only what the test's pages request.
    pages::Navigator::instance().replaceAll(pages::Route::AuthGate);
    replacements.clear();
  }

  void TearDown() override {
    for (const auto& c : m_connections) QObject::disconnect(c);
    SessionTest::TearDown();
  }

  // Runs the event loop until `done` holds (see testsupport::waitUntil), then lets the
  // deliveries it set off happen.
  template <typename Pred>
  [[nodiscard]] static ::testing::AssertionResult waitUntil(
      Pred done, std::string_view what = {}, std::chrono::milliseconds deadline = testsupport::defaultConditionDeadline,
      std::source_location where = std::source_location::current()) {
    ::testing::AssertionResult result = testsupport::waitUntil(done, what, deadline, where);
    // Drains whether or not the condition was met in time, and returns the result unchanged.
    drainEvents();
    return result;
  }

  // A signed-out account; returns its identifier.
  QString createAccount(const QString& email, const QString& password = QStringLiteral("secret1")) {
    const auth::UserCredential credential =
        testsupport::wait(authClient().createUserWithEmailAndPassword(email, password));
    // The account is left signed out so that each test decides who signs in; the uid is read from
    // the credential because no user is current after this.
    testsupport::wait(authClient().signOut());
    drainEvents();
    return credential.user->uid;
  }

  void writeDocument(const QString& path, store::Map data) { testsupport::wait(firestore().doc(path).set(data)); }

  // An active club and an account with an active profile of `role` in it.
  QString createOfficer(const QString& email, const QString& role = QStringLiteral("president"),
                        const QString& clubId = QStringLiteral("club1")) {
    const QString uid = createAccount(email);
    // The club names the new account as its president whatever `role` says, and the profile
    // written below ties the account to that club.
    writeDocument(QStringLiteral("clubs/") + clubId,
                  {{"name", "Dojang Velmaron"}, {"presidentId", uid}, {"createdAt", "2026-01-05T10:00:00.000"},
                   {"active", true}});
    writeDocument(QStringLiteral("users/") + uid, {{"uid", uid},
                                                   {"clubId", clubId},
                                                   {"email", email},
                                                   {"displayName", "Awa Diop"},
                                                   {"phone", "770000000"},
                                                   {"role", role},
                                                   {"active", true}});
    return uid;
  }

  void signIn(const QString& email, const QString& password = QStringLiteral("secret1")) {
    testsupport::wait(authClient().signInWithEmailAndPassword(email, password));
  }

  std::optional<QString> signedInUid() {
    const auto user = authClient().currentUser();
    return user ? std::optional<QString>(user->uid) : std::nullopt;
  }

  // Drops the last four characters of the URL's file name, such as a dot and a three-letter
  // extension, which leaves the page name.
  static QString pageOf(const QUrl& url) { return url.fileName().chopped(4); }

  QStringList messages;
  std::vector<Replacement> replacements;
  QList<QUrl> pushes;

 private:
  QList<QMetaObject::Connection> m_connections;
};

}  // namespace uitest
