// The president's team and settings pages in the real window, driven by mouse clicks
// and typing: a treasurer created through the form signs in, a password changes, and
// the settings' sign-out ends on the sign-in page.
#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <QDir>
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

// Adds form, snackbar and lookup helpers to WindowTest. The helpers end in ASSERT_* checks, which
// only return from the helper itself, so the tests call them inside ASSERT_NO_FATAL_FAILURE to
// stop at the first failed step.
class TeamWindowTest : public uitest::WindowTest {
 protected:
  // Creates the officer and signs it in before the window loads, so the window opens straight on
  // that account's shell.
  void openPresidentShell(int width = 1280, int height = 800) {
    createOfficer(QStringLiteral("pres@club.sn"));
    signIn(QStringLiteral("pres@club.sn"));
    openWindow(width, height);
    ASSERT_TRUE(waitFor([&] { return shellReady(); }));
  }

  // Clicks the rail entry labelled `label`, then waits until the shell's pane shows a page of QML
  // type `page`, or a type derived from it, with no stack transition running.
  void openEntry(const QString& label, const char* page) {
    QQuickItem* entry = railEntry(label);
    ASSERT_NE(entry, nullptr) << label.toStdString();
    click(entry);
    ASSERT_TRUE(waitFor([&] { return isA(shellPage(), page) && settled(); })) << page;
  }

  // Clicks into the text field labelled `label` and types `typed`.
  void typeInto(const QString& label, const QString& typed, const char* within) {
    // The lookup runs inside the wait because a form or popup that was just opened may not have
    // built its fields yet. The match is the FormField box, and the item to click is the one in
    // its `field` property.
    QQuickItem* field = nullptr;
    ASSERT_TRUE(waitFor([&] {
      QQuickItem* box = find([&](QQuickItem* item) {
        // Limiting the search to items under `within` stops a field with the same label elsewhere
        // in the window from being taken.
        return isA(item, "FormField") && item->property("label").toString() == label && hasAncestor(item, within);
      });
      field = box ? box->property("field").value<QQuickItem*>() : nullptr;
      return field != nullptr;
    })) << label.toStdString();
    click(field);
    // Key clicks go to the window's focused item, so typing starts only once the field has active
    // focus.
    ASSERT_TRUE(waitFor([&] { return field->hasActiveFocus(); })) << label.toStdString();
    // Replaces what the field holds.
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window(), Qt::Key_Delete);
    // Each character is sent as one key click of its Latin-1 code, and every text typed in this
    // file is plain ASCII.
    for (const QChar ch : typed) QTest::keyClick(window(), ch.toLatin1());
    // Comparing the whole text catches a lost or extra key. Together with the select-all and
    // delete, a second call on the same field ends up holding only the new text.
    ASSERT_TRUE(waitFor([&] { return field->property("text").toString() == typed; })) << label.toStdString();
  }

  // Needs the exact message on screen inside a SnackbarHost, so it turns false while the snackbar
  // is hidden or faded out.
  bool snackbarShows(const QString& message) const { return text(message, "SnackbarHost") != nullptr; }

  // Returns the first on-screen item, depth first, with that objectName, or nullptr. An item that
  // is closed or hidden is not found, which is how the tests see a dialog go.
  QQuickItem* named(const char* objectName) const {
    return find([&](QQuickItem* item) { return item->objectName() == QLatin1String(objectName); });
  }
};

TEST_F(TeamWindowTest, ATreasurerCreatedThroughTheFormSignsIn) {
  ASSERT_NO_FATAL_FAILURE(openPresidentShell());
  ASSERT_NO_FATAL_FAILURE(openEntry(QStringLiteral("Gestion de l'équipe"), "TeamManagementPage"));
  QQuickItem* card = named("treasurerCard");
  ASSERT_NE(card, nullptr);
  click(card);
  // The add form is pushed over the shell, so it is read from the window's stack rather than from
  // the shell's pane.
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "AddTreasurerPage") && settled(); }));

  // Pressed empty: the messages show under the fields and nothing is created.
  click(named("createOfficerButton"));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Le nom est obligatoire."), "AddTreasurerPage"); }));

  ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("Nom complet"), QStringLiteral("Moussa Sarr"), "AddTreasurerPage"));
  ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("Numéro de téléphone"), QStringLiteral("771234567"), "AddTreasurerPage"));
  ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("Adresse e-mail"), QStringLiteral("tres@club.sn"), "AddTreasurerPage"));
  ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("Mot de passe"), QStringLiteral("tresor1"), "AddTreasurerPage"));
  ASSERT_NO_FATAL_FAILURE(
      typeInto(QStringLiteral("Confirmer le mot de passe"), QStringLiteral("tresor1"), "AddTreasurerPage"));
  click(named("createOfficerButton"));

  // The form closes over the team page and the message stays.
  ASSERT_TRUE(waitFor([&] { return pages::Navigator::instance().depth() == 1 && settled(); }));
  // Depth 1 means the form was popped, leaving the shell, whose pane still shows the team page.
  EXPECT_TRUE(isA(shellPage(), "TeamManagementPage"));
  EXPECT_TRUE(waitFor([&] { return snackbarShows(QStringLiteral("Le compte du Trésorier a été créé avec succès.")); }));
  // `messages` must equal a list holding only this string, so any second message fails the test.
  EXPECT_EQ(messages, QStringList{QStringLiteral("Le compte du Trésorier a été créé avec succès.")});
  ASSERT_TRUE(signedInUid());

  // Signed out through the rail, the treasurer signs in on the sign-in page.
  click(text(QStringLiteral("Déconnexion"), "NavigationRail"));
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "LoginPage") && settled(); }));
  ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("Adresse e-mail"), QStringLiteral("tres@club.sn"), "LoginPage"));
  ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("Mot de passe"), QStringLiteral("tresor1"), "LoginPage"));
  click(text(QStringLiteral("SE CONNECTER"), "LoginPage"));
  ASSERT_TRUE(waitFor([&] { return isA(shellPage(), "TreasurerDashboardPage") && settled(); }));
  EXPECT_NE(text(QStringLiteral("Trésorier"), "NavigationRail"), nullptr);
}

