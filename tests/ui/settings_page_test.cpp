// The settings page without a window: its dialogs' contents and checks, the password
// change and the sign-out, on the embedded accounts and store.
#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "page_fixture.h"
#include "pages/components/club_value.h"
#include "pages/settings/settings_page_state.h"
#include "platform/core/errors.h"
#include "platform/store/errors.h"

namespace {

using pages::SettingsPageState;

// Builds a ClubValue with a fixed id and name; only the active flag varies, so the status test can
// see both labels from the same club.
pages::ClubValue clubValue(bool active = true) {
  models::Club club;
  club.id = QStringLiteral("club1");
  club.name = QStringLiteral("Dojang Velmaron");
  club.active = active;
  return pages::ClubValue(club);
}

// Pins the French text for each failure: the recent-login and weak-password codes get fixed
// sentences, while other codes add a prefix to the error's own text, or to the code name when that
// text is empty.
TEST(SettingsMessages, PasswordUpdateFailures) {
  // The lambda turns any error object into an exception_ptr, because passwordFailureMessage only
  // takes a captured exception.
  const auto message = [](auto error) {
    return SettingsPageState::passwordFailureMessage(std::make_exception_ptr(error));
  };
  EXPECT_EQ(message(auth::authError(auth::codes::requiresRecentLogin, QStringLiteral("x"))),
            QStringLiteral("Pour votre sécurité, reconnectez-vous avant de modifier le mot de passe."));
  EXPECT_EQ(message(auth::authError(auth::codes::weakPassword, QStringLiteral("x"))),
            QStringLiteral("Le mot de passe choisi est trop faible."));
  EXPECT_EQ(message(auth::authError(auth::codes::networkRequestFailed, QStringLiteral("Hors ligne."))),
            QStringLiteral("Impossible de modifier le mot de passe : Hors ligne."));
  // With an empty text the code name itself, "internal-error", follows the prefix, so the message
  // never ends right after the colon.
  EXPECT_EQ(message(auth::authError(auth::codes::internalError, {})),
            QStringLiteral("Impossible de modifier le mot de passe : internal-error"));
  // Not an error of the authentication client: its own text, never nothing.
  EXPECT_EQ(message(platform::StateError(QStringLiteral("Aucune application."))),
            QStringLiteral("Impossible de modifier le mot de passe : ") +
                platform::StateError(QStringLiteral("Aucune application.")).text());
}

// A second setClub replaces the first, so the status follows the latest club: active gives "Actif"
// and inactive gives "Inactif".
TEST(SettingsClub, StatusOfTheClub) {
  SettingsPageState page;
  page.setClub(clubValue());
  EXPECT_EQ(page.clubStatus(), QStringLiteral("Actif"));
  EXPECT_EQ(page.clubId(), QStringLiteral("club1"));
  EXPECT_EQ(page.clubName(), QStringLiteral("Dojang Velmaron"));
  page.setClub(clubValue(false));
  EXPECT_EQ(page.clubStatus(), QStringLiteral("Inactif"));
}

// Table-driven over two data places. The local one has a folder and is not online; the online one
// has an empty folder. Each row gives the exact titles and texts the dialogs show.
TEST(SettingsDataPlace, TheDialogsSayWhereTheDataAreKept) {
  const SettingsPageState::DataPlace local{false, QStringLiteral("/home/awa/.local/share/Velmaron")};
  const SettingsPageState::DataPlace online{true, {}};
  struct Case {
    const char* name;
    SettingsPageState::DataPlace place;
    const char* storageTitle;
    const char* storageText;
    const char* syncTitle;
    const char* aboutText;
  };
  const Case cases[] = {
      {"this computer", local, "Sur cet ordinateur",
       "Les données du club sont enregistrées sur cet ordinateur, dans le dossier de données : "
       "/home/awa/.local/share/Velmaron",
       "Aucune synchronisation",
       "Les données du club sont enregistrées sur cet ordinateur, dans le dossier de données : "
       "/home/awa/.local/share/Velmaron"},
      {"online service", online, "Service en ligne", "Les données du club sont enregistrées dans Firebase.",
       "Synchronisation automatique",
       "Les données du club sont gérées de manière sécurisée et synchronisées avec les services Firebase."},
  };
  // A fresh page for each case, so one case's setDataPlace cannot carry over into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsPageState page;
    page.setDataPlace(c.place);
    EXPECT_EQ(page.storageTitle(), QString::fromUtf8(c.storageTitle));
    EXPECT_EQ(page.storageText(), QString::fromUtf8(c.storageText));
    EXPECT_EQ(page.syncTitle(), QString::fromUtf8(c.syncTitle));
    EXPECT_EQ(page.aboutDataText(), QString::fromUtf8(c.aboutText));
    // For the local store, the check also covers syncEntrySubtitle and syncText, which have no
    // expected value in the table.
    if (!c.place.online) {
      // Nothing on this store speaks of an online service or of Firebase.
      for (const QString& text : {page.syncEntrySubtitle(), page.storageTitle(), page.storageText(), page.syncTitle(),
                                  page.syncText(), page.aboutDataText()}) {
        EXPECT_FALSE(text.contains(QStringLiteral("Firebase"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("en ligne et"))) << text.toStdString();
        // The texts must not contain U+0027, the straight apostrophe.
        EXPECT_FALSE(text.contains(u'\'')) << "a straight apostrophe: " << text.toStdString();
      }
    }
  }
  // syncEntrySubtitle and syncText are static, so they can be checked from a DataPlace alone,
  // without a page.
  EXPECT_EQ(SettingsPageState::syncEntrySubtitle(online), QStringLiteral("Données en ligne et synchronisation"));
  EXPECT_EQ(SettingsPageState::syncText(online),
            QStringLiteral("Les données sont synchronisées lorsque la connexion est disponible."));
}

class SettingsTest : public uitest::PageTest {
 protected:
  // Order matters: the page gets the session before the officer signs in, and accountEmail and the
  // profile reads below depend on that signed-in user.
  void SetUp() override {
    PageTest::SetUp();
    page.setSession(session());
    // The returned uid names the users/<uid> profile document. The later tests expect the password
    // "secret1" to open this account.
    m_uid = createOfficer(QStringLiteral("pres@club.sn"));
    signIn(QStringLiteral("pres@club.sn"));
    page.setClub(clubValue());
  }

