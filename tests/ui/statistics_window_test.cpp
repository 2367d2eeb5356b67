// The statistics, operations journal and financial statistics pages in the real
// window, driven by mouse and keyboard from the shell's rail.
#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include "models/financial_transaction.h"
#include "pages/finance/calendar_season.h"
#include "pages/finance/financial_operations_journal.h"
#include "services/financial_transaction_service.h"
#include "support/wait.h"
#include "window_fixture.h"

// Links in the statically built QML plugin so the real window can load the app's pages; without it
// the static build cannot find the module's types.
Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

using models::FinancialTransactionType;

// Builds on WindowTest with helpers that seed club1's members and journal entries before a page
// opens, then read back what the page shows: card values, journal lines and the filled share of
// each bar.
class StatisticsWindow : public uitest::WindowTest {
 protected:
  // Writes an active student of club1, with the code "VMR-00" plus the id's last two characters,
  // so "s01" gets "VMR-0001", which the journal search later types. The grade defaults to "Jaune",
  // so two default members and one "Verte" give a two-to-one split.
  void member(const QString& id, const QString& first, const QString& last, const QString& grade = QStringLiteral("Jaune")) {
    writeDocument(QStringLiteral("clubs/club1/students/") + id,
                  {{"clubId", "club1"}, {"firstName", first}, {"lastName", last}, {"code", "VMR-00" + id.right(2)},
                   {"gender", "Masculin"}, {"grade", grade}, {"kup", "9e KUP"}, {"active", true},
                   {"createdAt", "2026-03-05T10:00:00.000"}});
  }

  // Stores one transaction in club1, dated day `day` of March 2026 at 09:05, with the given
  // season, type, reference and amount.
  void entry(const QString& id, const QString& student, const QString& season, FinancialTransactionType type,
             const QString& reference, std::int64_t amount, int day) {
    models::FinancialTransaction t;
    t.id = id;
    t.clubId = QStringLiteral("club1");
    t.studentId = student;
    t.season = season;
    t.type = type;
    t.reference = reference;
    t.amount = amount;
    t.transactionDate = models::LocalDateTime(QDateTime(QDate(2026, 3, day), QTime(9, 5)));
    t.recordedBy = QStringLiteral("u1");
    services::FinancialTransactionService service = session()->financialTransactions();
    // Blocks until the add completes, so an entry seeded before openPage is already in the store
    // when the page first loads.
    testsupport::wait(service.addTransaction(t));
  }

  // The role's shell, then the rail entry `label` until its page `type` shows.
  void openPage(const QString& role, const QString& label, const char* type, int width = 1280, int height = 800) {
    // Callers wrap this in ASSERT_NO_FATAL_FAILURE, because a failed ASSERT inside a void helper
    // only returns from the helper and the test would otherwise go on.
    createOfficer(role + QStringLiteral("@club.sn"), role);
    signIn(role + QStringLiteral("@club.sn"));
    openWindow(width, height);
    ASSERT_TRUE(waitFor([&] { return shellReady(); }));
    QQuickItem* rail = railEntry(label);
    ASSERT_NE(rail, nullptr);
    click(rail);
    // Waits for both the page type and settled(), so later lookups do not run against a page that
    // is still coming in.
    ASSERT_TRUE(waitFor([&] { return isA(shellPage(), type) && settled(); }));
  }

  QQuickItem* named(const QString& name) const {
    // Returns the first item whose objectName matches. It gives null when none does, which field()
    // checks for.
    return find([&](QQuickItem* item) { return item->objectName() == name; });
  }

  // The text field of the FormField named `name`.
  QQuickItem* field(const QString& name) const {
    QQuickItem* form = named(name);
    // The FormField exposes its inner input through the "field" property. The result is null when
    // the form is absent, and callers pass it straight to click().
    return form ? form->property("field").value<QQuickItem*>() : nullptr;
  }