TEST_F(TeamWindowTest, RoleCardsStandSideBySideOnlyWhenThePageIsWide) {
  createOfficer(QStringLiteral("pres@club.sn"));
  // There is one pass per width: at 1280 the two cards share a row, and at 1024 they are stacked.
  // The officer is created once, while each pass signs in and opens its own window.
  for (const auto& [width, sideBySide] : {std::pair{1280, true}, std::pair{1024, false}}) {
    SCOPED_TRACE(width);
    signIn(QStringLiteral("pres@club.sn"));
    openWindow(width, 1300);  // tall enough for both cards one above the other
    ASSERT_TRUE(waitFor([&] { return shellReady(); }));
    ASSERT_NO_FATAL_FAILURE(openEntry(QStringLiteral("Gestion de l'équipe"), "TeamManagementPage"));
    QQuickItem* secretary = named("secretaryCard");
    QQuickItem* treasurer = named("treasurerCard");
    ASSERT_TRUE(secretary && treasurer);
    // Where the grid put them, whatever the hover lift.
    const QPointF a = secretary->parentItem()->mapToScene(secretary->position());
    const QPointF b = treasurer->parentItem()->mapToScene(treasurer->position());
    // With the tops rounded to whole pixels, equal values mean the cards sit in the same row.
    EXPECT_EQ(qRound(a.y()) == qRound(b.y()), sideBySide) << a.y() << " " << b.y();
    // Side by side, the treasurer's card lies to the right of the secretary's; when stacked, its
    // left edge must not lie further right.
    EXPECT_EQ(b.x() > a.x(), sideBySide) << a.x() << " " << b.x();
    // Destroys the window and runs the queued deletions before signing out, so the next pass
    // starts with no window and no session.
    m_engine.reset();
    drainEvents();
    testsupport::wait(authClient().signOut());
  }
}

TEST_F(TeamWindowTest, ACardRisesUnderThePointerAndNeitherStaysRaisedOnceItLeaves) {
  ASSERT_NO_FATAL_FAILURE(openPresidentShell());
  ASSERT_NO_FATAL_FAILURE(openEntry(QStringLiteral("Gestion de l'équipe"), "TeamManagementPage"));
  QQuickItem* secretary = named("secretaryCard");
  QQuickItem* treasurer = named("treasurerCard");
  ASSERT_TRUE(secretary && treasurer);
  // Relies on the hover effects that the fixture turns on. The card's `lift` must pass 3.9 while
  // the pointer rests on it.
  hover(secretary);
  EXPECT_TRUE(waitFor([&] { return secretary->property("lift").toReal() > 3.9; }));
  // Quickly across the other card and out over the header band.
  hover(treasurer);
  QTest::mouseMove(window(), QPoint(window()->width() - 10, 120));
  // Both lifts must come back to exactly 0, so a partial lift left from the quick pass fails the
  // test.
  EXPECT_TRUE(waitFor([&] {
    return secretary->property("lift").toReal() == 0 && treasurer->property("lift").toReal() == 0;
  }));
  EXPECT_FALSE(secretary->property("raised").toBool() || treasurer->property("raised").toBool());
}

