// The member financial sheet in the real window: the rail entry, a member chosen
// with the mouse, the sheet shown, the PDF saved and the sheet printed through fake
// dialogs.
#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include "models/financial_report.h"
#include "models/french_months.h"
#include "platform/system/system_services.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/student_service.h"
#include "support/wait.h"
#include "system_fakes.h"
#include "window_fixture.h"

// Links the statically built QML plugin into the test so the window under test can load its QML
// types.
Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

// Each test fills the store with fillClub, reaches the sheet with openSheet, then picks a member
// with chooseMember. awaId and fakes hold what the later checks read: the member the payment is
// filed under, and the fake dialog, writer and printer.
class FinancialSheetWindow : public uitest::WindowTest {
 protected:
  // Two members, monthly fees and one training payment for the season's first month.
  void fillClub() {
    services::StudentService students = session()->students();
    for (const auto& [first, last] : {std::pair{QStringLiteral("Moussa"), QStringLiteral("Fall")},
                                      std::pair{QStringLiteral("Awa"), QStringLiteral("Diop")}}) {
      models::Student s;
      s.clubId = QStringLiteral("club1");
      s.firstName = first;
      s.lastName = last;
      s.birthDate = models::LocalDateTime(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
      s.createdAt = models::LocalDateTime::now();
      // awaId is overwritten on each pass, so it ends as the id of Awa, created second; the tests
      // then expect her code to read VMR-0002.
      awaId = testsupport::wait(students.createStudent(s));
    }
    services::FinancialSettingsService fees = session()->financialSettings();
    testsupport::wait(fees.updateGeneralFees(15000, QStringLiteral("club1"), 40000, 5000));
    const QString season = models::FinancialReportCalculator::currentSeason();
    models::FinancialTransaction t;
    // The payment's id is Awa's id followed by "_1".
    t.id = awaId + QStringLiteral("_1");
    t.clubId = QStringLiteral("club1");
    t.studentId = awaId;
    t.season = season;
    t.type = models::FinancialTransactionType::training;
    // Month 8 of the season's start year; the window test expects the sheet to show it as "Août"
    // followed by that same year.
    t.reference = models::monthReference(8, models::FinancialReportCalculator::seasonStartYear(season));
    // Shown later on the sheet as "5 000 F".
    t.amount = 5000;
    t.transactionDate = models::LocalDateTime::now();
    t.recordedBy = QStringLiteral("uid-treasurer");
    testsupport::wait(session()->financialTransactions().addTransaction(t));
  }

  // Signs an officer with the given role in, opens the window at the given size and reaches the
  // sheet through the rail entry. It returns once the empty state named sheetEmpty shows, before
  // any member is chosen. Its ASSERTs return only from this helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void openSheet(const QString& role, int width, int height) {
    createOfficer(QStringLiteral("officer@club.sn"), role);
    signIn(QStringLiteral("officer@club.sn"));
    openWindow(width, height);
    ASSERT_TRUE(waitFor([&] { return shellReady(); }));
    QQuickItem* entry = railEntry(QStringLiteral("Fiche financière élève"));
    ASSERT_NE(entry, nullptr);
    click(entry);
    ASSERT_TRUE(waitFor([&] { return isA(shellPage(), "FinancialStudentSheetPage") && settled(); }));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("sheetEmpty")) != nullptr; }));
  }

  // Returns the first item with that objectName; the tests compare the result with nullptr to tell
  // whether such an item is shown.
  QQuickItem* named(const QString& name) const {
    return find([&](QQuickItem* item) { return item->objectName() == name; });
  }

  // A text shown on the sheet, on screen or scrolled away.
  bool onSheet(const QString& shown) const {
    // isVisible is the item's own visibility, not whether it lies inside the viewport, so a text
    // scrolled out of view still counts. The ancestor check keeps out texts that belong to other
    // pages.
    for (QQuickItem* item : items())
      if (item->inherits("QQuickText") && item->isVisible() && item->property("text").toString() == shown &&
          hasAncestor(item, "FinancialStudentSheetPage"))
        return true;
    return false;
  }

  // Opens the member list and clicks the line that reads `label`.
  void chooseMember(const QString& label) {
    click(named(QStringLiteral("studentBox")));
    QQuickItem* option = nullptr;
    ASSERT_TRUE(waitFor([&] { return (option = text(label)) != nullptr; }));
    // A click made while the popup still animates could land on the option at a moving position,
    // so the click waits until the popups are at rest.
    ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the list's opening transition"));
    click(option);
  }

  QString awaId;
  // The tests set the dialog's answer, then read back its requests, the files written and the
  // print jobs.
  uitest::SystemFakes fakes;
};

