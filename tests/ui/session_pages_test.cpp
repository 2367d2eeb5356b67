// The session gate, the sign-in page and the club registration against the embedded
// accounts and store.
#include <gtest/gtest.h>

#include <QScopeGuard>

#include "app/auth_gate_state.h"
#include "app/role_router.h"
#include "pages/auth/login_page_state.h"
#include "pages/auth/register_club_page_state.h"
#include "pages/components/club_value.h"
#include "page_fixture.h"
#include "platform/store/errors.h"
#include "services/club_registration_service.h"

namespace {

using app::AuthGateState;
using Status = app::AuthGateState::Status;

// How a stored profile and club differ from a valid president's.
struct Seed {
  // The name labels the case in traces and, with its spaces turned into hyphens, gives the case's
  // own e-mail address.
  const char* name;
  bool writeProfile = true;
  // Changes are inserted over the valid base document, so they replace keys or add new ones.
  // Removals run after the changes.
  store::Map profileChanges = {};
  QStringList profileRemovals = {};
  bool writeClub = true;
  store::Map clubChanges = {};
  QStringList clubRemovals = {};
};

class SessionTest : public uitest::PageTest {
 protected:
  // An account set up as `setup` says, signed out.
  QString prepare(const Seed& setup, const QString& email = QStringLiteral("awa@club.sn")) {
    // The club document starts from a valid, active club presided over by the new account. Seed
    // changes are applied first, then removals.
    const QString uid = createAccount(email);
    store::Map club{{"name", "Dojang Velmaron"}, {"presidentId", uid}, {"createdAt", "2026-01-05T10:00:00.000"},
                    {"active", true}};
    for (std::size_t i = 0; i < setup.clubChanges.size(); ++i)
      club.insert(setup.clubChanges.keyAt(i), setup.clubChanges.valueAt(i));
    for (const QString& key : setup.clubRemovals) club.remove(key);
    // When writeClub is false, club1 is deleted, so a club written by an earlier case in the same
    // test does not linger.
    if (setup.writeClub)
      writeDocument(QStringLiteral("clubs/club1"), club);
    else
      testsupport::wait(firestore().doc(QStringLiteral("clubs/club1")).remove());

    // The base profile is a valid, active president of club1. When writeProfile is false, nothing
    // is written under users/uid.
    store::Map profile{{"uid", uid},         {"clubId", "club1"},     {"email", email},       {"displayName", "Awa"},
                       {"phone", "770000"}, {"role", "president"}, {"active", true}};
    for (std::size_t i = 0; i < setup.profileChanges.size(); ++i)
      profile.insert(setup.profileChanges.keyAt(i), setup.profileChanges.valueAt(i));
    for (const QString& key : setup.profileRemovals) profile.remove(key);
    if (setup.writeProfile) writeDocument(QStringLiteral("users/") + uid, profile);
    return uid;
  }