TEST_F(TeamWindowTest, ThePresidentChangesThePasswordInTheSecurityDialog) {
  ASSERT_NO_FATAL_FAILURE(openPresidentShell());
  ASSERT_NO_FATAL_FAILURE(openEntry(QStringLiteral("Paramètres"), "SettingsPage"));
  click(text(QStringLiteral("Sécurité"), "SettingsPage"));
  // The dialog is found by its title anywhere in the window, because as a popup its items do not
  // lie inside the settings page.
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Sécurité du compte")) != nullptr; }));
  EXPECT_NE(text(QStringLiteral("pres@club.sn")), nullptr);

  // Too short: the message shows and the dialog stays.
  ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("Nouveau mot de passe"), QStringLiteral("abc"), "QQuickPopupItem"));
  click(named("changePasswordButton"));
  ASSERT_TRUE(waitFor([&] {
    return snackbarShows(QStringLiteral("Le mot de passe doit contenir au moins 6 caractères."));
  }));
  EXPECT_NE(text(QStringLiteral("Sécurité du compte")), nullptr);

  // typeInto's select-all and delete replace the three rejected characters with the new password.
  ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("Nouveau mot de passe"), QStringLiteral("abcnouveau"), "QQuickPopupItem"));
  ASSERT_NO_FATAL_FAILURE(
      typeInto(QStringLiteral("Confirmer le mot de passe"), QStringLiteral("abcnouveau"), "QQuickPopupItem"));
  click(named("changePasswordButton"));
  ASSERT_TRUE(waitFor([&] { return snackbarShows(QStringLiteral("Mot de passe modifié avec succès.")); }));
  EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("Sécurité du compte")) == nullptr; }));

  // The new password opens the account, the old one no longer does.
  testsupport::wait(authClient().signOut());
  // A refused sign-in comes out of signIn as a thrown platform::CloudException.
  EXPECT_THROW(signIn(QStringLiteral("pres@club.sn"), QStringLiteral("secret1")), platform::CloudException);
  EXPECT_NO_THROW(signIn(QStringLiteral("pres@club.sn"), QStringLiteral("abcnouveau")));
}

TEST_F(TeamWindowTest, OnThisComputerTheDialogsNameTheDataFolder) {
  ASSERT_NO_FATAL_FAILURE(openPresidentShell());
  ASSERT_NO_FATAL_FAILURE(openEntry(QStringLiteral("Paramètres"), "SettingsPage"));
  // Absolute and with the platform's separators; the dialog's text must end with exactly this form
  // of the path.
  const QString folder = QDir::toNativeSeparators(QDir(path()).absolutePath());
  click(text(QStringLiteral("Synchronisation"), "SettingsPage"));
  QQuickItem* storage = nullptr;
  // The assignment inside the wait keeps the item found on the pass that succeeds.
  ASSERT_TRUE(waitFor([&] { return (storage = named("storageText")) != nullptr; }));
  EXPECT_TRUE(storage->property("text").toString().endsWith(folder)) << storage->property("text").toString().toStdString();
  EXPECT_NE(text(QStringLiteral("Sur cet ordinateur")), nullptr);
  EXPECT_EQ(text(QStringLiteral("Les données du club sont enregistrées dans Firebase.")), nullptr);
  click(text(QStringLiteral("Fermer")));
  ASSERT_TRUE(waitFor([&] { return named("storageText") == nullptr; }));

  // Waits until every popup is at rest, so the next click lands on the settings page's entry.
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the dialog's closing transition"));
  click(text(QStringLiteral("À propos de Velmaron"), "SettingsPage"));
  // The closing line may sit below the dialog's scrolled part: found shown or not.
  QQuickItem* about = nullptr;
  // Walks items() instead of using find, because find requires the item to be on screen. The last
  // visible match is the one kept.
  ASSERT_TRUE(waitFor([&] {
    for (QQuickItem* item : items())
      if (item->objectName() == QStringLiteral("aboutDataText") && item->isVisible()) about = item;
    return about != nullptr;
  }));
  EXPECT_TRUE(about->property("text").toString().endsWith(folder)) << about->property("text").toString().toStdString();
  EXPECT_FALSE(about->property("text").toString().contains(QStringLiteral("Firebase")));
}

TEST_F(TeamWindowTest, SettingsSignOutAsksFirstAndEndsOnTheSignInPageAlone) {
  ASSERT_NO_FATAL_FAILURE(openPresidentShell());
  ASSERT_NO_FATAL_FAILURE(openEntry(QStringLiteral("Paramètres"), "SettingsPage"));
  QQuickItem* signOut = nullptr;
  // The same button is pressed twice below, since the settings page stays in place while the
  // dialog is cancelled.
  ASSERT_TRUE(waitFor([&] { return (signOut = text(QStringLiteral("Se déconnecter"), "SettingsPage")) != nullptr; }));

  // "Annuler" leaves everything as it was.
  click(signOut);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Voulez-vous vraiment vous déconnecter ?")) != nullptr; }));
  // Searched within DialogButtonBox, so the dialog's own Annuler button is the one clicked.
  click(text(QStringLiteral("Annuler"), "DialogButtonBox"));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Voulez-vous vraiment vous déconnecter ?")) == nullptr; }));
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the dialog's closing transition"));
  // Runs the event loop for 150 ms, giving any sign-out started by the cancel time to happen
  // before the check below.
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a sign-out after Annuler");
  EXPECT_TRUE(signedInUid());

  click(signOut);
  ASSERT_TRUE(waitFor([&] { return named("confirmSignOutButton") != nullptr; }));
  click(named("confirmSignOutButton"));
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "LoginPage") && settled(); }));
  // The navigator's stack holds the sign-in page alone, so the shell was not left beneath it.
  EXPECT_EQ(pages::Navigator::instance().pages(), QStringList{QStringLiteral("LoginPage")});
  EXPECT_FALSE(signedInUid());
}

}  // namespace