  void typeText(const QString& typed) {
    for (const QChar c : typed) {
      // Digits map to Key_0..Key_9 and '-' maps to Key_Minus. Any other character, such as the
      // letters of "VMR-0001", goes out as Key_unknown, but it still carries its text, so the
      // focused field receives it.
      const Qt::Key code = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : c == u'-' ? Qt::Key_Minus : Qt::Key_unknown;
      QTest::sendKeyEvent(QTest::Click, m_window, code, QString(c), Qt::NoModifier);
    }
  }

  void clearField(QQuickItem* input) {
    // The click gives the input focus, because the key events that follow go to the focused item.
    // Ctrl+A then selects the whole text and Backspace deletes it.
    click(input);
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
  }

  // The value shown by the card whose label is `label`.
  QString cardValue(const QString& label) const {
    // Rail items are skipped because a rail entry can carry the same text as a card label. For
    // example, "Statistiques" appears on the rail.
    QQuickItem* title = find([&](QQuickItem* item) {
      return item->inherits("QQuickText") && item->property("text").toString() == label &&
             !hasAncestor(item, "NavigationRail");
    });
    // An empty string here makes the callers' comparisons fail or keep waiting, not crash.
    if (!title || !title->parentItem()) return {};
    for (QQuickItem* sibling : title->parentItem()->childItems())
      if (sibling != title && sibling->inherits("QQuickText")) return sibling->property("text").toString();
    return {};
  }

  std::vector<QQuickItem*> lines() const {
    // Each journal row shown on screen is one item with the objectName "operationLine".
    return findAll([](QQuickItem* item) { return item->objectName() == QStringLiteral("operationLine"); });
  }

  // The filled part of every share bar on screen.
  std::vector<double> barWidths() const {
    std::vector<double> out;
    // Each entry is the fill's width as a fraction of its bar. It follows findAll's order, so 2 of
    // 3 members gives about 0.667.
    for (QQuickItem* bar : findAll([](QQuickItem* item) { return isA(item, "ShareBar"); })) {
      for (QQuickItem* child : bar->childItems())
        if (child->objectName() == QStringLiteral("shareBarFill")) out.push_back(child->width() / bar->width());
    }
    return out;
  }
};

// Three members, two of them Jaune and one Verte, are counted when the page opens. A fourth member
// and a registration are then added behind the page's back, and they appear only after Refresh
// reads the store again.
TEST_F(StatisticsWindow, RefreshReadsTheFiguresAgain) {
  member(QStringLiteral("s01"), QStringLiteral("Awa"), QStringLiteral("Diop"));
  member(QStringLiteral("s02"), QStringLiteral("Moussa"), QStringLiteral("Fall"), QStringLiteral("Verte"));
  member(QStringLiteral("s03"), QStringLiteral("Binta"), QStringLiteral("Ba"));
  ASSERT_NO_FATAL_FAILURE(openPage(QStringLiteral("secretaire"), QStringLiteral("Statistiques"), "StatisticsPage"));
  // Waited for because the page loads its figures after it shows.
  ASSERT_TRUE(waitFor([&] { return cardValue(QStringLiteral("Élèves")) == QStringLiteral("3"); }));
  EXPECT_EQ(named(QStringLiteral("statisticsClubName"))->property("text").toString(), QStringLiteral("Dojang Velmaron"));
  // 2 of 3 is 66.7 %, which shows rounded as "67 %".
  EXPECT_NE(text(QStringLiteral("2 (67 %)")), nullptr);
  // The grades' bars: two thirds and one third.
  const std::vector<double> bars = barWidths();
  ASSERT_GE(bars.size(), 2u);
  // The test relies on the Jaune bar coming first in findAll's order.
  EXPECT_NEAR(bars[0], 2.0 / 3, 0.01);
  EXPECT_NEAR(bars[1], 1.0 / 3, 0.01);

  // Koffi takes the default Jaune grade, so after the refresh Jaune is 3 of 4, which gives the "75
  // %" checked below.
  member(QStringLiteral("s04"), QStringLiteral("Koffi"), QStringLiteral("Mensah"));
  entry(QStringLiteral("j1"), QStringLiteral("s04"), QStringLiteral("2026-2027"), FinancialTransactionType::registration,
        QStringLiteral("2026-2027"), 40000, 5);
  QQuickItem* refresh = named(QStringLiteral("refreshStatistics"));
  ASSERT_NE(refresh, nullptr);
  click(refresh);
  ASSERT_TRUE(waitFor([&] { return cardValue(QStringLiteral("Élèves")) == QStringLiteral("4"); }));
  EXPECT_EQ(cardValue(QStringLiteral("Recettes")), QStringLiteral("40 000 F CFA"));
  EXPECT_NE(text(QStringLiteral("3 (75 %)")), nullptr);
}