  // Signs in and lets the gate resolve the new state.
  void signInThrough(AuthGateState& gate, const QString& email = QStringLiteral("awa@club.sn")) {
    // The gate's first state (signed out) must not pass for the sign-in's.
    ASSERT_TRUE(waitUntil([&] { return gate.generation() > 0 && gate.status() != Status::Loading; }));
    const int before = gate.generation();
    int published = 0;
    // This counts every state the auth client publishes from here on. The scope guard disconnects
    // it even when an ASSERT returns from the helper early.
    const QMetaObject::Connection counting =
        QObject::connect(&authClient(), &auth::AuthClient::stateChanged, [&] { ++published; });
    const auto stopCounting = qScopeGuard([&] { QObject::disconnect(counting); });
    signIn(email);
    ASSERT_TRUE(waitUntil([&] { return gate.generation() > before && gate.status() != Status::Loading; }));
    // A refused account is signed out: let that state reach the gate too. The gate takes
    // each published state as one generation.
    ASSERT_TRUE(waitUntil([&] { return gate.generation() - before == published && gate.status() != Status::Loading; },
                          "the gate to take every state the sign-in published"));
  }
};

// Checks that end in a sign-out, with the sign-in page's sentence for each.
const std::vector<std::pair<Seed, QString>>& refusals() {
  // A static table shared by the gate tests and the sign-in page tests. The club id is not
  // trimmed: blanks alone, including a non-breaking space, count as no club, while " club1 " names
  // a club that does not exist.
  static const std::vector<std::pair<Seed, QString>> cases{
      {{.name = "no profile", .writeProfile = false}, QStringLiteral("Profil utilisateur introuvable.")},
      {{.name = "inactive profile", .profileChanges = {{"active", false}}}, QStringLiteral("Ce compte est désactivé.")},
      {{.name = "profile without active flag", .profileRemovals = {QStringLiteral("active")}},
       QStringLiteral("Ce compte est désactivé.")},
      {{.name = "empty club id", .profileChanges = {{"clubId", ""}}},
       QStringLiteral("Ce compte n’est rattaché à aucun club.")},
      {{.name = "blank club id", .profileChanges = {{"clubId", " \u00A0 "}}},
       QStringLiteral("Ce compte n’est rattaché à aucun club.")},
      {{.name = "club id with blanks around", .profileChanges = {{"clubId", " club1 "}}},
       QStringLiteral("Le club associé à ce compte est introuvable.")},
      {{.name = "no club", .writeClub = false}, QStringLiteral("Le club associé à ce compte est introuvable.")},
      {{.name = "inactive club", .clubChanges = {{"active", false}}},
       QStringLiteral("Ce club est actuellement désactivé.")},
  };
  return cases;
}

TEST_F(SessionTest, GateSignsOutEachRefusedAccountWithoutAMessage) {
  for (const auto& [setup, message] : refusals()) {
    SCOPED_TRACE(setup.name);
    const QString email = QStringLiteral("%1@club.sn").arg(QString::fromUtf8(setup.name).replace(u' ', u'-'));
    prepare(setup, email);
    AuthGateState gate(session());
    // The gate first settles on the welcome page, so the sign-in below is measured from a known
    // state.
    ASSERT_TRUE(waitUntil([&] { return gate.status() == Status::Welcome; }, "the welcome page"));
    signInThrough(gate, email);
    EXPECT_EQ(gate.status(), Status::Welcome);
    EXPECT_FALSE(signedInUid());
    EXPECT_EQ(gate.view().page(), QStringLiteral("WelcomePage"));
  }
  // The gate refuses silently; the sentences belong to the sign-in page, as LoginTest checks.
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SessionTest, GateLeavesTheAccountSignedInWhenAReadFails) {
  // Each of these fails a read instead of refusing the account: an unknown or missing role, or a
  // club id the store rejects.
  const Seed cases[] = {
      {.name = "unknown role", .profileChanges = {{"role", "Président"}}},
      {.name = "no role", .profileRemovals = {QStringLiteral("role")}},
      // The store refuses an identifier that names a sub-path.
      {.name = "store error", .profileChanges = {{"clubId", "club1/students"}}},
  };
  for (const Seed& setup : cases) {
    SCOPED_TRACE(setup.name);
    const QString email = QStringLiteral("%1@club.sn").arg(QString::fromUtf8(setup.name).replace(u' ', u'-'));
    const QString uid = prepare(setup, email);
    AuthGateState gate(session());
    signInThrough(gate, email);
    EXPECT_EQ(gate.status(), Status::Welcome);
    EXPECT_EQ(signedInUid(), uid);
    // Each case ends signed out with events drained, so the next case's gate starts from the
    // welcome page.
    testsupport::wait(authClient().signOut());
    drainEvents();
  }
}

TEST_F(SessionTest, GateOpensTheShellOfAValidAccount) {
  // A club without an active flag is accepted, unlike a profile without one.
  const Seed setup{.name = "club without active flag", .clubRemovals = {QStringLiteral("active")}};
  const QString uid = prepare(setup);
  // The profile is rewritten as a treasurer with no display name or phone; the shell still opens.
  writeDocument(QStringLiteral("users/") + uid, {{"uid", uid},
                                                 {"clubId", "club1"},
                                                 {"email", "awa@club.sn"},
                                                 {"role", "tresorier"},
                                                 {"active", true}});
  AuthGateState gate(session());
  signInThrough(gate);
  ASSERT_EQ(gate.status(), Status::SignedIn);
  EXPECT_EQ(signedInUid(), uid);
  const pages::PageRoute view = gate.view();
  EXPECT_EQ(view.page(), QStringLiteral("AppShellPage"));
  // The role travels as the enum's int value among the route's properties.
  EXPECT_EQ(view.properties().value(QStringLiteral("role")).toInt(), static_cast<int>(models::UserRole::tresorier));
  EXPECT_EQ(view.properties().value(QStringLiteral("club")).value<pages::ClubValue>().name(),
            QStringLiteral("Dojang Velmaron"));
}

TEST_F(SessionTest, GateRestoresASessionSignedInAtStart) {
  createOfficer(QStringLiteral("sec@club.sn"), QStringLiteral("secretaire"));
  signIn(QStringLiteral("sec@club.sn"));
  drainEvents();
  AuthGateState gate(session());
  // A session already signed in makes the gate start in Loading rather than on the welcome page.
  EXPECT_EQ(gate.status(), Status::Loading);
  ASSERT_TRUE(waitUntil([&] { return gate.status() == Status::SignedIn; }));
  EXPECT_EQ(gate.profile()->role, models::UserRole::secretaire);
}

TEST_F(SessionTest, StaleResolutionNeitherShowsNorSignsOutTheNewerAccount) {
  // A's resolution would sign A out; it is superseded by B before it ends.
  prepare({.name = "no profile", .writeProfile = false}, QStringLiteral("a@club.sn"));
  const QString b = createOfficer(QStringLiteral("b@club.sn"), QStringLiteral("secretaire"), QStringLiteral("club2"));
  AuthGateState gate(session());
  ASSERT_TRUE(waitUntil([&] { return gate.status() == Status::Welcome; }, "the welcome page"));
  // userA is a fresh account with no profile, so resolving it would end in a sign-out.
  const auth::AuthUser userA{createAccount(QStringLiteral("c@club.sn")), QStringLiteral("c@club.sn")};
  signIn(QStringLiteral("b@club.sn"));
  // States are fed to the gate directly. A's resolution is started and then overtaken by B's
  // before it can act.
  gate.handleState({userA, std::nullopt});
  gate.handleState({auth::AuthUser{b, QStringLiteral("b@club.sn")}, std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return gate.status() == Status::SignedIn; }));
  EXPECT_EQ(signedInUid(), b);
  EXPECT_EQ(gate.profile()->uid, b);