  QString m_uid;
  SettingsPageState page;
};

// On the embedded store, dataPlace reports not online, and its folder is the fixture's path() made
// absolute with native separators. Both storage texts end with that folder.
TEST_F(SettingsTest, TheEmbeddedStoreNamesItsDataFolder) {
  const SettingsPageState::DataPlace place = page.dataPlace();
  EXPECT_FALSE(place.online);
  EXPECT_EQ(place.folder, QDir::toNativeSeparators(QDir(path()).absolutePath()));
  EXPECT_TRUE(page.storageText().endsWith(place.folder)) << page.storageText().toStdString();
  EXPECT_TRUE(page.aboutDataText().endsWith(place.folder)) << page.aboutDataText().toStdString();
}

// Length is checked before the match. The empty and five-letter cases fail on length even though
// both fields agree. Blanks are not trimmed, so six blanks pass the length check, and " secret1 "
// does not equal "secret1".
TEST_F(SettingsTest, PasswordChecksKeepTheDialogOpenWithTheirMessage) {
  const QString tooShort = QStringLiteral("Le mot de passe doit contenir au moins 6 caractères.");
  const QString differ = QStringLiteral("Les deux mots de passe ne correspondent pas.");
  const struct {
    const char* what;
    QString password;
    QString confirmation;
    // An empty refusal means the submission is accepted and the dialog asks to close.
    QString refusal;  // empty: accepted
  } cases[] = {
      {"empty", {}, {}, tooShort},
      {"five characters", QStringLiteral("abcde"), QStringLiteral("abcde"), tooShort},
      {"five letters and a blank count six", QStringLiteral("abcde "), QStringLiteral("abcde "), {}},
      {"six blanks", QStringLiteral("      "), QStringLiteral("      "), {}},
      {"a letter differs", QStringLiteral("secret1"), QStringLiteral("secret2"), differ},
      {"blanks around the confirmation only", QStringLiteral("secret1"), QStringLiteral(" secret1 "), differ},
      {"equal", QStringLiteral("secret1"), QStringLiteral("secret1"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages are cleared on each round, so the equality check sees only the current case's
    // refusal.
    messages.clear();
    // The spies are made on each round, so their counts start at zero for every case.
    QSignalSpy opened(&page, &SettingsPageState::securityDialogRequested);
    QSignalSpy closing(&page, &SettingsPageState::securityCloseRequested);
    page.showSecurity();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(page.accountEmail(), QStringLiteral("pres@club.sn"));
    // Each opening starts with blank fields and both passwords hidden, even after a refused case
    // left text behind.
    EXPECT_TRUE(page.newPassword().isEmpty());
    EXPECT_TRUE(page.newPasswordHidden() && page.confirmationHidden());
    page.setPasswords(c.password, c.confirmation);
    page.submitPassword();
    if (c.refusal.isEmpty()) {
      EXPECT_EQ(closing.size(), 1);
      EXPECT_TRUE(messages.isEmpty());
    } else {
      EXPECT_EQ(closing.size(), 0);
      EXPECT_EQ(messages, QStringList{c.refusal});
      EXPECT_EQ(page.newPassword(), c.password);  // the dialog keeps its content
    }
    // Closed without confirming: nothing changes.
    page.setPasswords({}, {});
    if (c.refusal.isEmpty()) page.showSecurity();
    page.securityClosed();
  }
  // Waits 150 ms so that an asynchronous password change has time to appear. The old password must
  // still open the account afterwards, so none of these rounds changed it.
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a password change from an unconfirmed dialog");
  EXPECT_TRUE(accountOpens(QStringLiteral("pres@club.sn"), QStringLiteral("secret1")));
}

// The change goes out only once the dialog is closed after an accepted submit. The password is
// stored with its blanks, so the trimmed form and the old password both fail.
TEST_F(SettingsTest, TheNewPasswordIsKeptExactlyAsTyped) {
  page.showSecurity();
  page.setPasswords(QStringLiteral("  abcdef  "), QStringLiteral("  abcdef  "));
  page.submitPassword();
  page.securityClosed();
  EXPECT_TRUE(page.newPassword().isEmpty());  // the fields are released
  // The update is asynchronous, and waitUntil polls until the success message arrives.
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Mot de passe modifié avec succès.")});
  EXPECT_TRUE(accountOpens(QStringLiteral("pres@club.sn"), QStringLiteral("  abcdef  ")));
  EXPECT_FALSE(accountOpens(QStringLiteral("pres@club.sn"), QStringLiteral("abcdef")));
  EXPECT_FALSE(accountOpens(QStringLiteral("pres@club.sn"), QStringLiteral("secret1")));
}

// Fields that are filled and match, but never submitted, must not change the password or post any
// message.
TEST_F(SettingsTest, ClosingWithoutConfirmingChangesNothing) {
  page.showSecurity();
  page.setPasswords(QStringLiteral("abcdefg"), QStringLiteral("abcdefg"));
  page.securityClosed();  // "Annuler" or a tap outside
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a password change or a message");
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(accountOpens(QStringLiteral("pres@club.sn"), QStringLiteral("secret1")));
}

// Here no sign-in is ever recent enough to change the password.
class StaleSignInTest : public SettingsTest {
 protected:
  // Copies the base settings and changes only recentLoginSeconds, so the rest of the fixture setup
  // stays as in SettingsTest.
  cloud::DeploymentSettings settings() override {
    cloud::DeploymentSettings s = SettingsTest::settings();
    s.recentLoginSeconds = -1;
    return s;
  }
};

// The refusal for an old sign-in reaches the user as the same re-login sentence that
// passwordFailureMessage gives, and the password stays "secret1".
TEST_F(StaleSignInTest, AnOldSignInIsAskedToSignInAgain) {
  page.showSecurity();
  page.setPasswords(QStringLiteral("abcdefg"), QStringLiteral("abcdefg"));
  page.submitPassword();
  page.securityClosed();
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages,
            QStringList{QStringLiteral("Pour votre sécurité, reconnectez-vous avant de modifier le mot de passe.")});
  EXPECT_TRUE(accountOpens(QStringLiteral("pres@club.sn"), QStringLiteral("secret1")));
}

// The fallback "Non renseigné" applies only to absent or null name and phone; empty strings stay
// empty. Email falls back to the account's email, and role falls back to "president". In the
// "nulls" case phone is expected as the fallback even though the previous case wrote "", so each
// write replaces the document rather than merging into it.
TEST_F(SettingsTest, ProfileRowsFallBackOnlyForMissingFields) {
  const QString nothing = QStringLiteral("Non renseigné");
  const struct {
    const char* what;
    bool write;
    store::Map profile;
    QString name, email, phone, role;
  } cases[] = {
      {"whole profile", true,
       {{"displayName", "Awa Diop"}, {"email", "awa@club.sn"}, {"phone", "77"}, {"role", "secretaire"}},
       "Awa Diop", "awa@club.sn", "77", "secretaire"},
      {"no name, no role", true, {{"email", "awa@club.sn"}, {"phone", "77"}}, nothing, "awa@club.sn", "77",
       "president"},
      {"empty texts stay empty", true, {{"displayName", ""}, {"email", ""}, {"phone", ""}, {"role", ""}}, "", "", "",
       ""},
      {"nulls fall back", true, {{"displayName", nullptr}, {"email", nullptr}}, nothing, "pres@club.sn", nothing,
       "president"},
      {"no profile document", false, {}, nothing, "pres@club.sn", nothing, "president"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.write)
      writeDocument(QStringLiteral("users/") + m_uid, c.profile);
    else
      testsupport::wait(firestore().doc(QStringLiteral("users/") + m_uid).remove());
    QSignalSpy opened(&page, &SettingsPageState::profileDialogRequested);
    page.showPresidentProfile();
    // The profile is read asynchronously, and the dialog is requested only after that read ends.
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(page.profileName(), c.name);
    EXPECT_EQ(page.profileEmail(), c.email);
    EXPECT_EQ(page.profilePhone(), c.phone);
    EXPECT_EQ(page.profileRole(), c.role);
  }
  // None of the profile shapes above may raise an error message.
  EXPECT_TRUE(messages.isEmpty());
}

// A number where text is expected makes the profile load fail. The user gets one message with the
// load prefix and some detail after it, and no dialog opens.
TEST_F(SettingsTest, AProfileFieldThatIsNotTextIsReportedWithoutADialog) {
  writeDocument(QStringLiteral("users/") + m_uid, {{"displayName", 12}, {"role", "president"}});
  QSignalSpy opened(&page, &SettingsPageState::profileDialogRequested);
  page.showPresidentProfile();
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Impossible de charger le profil : "))) << messages[0].toStdString();
  EXPECT_GT(messages[0].size(), QStringLiteral("Impossible de charger le profil : ").size());
  EXPECT_EQ(opened.size(), 0);
}

// With nobody signed in, both the profile and the security requests do nothing silently, and no
// message is posted even after the wait.
TEST_F(SettingsTest, NobodySignedInOpensNothing) {
  testsupport::wait(authClient().signOut());
  QSignalSpy profile(&page, &SettingsPageState::profileDialogRequested);
  QSignalSpy security(&page, &SettingsPageState::securityDialogRequested);
  page.showPresidentProfile();
  page.showSecurity();
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a dialog opened for nobody");
  EXPECT_EQ(profile.size(), 0);
  EXPECT_EQ(security.size(), 0);
  EXPECT_TRUE(messages.isEmpty());
}

// Each showNotifications sets all three switches back to true. The flags are Qt properties, so
// they are set and read by name; paymentAlerts is checked even though it was never turned off.
TEST_F(SettingsTest, NotificationSwitchesAreAllOnAtEachOpening) {
  QSignalSpy opened(&page, &SettingsPageState::notificationsDialogRequested);
  page.showNotifications();
  page.setProperty("attendanceAlerts", false);
  page.setProperty("gradeAlerts", false);
  page.showNotifications();
  EXPECT_EQ(opened.size(), 2);
  for (const char* flag : {"attendanceAlerts", "paymentAlerts", "gradeAlerts"})
    EXPECT_TRUE(page.property(flag).toBool()) << flag;
}

// signOut replaces the whole navigator stack with LoginPage alone and clears the signed-in user.
TEST_F(SettingsTest, SignOutLeavesTheSignInPageAlone) {
  page.signOut();
  ASSERT_TRUE(waitUntil([&] { return !replacements.empty(); }));
  EXPECT_EQ(pageOf(replacements.back().url), QStringLiteral("LoginPage"));
  EXPECT_EQ(pages::Navigator::instance().pages(), QStringList{QStringLiteral("LoginPage")});
  EXPECT_FALSE(signedInUid());
}

}  // namespace