// The cards below the first fill in over the frames after the page shows: in a window
// tall enough to show them all, each comes to hold a line for each of its rows.
TEST_F(StatisticsWindow, EveryCardFillsInAfterThePageShows) {
  member(QStringLiteral("s01"), QStringLiteral("Awa"), QStringLiteral("Diop"));
  member(QStringLiteral("s02"), QStringLiteral("Moussa"), QStringLiteral("Fall"), QStringLiteral("Verte"));
  entry(QStringLiteral("j1"), QStringLiteral("s01"), QStringLiteral("2025-2026"), FinancialTransactionType::registration,
        QStringLiteral("2025-2026"), 40000, 5);
  ASSERT_NO_FATAL_FAILURE(
      openPage(QStringLiteral("secretaire"), QStringLiteral("Statistiques"), "StatisticsPage", 1280, 3600));
  ASSERT_TRUE(waitFor([&] { return cardValue(QStringLiteral("Élèves")) == QStringLiteral("2"); }));
  // Finds the page's state object by class name among the shell page's descendants. If several
  // match, the last one wins.
  const QObject* state = nullptr;
  for (const QObject* child : shellPage()->findChildren<QObject*>())
    if (child->inherits("pages::StatisticsPageState")) state = child;
  ASSERT_NE(state, nullptr);
  // Pairs each card's objectName with the state property that lists that card's rows.
  const std::pair<const char*, const char*> cards[] = {{"gradeDistribution", "gradeRows"},
                                                       {"kupDistribution", "kupRows"},
                                                       {"attendanceCounts", "attendanceRows"},
                                                       {"revenueByCategory", "revenueRows"},
                                                       {"registrationsByMonth", "monthRows"}};
  for (const auto& [card, rows] : cards) {
    SCOPED_TRACE(card);
    const QVariantList listed = state->property(rows).toList();
    // An empty row list would let the inner loop pass without checking anything, so it fails here
    // instead.
    ASSERT_FALSE(listed.isEmpty());
    QQuickItem* holder = named(QString::fromLatin1(card));
    ASSERT_NE(holder, nullptr);
    // Every row's label shown inside its own card.
    const auto shownInCard = [&](const QString& label) {
      return find([&](QQuickItem* item) {
               if (!item->inherits("QQuickText") || item->property("text").toString() != label) return false;
               // Walks up the parents, so a label shown only in some other card does not count for
               // this one.
               for (const QQuickItem* p = item; p; p = p->parentItem())
                 if (p == holder) return true;
               return false;
             }) != nullptr;
    };
    for (const QVariant& row : listed) {
      const QString label = row.toMap().value(QStringLiteral("label")).toString();
      // EXPECT rather than ASSERT, so every missing label is reported, each one named by its
      // label.
      EXPECT_TRUE(waitFor([&] { return shownInCard(label); })) << label.toStdString();
    }
  }
}