  // A valid resolution overtaken by a sign-out shows the welcome page, not the shell.
  gate.handleState({auth::AuthUser{b, QStringLiteral("b@club.sn")}, std::nullopt});
  // The signed-out state goes to the gate only; the auth client stays signed in as B, which is why
  // B remains signed in below.
  gate.handleState({std::nullopt, std::nullopt});
  // 150 ms of quiet lets the overtaken resolution finish, so any late switch to the shell would
  // show.
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "the overtaken resolution showing the shell");
  EXPECT_EQ(gate.status(), Status::Welcome);
  EXPECT_EQ(signedInUid(), b);
}

TEST_F(SessionTest, GateLeavesARegistrationInProgressAlone) {
  AuthGateState gate(session());
  ASSERT_TRUE(waitUntil([&] { return gate.status() == Status::Welcome; }, "the welcome page"));
  const QString uid = createAccount(QStringLiteral("new@club.sn"));
  {
    // While this scope lives, the gate takes new states without resolving them; it resolves once
    // the scope ends, when the profile exists.
    services::RegistrationActivity::Scope registering;
    const int before = gate.generation();
    signIn(QStringLiteral("new@club.sn"));
    ASSERT_TRUE(waitUntil([&] { return gate.generation() > before; }, "the sign-in's state at the gate"));
    // No profile yet: resolving now would sign the new president out.
    EXPECT_EQ(gate.status(), Status::Welcome);
    EXPECT_EQ(signedInUid(), uid);
    // The club and profile are written inside the scope, as a registration would, before the gate
    // is allowed to resolve.
    writeDocument(QStringLiteral("clubs/club1"), {{"name", "Nouveau club"}, {"presidentId", uid}, {"active", true}});
    writeDocument(QStringLiteral("users/") + uid,
                  {{"uid", uid}, {"clubId", "club1"}, {"role", "president"}, {"active", true}});
  }
  ASSERT_TRUE(waitUntil([&] { return gate.status() == Status::SignedIn; }));
  EXPECT_EQ(signedInUid(), uid);
}