// Runs the save-and-print test once for each window size listed in INSTANTIATE_TEST_SUITE_P.
class FinancialSheetWindowSizes : public FinancialSheetWindow,
                                  public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(FinancialSheetWindowSizes, ChooseAMemberThenSaveAndPrint) {
  fillClub();
  ASSERT_NO_FATAL_FAILURE(openSheet(QStringLiteral("tresorier"), GetParam().first, GetParam().second));
  EXPECT_NE(text(QStringLiteral("Suivi financier des élèves")), nullptr);
  // With no member chosen yet, the save button stays disabled.
  EXPECT_FALSE(named(QStringLiteral("savePdfButton"))->isEnabled()) << "no member yet";

  ASSERT_NO_FATAL_FAILURE(chooseMember(QStringLiteral("Awa Diop • VMR-0002")));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Nom : Awa Diop")) != nullptr; }));
  EXPECT_EQ(named(QStringLiteral("sheetEmpty")), nullptr);
  EXPECT_NE(text(QStringLiteral("Situation des paiements")), nullptr);
  const int startYear =
      models::FinancialReportCalculator::seasonStartYear(models::FinancialReportCalculator::currentSeason());
  EXPECT_TRUE(onSheet(QStringLiteral("Août ") + QString::number(startYear)));
  // After the single training payment, the months card is expected to read "1 / 11".
  EXPECT_NE(text(QStringLiteral("1 / 11")), nullptr) << "the months card";

  // The fake save dialog answers with this path; the save writes the PDF there and reports that
  // path in a message.
  fakes.dialog->setAnswer(QStringLiteral("/tmp/saved/fiche.pdf"));
  ASSERT_TRUE(named(QStringLiteral("savePdfButton"))->isEnabled());
  click(named(QStringLiteral("savePdfButton")));
  ASSERT_TRUE(waitFor([&] { return messages.contains(QStringLiteral("Fiche enregistrée : /tmp/saved/fiche.pdf")); }))
      << messages.join(u'|').toStdString();
  ASSERT_EQ(fakes.dialog->requests().size(), 1);
  // The suggested file name is built from the chosen member's code.
  EXPECT_EQ(fakes.dialog->requests()[0].suggestedName, QStringLiteral("fiche_financiere_VMR-0002.pdf"));
  // The written bytes must begin with the PDF header.
  EXPECT_TRUE(fakes.writer->files().value(QStringLiteral("/tmp/saved/fiche.pdf")).startsWith("%PDF"));

  // Printing is tried only once the print button reports enabled.
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("printSheetButton"))->isEnabled(); }));
  click(named(QStringLiteral("printSheetButton")));
  ASSERT_TRUE(waitFor([&] { return fakes.printer->jobs().size() == 1; }));
  // The print job carries the same name as the file suggested for the PDF.
  EXPECT_EQ(fakes.printer->jobs()[0].name, QStringLiteral("fiche_financiere_VMR-0002.pdf"));
}

INSTANTIATE_TEST_SUITE_P(Windows, FinancialSheetWindowSizes,
                         ::testing::Values(std::pair{1280, 800}, std::pair{1024, 700}));

// The president role reaches the same sheet. Changing the season reloads the sheet for that season
// and keeps the chosen member.
TEST_F(FinancialSheetWindow, SeasonChosenWithTheMouseReloadsTheSheet) {
  fillClub();
  ASSERT_NO_FATAL_FAILURE(openSheet(QStringLiteral("president"), 1280, 800));
  ASSERT_NO_FATAL_FAILURE(chooseMember(QStringLiteral("Awa Diop • VMR-0002")));
  // Awa's 5000 payment for the current season is shown as "5 000 F" before the season changes.
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("5 000 F")) != nullptr; }));
  // Takes the second entry of the season list. The only payment was filed under currentSeason(),
  // so the test relies on this entry being another season, one that has no payment.
  const QString previous = models::FinancialReportCalculator::seasons()[1];
  click(named(QStringLiteral("seasonBox")));
  QQuickItem* option = nullptr;
  ASSERT_TRUE(waitFor([&] { return (option = text(previous)) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the list's opening transition"));
  click(option);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Saison : ") + previous) != nullptr; }));
  EXPECT_NE(text(QStringLiteral("Nom : Awa Diop")), nullptr) << "the member stays chosen";
  EXPECT_TRUE(onSheet(QStringLiteral("Aucun paiement enregistré pour cette saison.")));
}

}  // namespace