// e1 and e2 are in the current season (5 000 + 15 000 = 20 000), and e3 is in an old season (5
// 000), for 25 000 overall. The journal opens on the current season only, so it shows 2 lines.
TEST_F(StatisticsWindow, ThePresidentFiltersThenDeletesAnEntry) {
  const QString season = pages::finance::calendarSeason();
  member(QStringLiteral("s01"), QStringLiteral("Awa"), QStringLiteral("Diop"));
  member(QStringLiteral("s02"), QStringLiteral("Moussa"), QStringLiteral("Fall"));
  entry(QStringLiteral("e1"), QStringLiteral("s01"), season, FinancialTransactionType::belt, QStringLiteral("Jaune"), 5000, 20);
  entry(QStringLiteral("e2"), QStringLiteral("s02"), season, FinancialTransactionType::dobok, QStringLiteral("M"), 15000, 19);
  entry(QStringLiteral("e3"), QStringLiteral("s01"), QStringLiteral("2020-2021"), FinancialTransactionType::training,
        QStringLiteral("Mars 2020"), 5000, 18);
  ASSERT_NO_FATAL_FAILURE(
      openPage(QStringLiteral("president"), QStringLiteral("Opérations financières"), "FinancialOperationsPage"));
  ASSERT_TRUE(waitFor([&] { return lines().size() == 2; }));
  EXPECT_EQ(cardValue(QStringLiteral("Total affiché")), QStringLiteral("20 000 F CFA"));
  EXPECT_EQ(cardValue(QStringLiteral("Total général")), QStringLiteral("25 000 F CFA"));
  EXPECT_NE(text(QStringLiteral("2 opération(s)")), nullptr);

  // The whole journal, then one member's entries by a search typed in.
  click(named(QStringLiteral("clearOperationFilters")));
  // With the filters cleared, e3 from 2020-2021 shows as well.
  ASSERT_TRUE(waitFor([&] { return lines().size() == 3; }));
  // The search field gets focus first, because typeText sends its keys to the focused item.
  click(field(QStringLiteral("operationsSearch")));
  typeText(QStringLiteral("VMR-0001"));
  // Awa's code matches e1 and e3, so 2 lines remain. The line count was 3 before, and Moussa's
  // absence confirms the filter was applied, giving 5 000 + 5 000 = 10 000 shown.
  ASSERT_TRUE(waitFor([&] { return lines().size() == 2 && text(QStringLiteral("Moussa Fall")) == nullptr; }));
  EXPECT_EQ(cardValue(QStringLiteral("Total affiché")), QStringLiteral("10 000 F CFA"));

  // Deleting asks first; "Annuler" keeps the entry.
  const auto deleteButtons = [&] {
    return findAll([](QQuickItem* item) { return item->objectName() == QStringLiteral("deleteOperation"); });
  };
  // The president gets one delete button per visible line.
  ASSERT_EQ(deleteButtons().size(), 2u);
  // The buttons are looked up again on each call because the list of lines can change.
  click(deleteButtons()[0]);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Supprimer l’opération ?")) != nullptr; }));
  // The click waits for the opening transition, so it lands on a dialog that has finished
  // appearing.
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the dialog's opening transition"));
  EXPECT_NE(text(QStringLiteral("Cette action supprimera l’opération de Awa Diop d’un montant de 5 000 F CFA.\n\n"
                                "Cette action est irréversible.")),
            nullptr);
  click(text(QStringLiteral("Annuler")));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Supprimer l’opération ?")) == nullptr; }));
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the dialog's closing transition"));
  // Lets 150 ms pass, so a deletion wrongly started by "Annuler" would have time to show before
  // the lines are counted.
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a deletion after Annuler");
  EXPECT_EQ(lines().size(), 2u);

  // Same first button as before, which the final store check shows belonged to e1.
  click(deleteButtons()[0]);
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("confirmDeleteOperation")) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the dialog's opening transition"));
  click(named(QStringLiteral("confirmDeleteOperation")));
  // Waits for both the shorter list and the snackbar confirmation.
  ASSERT_TRUE(waitFor([&] { return lines().size() == 1 && messages.contains(QStringLiteral("Opération supprimée.")); }));
  EXPECT_EQ(cardValue(QStringLiteral("Total affiché")), QStringLiteral("5 000 F CFA"));
  // 25 000 minus e1's 5 000.
  EXPECT_EQ(cardValue(QStringLiteral("Total général")), QStringLiteral("20 000 F CFA"));
  // Reads the store directly, to prove e1 was removed and not merely hidden.
  EXPECT_FALSE(testsupport::wait(firestore().doc(QStringLiteral("clubs/club1/financial_transactions/e1")).get()).exists());
}