TEST(RoleRouter, EveryRoleGetsTheShellWithItsRoleAndClub) {
  models::Club club;
  club.id = QStringLiteral("c1");
  club.name = QStringLiteral("Dojang");
  // Every role maps to the same shell; only the role and club properties differ.
  for (models::UserRole role : models::kUserRoles) {
    const pages::PageRoute route = app::dashboardForRole(role, club);
    EXPECT_EQ(route.page(), QStringLiteral("AppShellPage"));
    EXPECT_EQ(route.properties().value(QStringLiteral("role")).toInt(), static_cast<int>(role));
    EXPECT_EQ(route.properties().value(QStringLiteral("club")).value<pages::ClubValue>().club(), club);
  }
}

// ---- sign-in page

class LoginTest : public SessionTest {
 protected:
  void submit(pages::LoginPageState& page, const QString& email, const QString& password = QStringLiteral("secret1")) {
    page.setEmail(email);
    page.setPassword(password);
    // Waiting until busy is false covers both outcomes: a sign-in that runs, or one refused before
    // it starts.
    page.login();
    ASSERT_TRUE(waitUntil([&] { return !page.busy(); }, "the sign-in's end"));
  }
};

TEST_F(LoginTest, EachRefusalSignsOutAndShowsItsSentence) {
  for (const auto& [setup, message] : refusals()) {
    SCOPED_TRACE(setup.name);
    messages.clear();
    const QString email = QStringLiteral("%1@club.sn").arg(QString::fromUtf8(setup.name).replace(u' ', u'-'));
    prepare(setup, email);
    pages::LoginPageState page;
    page.setSession(session());
    submit(page, email);
    // Exactly one message per case, and it is the refusal's sentence from the table.
    EXPECT_EQ(messages, QStringList{message});
    EXPECT_FALSE(signedInUid());
    // A refused sign-in replaces no page, and the typed address stays in the field.
    EXPECT_TRUE(replacements.empty());
    EXPECT_EQ(page.email(), email);
  }
}

TEST_F(LoginTest, ReadFailuresKeepTheAccountSignedIn) {
  const QString uid = prepare({.name = "unknown role", .profileChanges = {{"role", "admin"}}});
  pages::LoginPageState page;
  page.setSession(session());
  submit(page, QStringLiteral("awa@club.sn"));
  // A role the code does not know is reported, but the account stays signed in.
  EXPECT_EQ(messages, QStringList{QStringLiteral("Rôle utilisateur invalide ou absent.")});
  EXPECT_EQ(signedInUid(), uid);
  testsupport::wait(authClient().signOut());

  messages.clear();
  // A club id with a slash names a sub-path, which the store rejects with invalid-argument.
  writeDocument(QStringLiteral("users/") + uid,
                {{"uid", uid}, {"clubId", "club1/x"}, {"role", "president"}, {"active", true}});
  submit(page, QStringLiteral("awa@club.sn"));
  ASSERT_EQ(messages.size(), 1);
  // The store client's own description, with its code.
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("[firestore/invalid-argument]"))) << messages[0].toStdString();
  EXPECT_EQ(signedInUid(), uid);
}

TEST_F(LoginTest, WrongPasswordKeepsTheFields) {
  createOfficer(QStringLiteral("awa@club.sn"));
  pages::LoginPageState page;
  page.setSession(session());
  submit(page, QStringLiteral("awa@club.sn"), QStringLiteral("wrong-one"));
  EXPECT_EQ(messages, QStringList{QStringLiteral("E-mail ou mot de passe incorrect.")});
  EXPECT_EQ(page.password(), QStringLiteral("wrong-one"));
  // A failed sign-in clears busy and leaves the typed password in place.
  EXPECT_FALSE(page.busy());
}

TEST_F(LoginTest, ValidSecretaryReplacesTheStackWithTheShell) {
  createOfficer(QStringLiteral("sec@club.sn"), QStringLiteral("secretaire"));
  pages::LoginPageState page;
  page.setSession(session());
  // Blanks around the address are not part of it.
  submit(page, QStringLiteral("  sec@club.sn  "));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  ASSERT_EQ(replacements.size(), 1u);
  EXPECT_EQ(pageOf(replacements[0].url), QStringLiteral("AppShellPage"));
  EXPECT_EQ(replacements[0].properties.value(QStringLiteral("role")).toInt(),
            static_cast<int>(models::UserRole::secretaire));
  // After the sign-in, the navigator's stack holds the shell alone; nothing remains to go back to.
  EXPECT_EQ(pages::Navigator::instance().pages(), QStringList{QStringLiteral("AppShellPage")});
}

