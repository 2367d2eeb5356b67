// The team page, the officer account forms and their creation chain, without a
// window, on the embedded accounts and store.
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

#include "../records/records_fixture.h"
#include "page_fixture.h"
#include "pages/components/club_value.h"
#include "pages/team/officer_account_creation.h"
#include "pages/team/officer_form_state.h"
#include "pages/team/team_management_page_state.h"
#include "platform/core/errors.h"
#include "services/team_auth_service.h"

namespace {

using models::UserRole;
using pages::OfficerFormState;
using Role = pages::OfficerFormState::Role;

// An active club1 named "Dojang Velmaron". The tests compare pages against a freshly built value,
// so they rely on ClubValue's equality.
pages::ClubValue clubValue() {
  models::Club club;
  club.id = QStringLiteral("club1");
  club.name = QStringLiteral("Dojang Velmaron");
  club.active = true;
  return pages::ClubValue(club);
}

// Each row goes to the static validators as a QVariant and to setFields as a string, where a null
// QVariant becomes empty. The rows show that a non-breaking space counts as blank and that a phone
// is only checked for presence. They also show that the address is trimmed, that each role has its
// own short-password message, and that six spaces pass because the password is not trimmed.
TEST(OfficerFormRules, EachFieldsMessages) {
  const QString sixChars = QStringLiteral("Le mot de passe doit contenir au moins 6 caractères.");
  const struct {
    const char* what;
    Role role;
    QVariant name, phone, email, password, confirmation;
    QString nameError, phoneError, emailError, passwordError, confirmationError;
  } cases[] = {
      {"all valid", Role::Secretary, "Awa", "77", "a@b.sn", "secret", "secret", {}, {}, {}, {}, {}},
      {"blanks only and none", Role::Secretary, " \u00A0 ", QVariant(), QVariant(), QVariant(), QVariant(),
       "Le nom est obligatoire.", "Le téléphone est obligatoire.", "L’adresse e-mail est obligatoire.",
       "Le mot de passe est obligatoire.", "La confirmation est obligatoire."},
      {"phone of letters, address with blanks around", Role::Secretary, "Awa", "abc", "  a@b.sn  ", "secret",
       "secret", {}, {}, {}, {}, {}},
      {"no dot after the at sign", Role::Secretary, "Awa", "77", "a@bsn", "secret", "secret", {}, {},
       "Adresse e-mail invalide.", {}, {}},
      {"blank inside the address", Role::Secretary, "Awa", "77", "a b@c.sn", "secret", "secret", {}, {},
       "Adresse e-mail invalide.", {}, {}},
      {"five characters, secretary", Role::Secretary, "Awa", "77", "a@b.sn", "abcde", "abcde", {}, {}, {}, sixChars,
       {}},
      {"five characters, treasurer", Role::Treasurer, "Awa", "77", "a@b.sn", "abcde", "abcde", {}, {}, {},
       "Minimum 6 caractères.", {}},
      {"six blanks pass", Role::Treasurer, "Awa", "77", "a@b.sn", "      ", "      ", {}, {}, {}, {}, {}},
      {"confirmation with a trailing blank", Role::Secretary, "Awa", "77", "a@b.sn", "secret", "secret ", {}, {},
       {}, {}, "Les mots de passe ne correspondent pas."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh form for each row, so the previous row's role and password do not carry over.
    OfficerFormState form;
    form.setRole(c.role);
    form.setFields(c.name.toString(), c.phone.toString(), c.email.toString(), c.password.toString(),
                   c.confirmation.toString());
    EXPECT_EQ(OfficerFormState::validateName(c.name), c.nameError);
    EXPECT_EQ(OfficerFormState::validatePhone(c.phone), c.phoneError);
    EXPECT_EQ(OfficerFormState::validateEmail(c.email), c.emailError);
    // Password and confirmation are checked on the form itself. The "secret " row fails against
    // the stored "secret", so the confirmation is compared with the form's password, not read
    // alone.
    EXPECT_EQ(form.validatePassword(c.password), c.passwordError);
    EXPECT_EQ(form.validateConfirmation(c.confirmation), c.confirmationError);
  }
}

TEST(TeamLayout, WidthsWhereTheLayoutsChange) {
  // Two columns from 800 wide, one column at 799.
  EXPECT_EQ(pages::TeamManagementPageState::cardColumns(800), 2);
  EXPECT_EQ(pages::TeamManagementPageState::cardColumns(799), 1);
  // At width 1000 (two columns), (1020 − 20) / 2 = 500 and the height is 500 / 1.65. At 799 (one
  // column), the height is 760 / 1.9, with no spacing taken off.
  EXPECT_DOUBLE_EQ(pages::TeamManagementPageState::cardHeight(1020, 20, 1000), 500 / 1.65);
  EXPECT_DOUBLE_EQ(pages::TeamManagementPageState::cardHeight(760, 20, 799), 760 / 1.9);
  EXPECT_TRUE(OfficerFormState::wideLayout(900));
  EXPECT_FALSE(OfficerFormState::wideLayout(899));
}

TEST(OfficerFormMessages, MissingAccountAndOtherFailures) {
  using pages::OfficerAccountCreation;
  // Wraps each error the way a thrown one would be caught, because failureMessage takes an
  // exception_ptr.
  const auto message = [](auto error) { return OfficerAccountCreation::failureMessage(std::make_exception_ptr(error)); };
  EXPECT_EQ(message(platform::GeneralException(OfficerAccountCreation::missingAccountMessage(UserRole::secretaire))),
            QStringLiteral("Erreur : Exception: Impossible de récupérer le compte Firebase du Secrétaire."));
  EXPECT_EQ(message(platform::GeneralException(OfficerAccountCreation::missingAccountMessage(UserRole::tresorier))),
            QStringLiteral("Erreur : Exception: Impossible de récupérer le compte Firebase du Trésorier."));
  // Known auth codes map to fixed French text and ignore the error's own message "x". The internal
  // error falls back to the generic creation message.
  EXPECT_EQ(message(auth::authError(auth::codes::emailAlreadyInUse, QStringLiteral("x"))),
            QStringLiteral("Cette adresse e-mail est déjà utilisée."));
  EXPECT_EQ(message(auth::authError(auth::codes::invalidEmail, QStringLiteral("x"))),
            QStringLiteral("L’adresse e-mail est invalide."));
  EXPECT_EQ(message(auth::authError(auth::codes::weakPassword, QStringLiteral("x"))),
            QStringLiteral("Le mot de passe est trop faible."));
  EXPECT_EQ(message(auth::authError(auth::codes::internalError, {})),
            QStringLiteral("Erreur lors de la création du compte."));
  // Store errors are shown with their code in brackets and the store's French wording, not the raw
  // "refused" text.
  EXPECT_EQ(message(store::storeError(store::codes::permissionDenied, QStringLiteral("refused"))),
            QStringLiteral("Erreur : [firestore/permission-denied] Vous n’avez pas les droits nécessaires pour cette opération."));
  EXPECT_EQ(OfficerAccountCreation::successMessage(UserRole::secretaire),
            QStringLiteral("Le compte du Secrétaire a été créé avec succès."));
  EXPECT_EQ(OfficerAccountCreation::successMessage(UserRole::tresorier),
            QStringLiteral("Le compte du Trésorier a été créé avec succès."));
}

class TeamPagesTest : public uitest::PageTest {
 protected:
  // Every test starts with the president created and signed in. m_president keeps the uid that
  // later checks compare against.
  void SetUp() override {
    PageTest::SetUp();
    m_president = createOfficer(QStringLiteral("pres@club.sn"));
    signIn(QStringLiteral("pres@club.sn"));
  }

  // Creating an officer account must not replace the president's session or leave an extra sign-in
  // open.
  void expectPresidentStillSignedIn() {
    EXPECT_EQ(signedInUid(), m_president);
    EXPECT_EQ(localBackend().openSignIns(), 0);
  }

  std::vector<store::DocumentSnapshot> profiles() {
    // Reads every profile under "users", including the president's own.
    return testsupport::wait(firestore().collection(QStringLiteral("users")).get());
  }

  // The form pushed over the shell, as the team page opens it.
  void openForm(const char* page) {
    // A temporary page state is used only to push the form. The push raises the Navigator's depth
    // from 1 to 2, which the tests then check.
    pages::TeamManagementPageState team;
    team.setClub(clubValue());
    if (QByteArray(page) == "AddSecretaryPage")
      team.openSecretaryForm();
    else
      team.openTreasurerForm();
  }

  QString m_president;
};

TEST_F(TeamPagesTest, TeamPageOpensEachFormWithTheClub) {
  pages::TeamManagementPageState team;
  team.setClub(clubValue());
  QVariantMap pushed;
  // Keeps the properties of the last push, the treasurer form's, so the club check below is
  // against the second form.
  const auto c = QObject::connect(&pages::Navigator::instance(), &pages::Navigator::pushRequested,
                                  [&](const QUrl&, const QVariantMap& properties) { pushed = properties; });
  team.openSecretaryForm();
  team.openTreasurerForm();
  // Disconnected before `pushed` goes out of scope.
  QObject::disconnect(c);
  ASSERT_EQ(pushes.size(), 2);
  EXPECT_EQ(pageOf(pushes[0]), QStringLiteral("AddSecretaryPage"));
  EXPECT_EQ(pageOf(pushes[1]), QStringLiteral("AddTreasurerPage"));
  EXPECT_EQ(pushed.value(QStringLiteral("club")).value<pages::ClubValue>(), clubValue());
}

TEST_F(TeamPagesTest, EachFormCreatesAnActiveTrimmedProfileAndClosesItself) {
  const struct {
    const char* page;
    Role role;
    const char* email;
    const char* storedRole;
    QString success;
  } cases[] = {
      {"AddSecretaryPage", Role::Secretary, "sec@club.sn", "secretaire",
       QStringLiteral("Le compte du Secrétaire a été créé avec succès.")},
      {"AddTreasurerPage", Role::Treasurer, "tres@club.sn", "tresorier",
       QStringLiteral("Le compte du Trésorier a été créé avec succès.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    messages.clear();
    // messages is cleared so each case sees only its own success message.
    openForm(c.page);
    ASSERT_EQ(pages::Navigator::instance().depth(), 2);
    OfficerFormState form;
    form.setSession(session());
    form.setRole(c.role);
    form.setClub(clubValue());
    const QString email = QString::fromUtf8(c.email);
    // The name, phone and address are padded with spaces and a non-breaking space to check
    // trimming. The password keeps its blanks.
    form.setFields(QStringLiteral("  Moussa Sarr\u00A0"), QStringLiteral(" 77 123 45 67 "),
                   QStringLiteral("  ") + email + QStringLiteral(" "), QStringLiteral(" pass 1"),
                   QStringLiteral(" pass 1"));
    form.create();
    // create() sets busy at once. The second call while busy must not start a second creation, and
    // the single message and single profile below show it did not.
    EXPECT_TRUE(form.busy());
    form.create();  // ignored while the first runs
    ASSERT_TRUE(waitUntil([&] { return !form.busy(); }));
    EXPECT_EQ(messages, QStringList{c.success});
    // The form pops itself on success, taking the depth back to 1.
    EXPECT_EQ(pages::Navigator::instance().depth(), 1);  // the form closed itself
    expectPresidentStillSignedIn();

    // One profile besides the president's: trimmed, active, in the president's club.
    std::optional<store::Map> stored;
    for (const store::DocumentSnapshot& doc : profiles())
      if (doc.id() != m_president) {
        ASSERT_FALSE(stored) << "a second profile";
        stored = doc.data();
        // Each profile's document id equals its stored uid.
        EXPECT_EQ(doc.get(QStringLiteral("uid")).toString(), doc.id());
      }
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("displayName"), store::Value("Moussa Sarr"));
    EXPECT_EQ(stored->value("phone"), store::Value("77 123 45 67"));
    EXPECT_EQ(stored->value("email"), store::Value(email));
    EXPECT_EQ(stored->value("clubId"), store::Value("club1"));
    EXPECT_EQ(stored->value("role"), store::Value(c.storedRole));
    EXPECT_EQ(stored->value("active"), store::Value(true));
    // The password was kept exactly as typed.
    EXPECT_TRUE(accountOpens(email, QStringLiteral(" pass 1")));
    EXPECT_FALSE(accountOpens(email, QStringLiteral("pass 1")));
    // Removes this case's profile, so the next case again finds only one profile besides the
    // president's.
    testsupport::wait(firestore().doc(QStringLiteral("users/") + stored->value("uid").toString()).remove());
  }
}

TEST_F(TeamPagesTest, AddressInUseIsReportedTheFormKeptAndNoProfileWritten) {
  createAccount(QStringLiteral("taken@club.sn"));
  // Signs in as the president again before the form runs, so the final check compares against that
  // uid.
  signIn(QStringLiteral("pres@club.sn"));
  openForm("AddSecretaryPage");
  OfficerFormState form;
  form.setSession(session());
  form.setClub(clubValue());
  form.setFields(QStringLiteral("Awa"), QStringLiteral("77"), QStringLiteral("taken@club.sn"),
                 QStringLiteral("secret1"), QStringLiteral("secret1"));
  form.create();
  ASSERT_TRUE(waitUntil([&] { return !form.busy(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Cette adresse e-mail est déjà utilisée.")});
  // On failure the form stays pushed (depth 2) and keeps the typed address, and only the
  // president's profile exists.
  EXPECT_EQ(pages::Navigator::instance().depth(), 2);
  EXPECT_EQ(form.property("email").toString(), QStringLiteral("taken@club.sn"));
  EXPECT_EQ(profiles().size(), 1u);
  expectPresidentStillSignedIn();
}

TEST_F(TeamPagesTest, AnInvalidFormStartsNothing) {
  openForm("AddTreasurerPage");
  OfficerFormState form;
  form.setSession(session());
  form.setRole(Role::Treasurer);
  // The phone is empty as well, but only the four errors below are checked. "abc" gets the
  // treasurer's short message.
  form.setFields({}, {}, QStringLiteral("x@y"), QStringLiteral("abc"), QStringLiteral("abd"));
  form.create();
  // Validation fails synchronously, so busy never becomes true.
  EXPECT_FALSE(form.busy());
  EXPECT_EQ(form.displayNameError(), QStringLiteral("Le nom est obligatoire."));
  EXPECT_EQ(form.emailError(), QStringLiteral("Adresse e-mail invalide."));
  EXPECT_EQ(form.passwordError(), QStringLiteral("Minimum 6 caractères."));
  EXPECT_EQ(form.confirmationError(), QStringLiteral("Les mots de passe ne correspondent pas."));
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a message or an account from the refused form");
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(pages::Navigator::instance().depth(), 2);
  // No sign-in was ever opened, so no account creation began.
  EXPECT_EQ(localBackend().openSignIns(), 0);
}

TEST_F(TeamPagesTest, ClosingTheFormMidwayStillCreatesAndReports) {
  openForm("AddTreasurerPage");
  auto form = std::make_unique<OfficerFormState>();
  form->setSession(session());
  form->setRole(Role::Treasurer);
  form->setClub(clubValue());
  form->setFields(QStringLiteral("Awa"), QStringLiteral("77"), QStringLiteral("late@club.sn"),
                  QStringLiteral("secret1"), QStringLiteral("secret1"));
  form->create();
  // The form is popped and then destroyed while creation is still running.
  pages::Navigator::instance().pop();  // the back arrow
  form.reset();
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Le compte du Trésorier a été créé avec succès.")});
  // The completed creation does not pop another page, so the depth stays at 1.
  EXPECT_EQ(pages::Navigator::instance().depth(), 1);  // nothing else was closed
  // The president's profile plus the new treasurer's.
  EXPECT_EQ(profiles().size(), 2u);
  EXPECT_TRUE(accountOpens(QStringLiteral("late@club.sn"), QStringLiteral("secret1")));
  expectPresidentStillSignedIn();
}

// The creation chain over a store that refuses profile writes.
class RefusedProfileTest : public TeamPagesTest {
 protected:
  void SetUp() override {
    TeamPagesTest::SetUp();
    // The no-op deleter leaves the real backend to firestore(), which owns it.
    std::shared_ptr<store::StoreBackend> inner(&firestore().backend(),
                                               [](store::StoreBackend*) {});
    m_backend = std::make_shared<recordstest::ScriptedBackend>(inner);
    // Any commit that touches "users/" throws permission-denied, so the account is created in auth
    // but its profile write fails.
    m_backend->onCommit = [](const std::vector<store::Write>& writes) {
      for (const store::Write& w : writes)
        if (w.path.startsWith(QStringLiteral("users/")))
          throw store::storeError(store::codes::permissionDenied, QStringLiteral("refused"));
    };
  }
  void TearDown() override {
    // The scripted backend is released before the base teardown, because it points at the base
    // fixture's backend.
    m_backend.reset();
    TeamPagesTest::TearDown();
  }
  pages::OfficerAccountCreation creation() {
    // The same chain as the forms use, but its profile writes go through the scripted store, while
    // accounts still use the session's team accounts.
    return pages::OfficerAccountCreation(services::TeamService(services::UserService(store::DocumentStore(m_backend))),
                                         session()->teamAccounts());
  }
  pages::OfficerAccountRequest request(const QString& email) {
    // A treasurer request in club1 named Awa with phone "77" and password "secret1". Only the
    // email varies.
    return {UserRole::tresorier, QStringLiteral("club1"), QStringLiteral("Awa"), email, QStringLiteral("77"),
            QStringLiteral("secret1")};
  }

  std::shared_ptr<recordstest::ScriptedBackend> m_backend;
};

TEST_F(RefusedProfileTest, TheNewAccountIsRemovedBeforeTheErrorShows) {
  bool accountGoneWhenShown = false;
  // Checks, at the moment the snackbar shows the error, that the new account can no longer sign
  // in. This proves it was removed before the message appeared.
  const auto c = QObject::connect(&pages::Snackbar::instance(), &pages::Snackbar::messageShown, [&] {
    accountGoneWhenShown = !accountOpens(QStringLiteral("undo@club.sn"), QStringLiteral("secret1"));
  });
  // run() resolves to false on failure. The padded address is trimmed before use.
  EXPECT_FALSE(testsupport::wait(creation().run(request(QStringLiteral(" undo@club.sn ")))));
  QObject::disconnect(c);
  EXPECT_EQ(messages, QStringList{QStringLiteral("Erreur : [firestore/permission-denied] Vous n’avez pas les droits nécessaires pour cette opération.")});
  EXPECT_TRUE(accountGoneWhenShown);
  EXPECT_EQ(profiles().size(), 1u);
  expectPresidentStillSignedIn();

  // The address is free again.
  m_backend->onCommit = nullptr;
  messages.clear();
  EXPECT_TRUE(testsupport::wait(creation().run(request(QStringLiteral("undo@club.sn")))));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Le compte du Trésorier a été créé avec succès.")});
  EXPECT_TRUE(accountOpens(QStringLiteral("undo@club.sn"), QStringLiteral("secret1")));
  expectPresidentStillSignedIn();
}

}  // namespace