TEST_F(StatisticsWindow, TheTreasurerSeesNoDeleteButton) {
  member(QStringLiteral("s01"), QStringLiteral("Awa"), QStringLiteral("Diop"));
  entry(QStringLiteral("e1"), QStringLiteral("s01"), pages::finance::calendarSeason(), FinancialTransactionType::belt,
        QStringLiteral("Jaune"), 5000, 20);
  ASSERT_NO_FATAL_FAILURE(
      openPage(QStringLiteral("tresorier"), QStringLiteral("Opérations financières"), "FinancialOperationsPage"));
  ASSERT_TRUE(waitFor([&] { return lines().size() == 1; }));
  // The treasurer's journal shows the line but no delete button.
  EXPECT_EQ(named(QStringLiteral("deleteOperation")), nullptr);
}

// Both entries are in 2024-2025 (25 000 + 75 000 = 100 000 across 2 payments). The page opens on
// the calendar season, which has none, so the total starts at 0.
TEST_F(StatisticsWindow, LoadingASeasonTypedInTheField) {
  member(QStringLiteral("s01"), QStringLiteral("Awa"), QStringLiteral("Diop"));
  entry(QStringLiteral("e1"), QStringLiteral("s01"), QStringLiteral("2024-2025"), FinancialTransactionType::training,
        QStringLiteral("Mars 2024"), 25000, 20);
  entry(QStringLiteral("e2"), QStringLiteral("s01"), QStringLiteral("2024-2025"), FinancialTransactionType::dobok,
        QStringLiteral("M"), 75000, 19);
  ASSERT_NO_FATAL_FAILURE(
      openPage(QStringLiteral("tresorier"), QStringLiteral("Statistiques financières"), "FinancialStatisticsPage"));
  // The pointer returned by text() converts to bool, so this waits until the label exists.
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Saison analysée : ") + pages::finance::calendarSeason()); }));
  EXPECT_EQ(cardValue(QStringLiteral("Total encaissé")), QStringLiteral("0 F CFA"));

  // Enter in the field loads the season typed.
  clearField(field(QStringLiteral("financialSeason")));
  typeText(QStringLiteral("2024-2025"));
  // Return in the field loads the typed season, with no button press.
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Saison analysée : 2024-2025")) != nullptr; }));
  EXPECT_EQ(cardValue(QStringLiteral("Total encaissé")), QStringLiteral("100 000 F CFA"));
  EXPECT_EQ(cardValue(QStringLiteral("Nombre de paiements")), QStringLiteral("2"));
  // The uniform counts in the total only: a quarter of it is training.
  const std::vector<double> bars = barWidths();
  // Exactly five bars. The first is exactly 0, and 25 000 / 100 000 puts training at 0.25.
  ASSERT_EQ(bars.size(), 5u);
  EXPECT_EQ(bars[0], 0);
  EXPECT_NEAR(bars[1], 0.25, 0.01);
  EXPECT_EQ(bars[2] + bars[3] + bars[4], 0);

  // An emptied field and "Afficher": the message in place of the figures.
  clearField(field(QStringLiteral("financialSeason")));
  // With the field empty, "Afficher" shows the validation message and removes the figures.
  click(named(QStringLiteral("showSeason")));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Veuillez renseigner la saison.")) != nullptr; }));
  EXPECT_EQ(text(QStringLiteral("Total encaissé")), nullptr);
}

}  // namespace