TEST_F(LoginTest, EnterTwiceStartsOneSignIn) {
  createOfficer(QStringLiteral("awa@club.sn"));
  pages::LoginPageState page;
  page.setSession(session());
  page.setEmail(QStringLiteral("awa@club.sn"));
  page.setPassword(QStringLiteral("wrong-one"));
  page.login();
  EXPECT_TRUE(page.busy());
  // This second call comes while the first is still busy and starts nothing, so only one
  // wrong-password message follows.
  page.login();
  ASSERT_TRUE(waitUntil([&] { return !page.busy(); }, "the sign-in's end"));
  EXPECT_EQ(messages.size(), 1);
}

TEST_F(LoginTest, InvalidFormShowsMessagesAndSignsNothingIn) {
  pages::LoginPageState page;
  page.setSession(session());
  page.setEmail(QStringLiteral("awa@club"));
  page.login();
  // The form is checked before any sign-in starts, so busy never turns on and each field gets its
  // own error.
  EXPECT_FALSE(page.busy());
  EXPECT_EQ(page.emailError(), QStringLiteral("Adresse e-mail invalide."));
  EXPECT_EQ(page.passwordError(), QStringLiteral("Le mot de passe est obligatoire."));
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a message about the refused form");
  EXPECT_TRUE(messages.isEmpty());
}

TEST(LoginErrors, AuthenticationCodesHaveTheirSentences) {
  const std::pair<QString, QString> cases[] = {
      {auth::codes::invalidCredential, QStringLiteral("E-mail ou mot de passe incorrect.")},
      {auth::codes::wrongPassword, QStringLiteral("E-mail ou mot de passe incorrect.")},
      {auth::codes::userNotFound, QStringLiteral("E-mail ou mot de passe incorrect.")},
      {auth::codes::invalidEmail, QStringLiteral("Adresse e-mail invalide.")},
      {auth::codes::userDisabled, QStringLiteral("Ce compte Firebase est désactivé.")},
      {auth::codes::tooManyRequests, QStringLiteral("Trop de tentatives. Veuillez patienter avant de réessayer.")},
      {auth::codes::networkRequestFailed, QStringLiteral("Le réseau ne répond pas.")},
  };
  for (const auto& [code, expected] : cases)
    EXPECT_EQ(pages::LoginPageState::authErrorMessage(auth::authError(code, QStringLiteral("Le réseau ne répond pas."))),
              expected)
        << code.toStdString();
  EXPECT_EQ(pages::LoginPageState::authErrorMessage(auth::authError(auth::codes::internalError, {})),
            QStringLiteral("Impossible de se connecter."));
}

// ---- club registration

class RegistrationTest : public SessionTest {
 protected:
  void fill(pages::RegisterClubPageState& page, const QString& email) {
    // The club and president names carry blanks around them, and the phone has a space inside it.
    page.setFields(QStringLiteral("  Dojang Neuf "), QStringLiteral(" Awa Diop "), email, QStringLiteral("77 000"),
                   QStringLiteral("secret1"), QStringLiteral("secret1"));
  }
};

TEST_F(RegistrationTest, SuccessLeavesThePresidentDashboardAloneAndTheGateQuiet) {
  AuthGateState gate(session());
  ASSERT_TRUE(waitUntil([&] { return gate.status() == Status::Welcome; }, "the welcome page"));
  pages::RegisterClubPageState page;
  page.setSession(session());
  fill(page, QStringLiteral("pres@club.sn"));
  page.createClub();
  EXPECT_TRUE(page.busy());
  // The page is still busy from the first call, so this second call adds no second registration or
  // replacement.
  page.createClub();  // ignored while the first runs
  ASSERT_TRUE(waitUntil([&] { return !page.busy(); }));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  ASSERT_EQ(replacements.size(), 1u);
  EXPECT_EQ(pageOf(replacements[0].url), QStringLiteral("PresidentDashboardPage"));
  const auto club = replacements[0].properties.value(QStringLiteral("club")).value<pages::ClubValue>();
  // The club name is stored trimmed: "  Dojang Neuf " becomes "Dojang Neuf".
  EXPECT_EQ(club.name(), QStringLiteral("Dojang Neuf"));
  EXPECT_EQ(pages::Navigator::instance().pages(), QStringList{QStringLiteral("PresidentDashboardPage")});
  // The gate beneath did not sign the new president out while the club was written.
  EXPECT_EQ(signedInUid(), club.club().presidentId);
}

