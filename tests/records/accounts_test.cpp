/*
 * Exercises the account services against the fixture's backend: sign-in with trimmed addresses,
 * profiles and clubs, club registration and its undo on failure, and officer accounts created
 * beside the signed-in president. failureOf runs a task to completion and captures what it threw,
 * and codeOf turns that into a code or a text, so failures are compared as strings. Several tests
 * set backend().onCommit or onGet to refuse writes or reads at chosen steps. They reset the hooks
 * to null afterwards so later steps run unhindered.
 */
#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "records_fixture.h"
#include "services/auth_service.h"
#include "services/club_registration_service.h"
#include "services/club_service.h"
#include "services/team_auth_service.h"
#include "services/team_service.h"
#include "services/user_service.h"

using models::AppUser;
using models::UserRole;
using recordstest::AccountsTest;
using namespace services;
using store::Map;
using store::Value;

namespace {

// Cloud errors give their code and app errors give their text; this function catches no other
// exception type.
QString codeOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const platform::CloudException& e) {
    return e.code();
  } catch (const platform::AppException& e) {
    return e.text();
  }
  return {};
}

template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task) {
  try {
    testsupport::wait(std::move(task));
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The name, password, phone and president name all carry surrounding blanks, including no-break
// spaces. The tests check that the stored name and phone lose them while the password keeps them.
ClubRegistration registration(const QString& email = QStringLiteral("pres@club.sn")) {
  return {QString::fromUtf8("\u00A0Dojo Étoile "), email, QStringLiteral(" secret "), QStringLiteral(" 77 000 00 00 "),
          QString::fromUtf8("  Mamadou Fall\u00A0")};
}

}  // namespace

class AccountServicesTest : public AccountsTest {
 protected:
  AuthService authService() { return AuthService(authClient()); }
  UserService users() { return UserService(db()); }
  ClubService clubs() { return ClubService(db()); }
  // Each call builds new services over the same db and auth client, so all state lives in the
  // backend, not in the service objects.
  ClubRegistrationService registrations() { return ClubRegistrationService(authService(), clubs(), users()); }
  static TeamAuthService teamAccounts() { return testsupport::defaultAppSession()->teamAccounts(); }
  std::optional<AppUser> profile(const QString& uid) { return testsupport::wait(users().getUserProfile(uid)); }
  // Whether `email` and `password` still open an account (on a second app, so the
  // default sign-in stays as it is).
  bool accountExists(const QString& email, const QString& password) {
    // A separately named app signs in on its own and leaves the default app's user untouched. It
    // is deleted afterwards so the next probe can reuse the name.
    cloud::CloudApp* app = testsupport::wait(cloud::CloudApp::initializeApp("probe"));
    const bool ok = !failureOf(app->auth().signInWithEmailAndPassword(email, password));
    testsupport::wait(app->deleteApp());
    return ok;
  }
};

// ---- Sign-in ----

TEST_F(AccountServicesTest, TheEmailIsTrimmedThePasswordNever) {
  AuthService auth = authService();
  const auth::UserCredential created =
      testsupport::wait(auth.registerAccount(QString::fromUtf8("\u00A0 pres@club.sn \uFEFF"), " secret "));
  ASSERT_TRUE(created.user);
  EXPECT_EQ(created.user->email, QStringLiteral("pres@club.sn"));
  EXPECT_EQ(auth.currentUser(), created.user);  // the new account is signed in

  testsupport::wait(auth.logout());
  EXPECT_EQ(auth.currentUser(), std::nullopt);
  EXPECT_EQ(testsupport::wait(auth.getIdToken()), std::nullopt);

  // Without the password's blanks the login fails, which shows that the stored password is "
  // secret ".
  EXPECT_FALSE(failureOf(auth.login("pres@club.sn", "secret")) == nullptr);
  // A trailing ideographic space is trimmed from the address as well.
  const auth::UserCredential signedIn = testsupport::wait(auth.login("  pres@club.sn\u3000", " secret "));
  EXPECT_EQ(signedIn.user, created.user);
  const std::optional<QString> token = testsupport::wait(auth.getIdToken());
  ASSERT_TRUE(token);
  EXPECT_FALSE(token->isEmpty());
}

TEST_F(AccountServicesTest, SignInStatesPassThrough) {
  AuthService auth = authService();
  QObject context;
  std::vector<std::optional<QString>> seen;
  auth.authStateChanges(&context, [&](const auth::AuthState& state) {
    // Records each state as the user's email, or nullopt when signed out. The first entry is the
    // state already present when listening starts.
    seen.push_back(state.user ? std::optional<QString>(state.user->email) : std::nullopt);
  });
  // Events are drained after each step so the queued state changes are delivered before the next
  // step.
  drainEvents();
  testsupport::wait(auth.registerAccount("a@club.sn", "secret"));
  drainEvents();
  testsupport::wait(auth.logout());
  drainEvents();
  EXPECT_EQ(seen, (std::vector<std::optional<QString>>{std::nullopt, QStringLiteral("a@club.sn"), std::nullopt}));
}

// ---- Profiles and clubs ----

TEST_F(AccountServicesTest, ProfilesAreReadAndReplacedWhole) {
  EXPECT_EQ(profile("U1"), std::nullopt);
  // Stored with an extra field and no active flag; the profile reads that as inactive.
  put(db().collection("users").doc("U1"), Map{{"uid", "U1"}, {"role", "tresorier"}, {"legacy", true}});
  AppUser u = *profile("U1");
  EXPECT_FALSE(u.active);
  u.displayName = QStringLiteral("Awa");
  u.active = true;
  // createUserProfile replaces the whole document, so the unknown legacy field is gone afterwards.
  testsupport::wait(users().createUserProfile(u));
  const Map stored = read(db().collection("users").doc("U1")).data();
  EXPECT_FALSE(stored.contains("legacy"));
  EXPECT_EQ(*profile("U1"), u);

  // A missing role, an accented spelling and a capitalised one all fail with the same format
  // error, so a role must match exactly.
  for (const Map& bad : {Map{}, Map{{"role", QString::fromUtf8("trésorier")}}, Map{{"role", "Tresorier"}}}) {
    put(db().collection("users").doc("U2"), bad);
    EXPECT_EQ(codeOf(failureOf(users().getUserProfile("U2"))),
              QString::fromUtf8("FormatException: Rôle utilisateur invalide ou absent."));
  }
  // The identifier comes from the stored key, not from the document's name.
  put(db().collection("users").doc("U3"), Map{{"role", "secretaire"}});
  // U3's stored data has no uid field, so the profile's uid comes back empty.
  EXPECT_EQ(profile("U3")->uid, QString());
  // The store refuses an empty document id with a CloudException.
  EXPECT_THROW(profile(""), platform::CloudException);
}

TEST_F(AccountServicesTest, CreatedClubIsActiveWithATrimmedName) {
  // The name loses an em space and a no-break space, but the president id is stored as given. The
  // generated id is 20 characters long.
  const QString id = testsupport::wait(clubs().createClub(QString::fromUtf8("\u2003Dojo Étoile \u00A0"), " U1 "));
  EXPECT_EQ(id.size(), 20);
  const std::optional<models::Club> club = testsupport::wait(clubs().getClub(id));
  ASSERT_TRUE(club);
  EXPECT_EQ(club->id, id);
  EXPECT_EQ(club->name, QString::fromUtf8("Dojo Étoile"));
  EXPECT_EQ(club->presidentId, QStringLiteral(" U1 "));  // as given
  EXPECT_TRUE(club->active);
  EXPECT_EQ(testsupport::wait(clubs().getClub("missing")), std::nullopt);
}

// ---- Club registration ----

TEST_F(AccountServicesTest, RegistrationWritesTheClubAndThePresidentsProfile) {
  std::vector<bool> changes;
  QObject context;
  QObject::connect(&RegistrationActivity::instance(), &RegistrationActivity::inProgressChanged, &context,
                   [&](bool on) { changes.push_back(on); });
  bool inProgressAtWrites = true;
  backend().onCommit = [&](const std::vector<store::Write>&) {
    // Runs at every commit during registration and stays true only if the in-progress flag was
    // raised at all of them.
    inProgressAtWrites = inProgressAtWrites && ClubRegistrationService::registrationInProgress();
  };

  const models::Club club = testsupport::wait(registrations().registerClub(registration("  pres@club.sn ")));
  EXPECT_TRUE(inProgressAtWrites);
  EXPECT_FALSE(ClubRegistrationService::registrationInProgress());
  // The flag's signal fires exactly twice: on at the start and off at the end.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  const std::optional<auth::AuthUser> president = authClient().currentUser();
  ASSERT_TRUE(president);
  EXPECT_EQ(president->email, QStringLiteral("pres@club.sn"));
  EXPECT_EQ(club.name, QString::fromUtf8("Dojo Étoile"));
  EXPECT_EQ(club.presidentId, president->uid);
  EXPECT_TRUE(club.active);
  EXPECT_TRUE(read(db().collection("clubs").doc(club.id)).exists());

  const AppUser p = *profile(president->uid);
  // The president's profile holds the trimmed email, name and phone, the president role, the
  // active flag and the new club's id.
  EXPECT_EQ(p, (AppUser{president->uid, club.id, "pres@club.sn", "Mamadou Fall", "77 000 00 00", UserRole::president, true}));
  EXPECT_TRUE(accountExists("pres@club.sn", " secret "));
}

TEST_F(AccountServicesTest, RegistrationWithAnAddressInUseWritesNothing) {
  // The address is taken in advance and that account is signed out, so registration fails at
  // account creation, before any write.
  testsupport::wait(authService().registerAccount("pres@club.sn", "other1"));
  testsupport::wait(authService().logout());
  EXPECT_EQ(codeOf(failureOf(registrations().registerClub(registration()))), auth::codes::emailAlreadyInUse);
  EXPECT_TRUE(all(db().collection("clubs")).empty());
  EXPECT_TRUE(all(db().collection("users")).empty());
  EXPECT_FALSE(ClubRegistrationService::registrationInProgress());
}

TEST_F(AccountServicesTest, AFailureAfterTheAccountExistsDeletesTheAccountOnly) {
  enum class Fault { ClubWrite, ProfileWrite, ClubMissing, ClubRead };
  // Each fault stops registration at a different step: the club write is refused, the profile
  // write is refused, the club reads back as absent, or the club read throws. In every case the
  // new account is deleted and signed out. Documents already written stay, as clubStays and
  // profileStays record.
  const struct {
    const char* what;
    Fault fault;
    QString error;
    bool clubStays;
    bool profileStays;
  } cases[] = {
      {"club write", Fault::ClubWrite, store::codes::permissionDenied, false, false},
      {"profile write", Fault::ProfileWrite, store::codes::permissionDenied, true, false},
      {"club not found", Fault::ClubMissing, QString::fromUtf8("Exception: Le club a été créé mais reste introuvable."),
       true, true},
      {"club read", Fault::ClubRead, store::codes::unavailable, true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString email = QStringLiteral("p%1@club.sn").arg(n++);
    QString uid;
    backend().onCommit = [&](const std::vector<store::Write>& writes) {
      for (const store::Write& w : writes) {
        // Takes the president id from the club write, even when that write is then refused, so the
        // checks below can find the account's documents.
        if (w.path.startsWith("clubs/")) uid = w.data.value("presidentId").toString();
        const bool refused = (c.fault == Fault::ClubWrite && w.path.startsWith("clubs/")) ||
                             (c.fault == Fault::ProfileWrite && w.path.startsWith("users/"));
        if (refused) throw store::storeError(store::codes::permissionDenied, "refused");
      }
    };
    backend().onGet = [&](const QString& path) -> std::optional<store::DocumentSnapshot> {
      // Only club reads are intercepted; returning nullopt lets the read reach the stored data.
      if (!path.startsWith("clubs/")) return std::nullopt;
      if (c.fault == Fault::ClubRead) throw store::storeError(store::codes::unavailable, "offline");
      // A snapshot without data stands for a club that was not found.
      if (c.fault == Fault::ClubMissing) return store::DocumentSnapshot(path, std::nullopt);
      return std::nullopt;
    };

    EXPECT_EQ(codeOf(failureOf(registrations().registerClub(registration(email)))), c.error);
    // The hooks are reset before the checks so the probes and queries below run unhindered.
    backend().onCommit = nullptr;
    backend().onGet = nullptr;

    ASSERT_FALSE(uid.isEmpty());
    EXPECT_EQ(authClient().currentUser(), std::nullopt);
    EXPECT_FALSE(accountExists(email, " secret "));
    EXPECT_EQ(all(db().collection("clubs").whereEqualTo("presidentId", uid)).size(), c.clubStays ? 1u : 0u);
    EXPECT_EQ(read(db().collection("users").doc(uid)).exists(), c.profileStays);
    EXPECT_FALSE(ClubRegistrationService::registrationInProgress());
  }
}

// Account deletion needs a recent sign-in; here no sign-in is ever recent enough.
class UndoRefusedTest : public AccountServicesTest {
 protected:
  cloud::DeploymentSettings settings() override {
    cloud::DeploymentSettings s = AccountServicesTest::settings();
    // A negative limit makes every sign-in too old, so deleting the new account always fails.
    s.recentLoginSeconds = -1;
    return s;
  }
};

TEST_F(UndoRefusedTest, AFailedDeletionReachesTheCallerInstead) {
  backend().onCommit = [](const std::vector<store::Write>& writes) {
    for (const store::Write& w : writes)
      if (w.path.startsWith("users/")) throw store::storeError(store::codes::permissionDenied, "refused");
  };
  // The deletion error replaces the profile-write error, and the account stays signed in with its
  // club kept.
  EXPECT_EQ(codeOf(failureOf(registrations().registerClub(registration()))), auth::codes::requiresRecentLogin);
  backend().onCommit = nullptr;
  ASSERT_TRUE(authClient().currentUser());  // the account stays, signed in
  EXPECT_EQ(all(db().collection("clubs").whereEqualTo("presidentId", authClient().currentUser()->uid)).size(), 1u);
  EXPECT_FALSE(ClubRegistrationService::registrationInProgress());
}

TEST_F(AccountServicesTest, TheUndoNeverDeletesAnotherSignedInAccount) {
  // Something signed another account in while the registration ran: that account
  // is not the new one, so it is left alone.
  backend().onCommit = [&](const std::vector<store::Write>& writes) {
    for (const store::Write& w : writes) {
      if (!w.path.startsWith("users/")) continue;
      // Registering another account signs it in, so by the time the undo runs, the current user is
      // no longer the new account.
      testsupport::wait(authService().registerAccount("other@club.sn", "secret"));
      throw store::storeError(store::codes::permissionDenied, "refused");
    }
  };
  // The original write error reaches the caller, and the other account stays both signed in and
  // existing.
  EXPECT_EQ(codeOf(failureOf(registrations().registerClub(registration()))), store::codes::permissionDenied);
  backend().onCommit = nullptr;
  ASSERT_TRUE(authClient().currentUser());
  EXPECT_EQ(authClient().currentUser()->email, QStringLiteral("other@club.sn"));
  EXPECT_TRUE(accountExists("other@club.sn", "secret"));
}

TEST_F(AccountServicesTest, AScopeHeldByThePageKeepsTheRegistrationInProgress) {
  {
    // A scope held outside the call keeps the flag raised after registration ends; the flag drops
    // once the scope is destroyed.
    RegistrationActivity::Scope page;
    testsupport::wait(registrations().registerClub(registration()));
    EXPECT_TRUE(ClubRegistrationService::registrationInProgress());
  }
  EXPECT_FALSE(ClubRegistrationService::registrationInProgress());
}

// ---- Officer accounts ----

class TeamAccountsTest : public AccountServicesTest {
 protected:
  void SetUp() override {
    AccountServicesTest::SetUp();
    // Each officer test starts with the president registered and signed in on the default app.
    m_president = *testsupport::wait(authService().registerAccount("pres@club.sn", "secret")).user;
  }
  void expectPresidentStillSignedIn() {
    EXPECT_EQ(authClient().currentUser(), m_president);
    // The secondary app used for officer accounts must be gone again after each operation.
    EXPECT_FALSE(cloud::CloudApp::appNames().contains(TeamAuthService::kAppName));
  }
  auth::AuthUser m_president;
};

TEST_F(TeamAccountsTest, CreatingAnOfficerKeepsThePresidentSignedIn) {
  const auth::UserCredential officer =
      testsupport::wait(teamAccounts().createTeamAccount(" sec@club.sn\u00A0", " pass 1"));
  ASSERT_TRUE(officer.user);
  EXPECT_EQ(officer.user->email, QStringLiteral("sec@club.sn"));
  EXPECT_NE(officer.user->uid, m_president.uid);
  expectPresidentStillSignedIn();
  EXPECT_TRUE(accountExists("sec@club.sn", " pass 1"));
}

TEST_F(TeamAccountsTest, AFailedCreationLeavesNoSecondApp) {
  testsupport::wait(teamAccounts().createTeamAccount("sec@club.sn", "pass12"));
  EXPECT_EQ(codeOf(failureOf(teamAccounts().createTeamAccount("sec@club.sn", "pass34"))),
            auth::codes::emailAlreadyInUse);
  expectPresidentStillSignedIn();

  // A second app that cannot start is reported as it is; nothing else happens.
  cloud::CloudApp* stale = testsupport::wait(cloud::CloudApp::initializeApp(TeamAuthService::kAppName));
  // The team app's name is already taken, so creation throws a StateError and the account is never
  // created.
  EXPECT_THROW(testsupport::wait(teamAccounts().createTeamAccount("tres@club.sn", "pass12")), platform::StateError);
  testsupport::wait(stale->deleteApp());
  EXPECT_FALSE(accountExists("tres@club.sn", "pass12"));
}

TEST_F(TeamAccountsTest, AJustCreatedOfficerCanBeRemovedAgain) {
  testsupport::wait(teamAccounts().createTeamAccount("sec@club.sn", "pass12"));
  // Deletion also trims the address and needs the account's own password.
  testsupport::wait(teamAccounts().deleteTeamAccount(" sec@club.sn ", "pass12"));
  expectPresidentStillSignedIn();
  EXPECT_FALSE(accountExists("sec@club.sn", "pass12"));
  // The address is free again.
  EXPECT_TRUE(testsupport::wait(teamAccounts().createTeamAccount("sec@club.sn", "pass12")).user);

  // A wrong password removes nothing and still leaves no second app.
  EXPECT_FALSE(failureOf(teamAccounts().deleteTeamAccount("sec@club.sn", "wrong1")) == nullptr);
  expectPresidentStillSignedIn();
  EXPECT_TRUE(accountExists("sec@club.sn", "pass12"));
}

TEST_F(TeamAccountsTest, OfficerProfileIsActiveAndTrimmed) {
  const QString clubId = testsupport::wait(clubs().createClub("Dojo", m_president.uid));
  const auth::AuthUser officer = *testsupport::wait(teamAccounts().createTeamAccount("tres@club.sn", "pass12")).user;
  // The member's name, email and phone are trimmed when stored. The role is stored as its
  // lowercase string and active as true.
  testsupport::wait(TeamService(users()).createTeamMember(
      {clubId, QString::fromUtf8("\u00A0Awa Ndiaye "), " tres@club.sn ", " 70 123 ", UserRole::tresorier, officer.uid}));
  const Map stored = read(db().collection("users").doc(officer.uid)).data();
  EXPECT_EQ(stored.value("role"), Value("tresorier"));
  EXPECT_EQ(stored.value("active"), Value(true));
  EXPECT_EQ(*profile(officer.uid),
            (AppUser{officer.uid, clubId, "tres@club.sn", "Awa Ndiaye", "70 123", UserRole::tresorier, true}));
  expectPresidentStillSignedIn();
}