TEST_F(RegistrationTest, AddressInUseIsReportedAndNothingWritten) {
  createAccount(QStringLiteral("taken@club.sn"));
  pages::RegisterClubPageState page;
  page.setSession(session());
  fill(page, QStringLiteral("taken@club.sn"));
  page.createClub();
  ASSERT_TRUE(waitUntil([&] { return !page.busy(); }, "the registration's end"));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Cette adresse e-mail est déjà utilisée.")});
  EXPECT_TRUE(replacements.empty());
  // The clubs collection stays empty, so the refused address left no club behind.
  const auto clubs = testsupport::wait(firestore().collection(QStringLiteral("clubs")).get());
  EXPECT_TRUE(clubs.empty());
}

TEST_F(RegistrationTest, InvalidFormStartsNothing) {
  pages::RegisterClubPageState page;
  page.setSession(session());
  // Blank club name, empty president name, an address without "@", a five-character password, and
  // a confirmation that differs only by a trailing space. The phone "abc" raises no error.
  page.setFields(QStringLiteral("   "), {}, QStringLiteral("x"), QStringLiteral("abc"), QStringLiteral("abcde"),
                 QStringLiteral("abcde "));
  page.createClub();
  EXPECT_FALSE(page.busy());
  EXPECT_EQ(page.clubNameError(), QStringLiteral("Le nom du club est obligatoire."));
  EXPECT_EQ(page.presidentNameError(), QStringLiteral("Le nom du président est obligatoire."));
  EXPECT_EQ(page.emailError(), QStringLiteral("Adresse e-mail invalide."));
  EXPECT_EQ(page.phoneError(), QString());
  EXPECT_EQ(page.passwordError(), QStringLiteral("Le mot de passe doit contenir au moins 6 caractères."));
  EXPECT_EQ(page.confirmationError(), QStringLiteral("Les mots de passe ne correspondent pas."));
}

TEST(RegistrationErrors, MessagesByKindOfFailure) {
  const auto message = [](auto error) {
    return pages::RegisterClubPageState::failureMessage(std::make_exception_ptr(error));
  };
  EXPECT_EQ(message(auth::authError(auth::codes::emailAlreadyInUse, QStringLiteral("x"))),
            QStringLiteral("Cette adresse e-mail est déjà utilisée."));
  EXPECT_EQ(message(auth::authError(auth::codes::invalidEmail, QStringLiteral("x"))),
            QStringLiteral("L’adresse e-mail est invalide."));
  EXPECT_EQ(message(auth::authError(auth::codes::weakPassword, QStringLiteral("x"))),
            QStringLiteral("Le mot de passe est trop faible."));
  // For a network failure, the auth error's own message is shown as it is.
  EXPECT_EQ(message(auth::authError(auth::codes::networkRequestFailed, QStringLiteral("Hors ligne."))),
            QStringLiteral("Hors ligne."));
  EXPECT_EQ(message(auth::authError(auth::codes::internalError, {})),
            QStringLiteral("Erreur lors de la création du compte."));
  // Failures that are not auth errors show "Erreur : " followed by the exception's own
  // description; a store error's description carries its code in brackets.
  EXPECT_EQ(message(platform::GeneralException(QStringLiteral("Le club a été créé mais reste introuvable."))),
            QStringLiteral("Erreur : Exception: Le club a été créé mais reste introuvable."));
  EXPECT_EQ(message(store::storeError(store::codes::unavailable, QStringLiteral("down"))),
            QStringLiteral("Erreur : [firestore/unavailable] La base de données est momentanément indisponible. Réessayez dans un instant."));
}

}  // namespace
