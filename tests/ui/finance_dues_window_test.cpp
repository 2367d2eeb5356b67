// The dues page and the finance page in the real window, by mouse and keyboard: the
// rail opens them, the month changes and the dues reload; the finance tabs switch,
// the fees save, and a member's card opens the sheet of what that member owes.
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include "finance_dues_fixture.h"
#include "models/french_months.h"
#include "services/financial_settings_service.h"
#include "support/wait.h"
#include "window_fixture.h"

Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

using financeui::addEntry;
using financeui::addMember;
using financeui::at;
using Type = models::FinancialTransactionType;

class FinanceDuesWindow : public uitest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    createOfficer(QStringLiteral("president@club.sn"), QStringLiteral("president"));
    signIn(QStringLiteral("president@club.sn"));
    const QDate today = QDate::currentDate();
    season = QStringLiteral("%1-%2").arg(today.year()).arg(today.year() + 1);
    // The month before this one, in this year: never this month.
    otherMonth = today.month() == 1 ? 2 : today.month() - 1;
    otherReference = models::monthReference(otherMonth, today.year());
  }

  void openEntry(const QString& label, const char* page, int width = 1280, int height = 800) {
    openWindow(width, height);
    ASSERT_TRUE(waitFor([&] { return shellReady(); }));
    QQuickItem* entry = railEntry(label);
    ASSERT_NE(entry, nullptr);
    click(entry);
    ASSERT_TRUE(waitFor([&] { return isA(shellPage(), page) && settled(); }));
  }

  QQuickItem* named(const QString& name) const {
    return find([&](QQuickItem* item) { return item->objectName() == name; });
  }

  void typeText(const QString& typed) {
    for (const QChar c : typed)
      QTest::sendKeyEvent(QTest::Click, m_window, c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_unknown,
                          QString(c), Qt::NoModifier);
  }

  // Replaces the text of the field of the FormField named `name`.
  void retype(const QString& name, const QString& typed) {
    QQuickItem* form = named(name);
    ASSERT_NE(form, nullptr) << name.toStdString();
    QQuickItem* input = form->property("field").value<QQuickItem*>();
    click(input);
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    typeText(typed);
  }

  // Clicks the card of the history's member once the list has stopped laying it out.
  void openMembersSheet() {
    click(text(QStringLiteral("Historique")));
    clickMemberCardAtRest();
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Impayés — ")) != nullptr; }));
  }

  // The list lays its lines out again as their texts take their height: clicks the
  // member's card where it has come to rest.
  void clickMemberCardAtRest() {
    QQuickItem* card = nullptr;
    ASSERT_TRUE(waitFor([&] {
      card = find([](QQuickItem* item) { return item->objectName() == QStringLiteral("memberDebts"); });
      return card != nullptr;
    }));
    QPoint at;
    ASSERT_TRUE(waitFor([&] {
      const QPoint now = centreOf(card);
      const bool still = now == at;
      at = now;
      waitForFrame();  // still across a drawn frame: the layout is done
      return still;
    }));
    click(card);
  }

  // One notch of a mouse wheel at `point`, as the platform hands it to the window.
  void wheel(const QPoint& point, int notches) {
    QTest::mouseMove(m_window, point);
    QWheelEvent event(QPointF(point), m_window->mapToGlobal(QPointF(point)), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Each notch later than the one before, as a real wheel's.
    m_wheelTime += 100;
    event.setTimestamp(m_wheelTime);
    QCoreApplication::sendEvent(m_window, &event);
  }

  QString season;
  int otherMonth = 1;
  quint64 m_wheelTime = 1000000;
  QString otherReference;
};

TEST_F(FinanceDuesWindow, DuesOfAnotherMonthThenARefresh) {
  financeui::setFees(firestore(), 15000, 5000, 40000);
  const QString awa = addMember(firestore(), "Awa", "Diop");
  const QString ibou = addMember(firestore(), "Ibou", "Fall");
  addEntry(firestore(), "t1", awa, Type::training, otherReference, 5000, at(2026, 1, 1), season);
  openEntry(QStringLiteral("Cotisations"), "CotisationsPage");
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("VMR-0001 • Cotisation non payée")) != nullptr; }));
  EXPECT_NE(text(QStringLiteral("10000 FCFA")), nullptr);  // expected of the two members

  // The month box, then the month in its list.
  QQuickItem* box = named(QStringLiteral("monthBox"));
  ASSERT_NE(box, nullptr);
  click(box);
  QQuickItem* month = nullptr;
  ASSERT_TRUE(waitFor([&] {
    month = find([&](QQuickItem* item) {
      return item->inherits("QQuickText") && item->property("text") == models::frenchMonthName(otherMonth) &&
             hasAncestor(item, "QQuickPopupItem");
    });
    return month != nullptr;
  }));
  click(month);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("VMR-0001 • Cotisation payée")) != nullptr; }));
  EXPECT_NE(text(QStringLiteral("Cotisations de ") + otherReference), nullptr);
  EXPECT_NE(text(QStringLiteral("VMR-0002 • Cotisation non payée")), nullptr);

  // A payment recorded meanwhile shows after "Actualiser".
  addEntry(firestore(), "t2", ibou, Type::training, otherReference, 5000, at(2026, 1, 1), season);
  QQuickItem* refresh = named(QStringLiteral("refreshButton"));
  ASSERT_NE(refresh, nullptr);
  click(refresh);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("VMR-0002 • Cotisation payée")) != nullptr; }));
  QQuickItem* revenue = named(QStringLiteral("monthRevenue"));
  ASSERT_NE(revenue, nullptr);
  EXPECT_EQ(revenue->property("amount").toString(), QStringLiteral("10000 FCFA"));
}

TEST_F(FinanceDuesWindow, FailedDuesShowTheirErrorAndRetry) {
  addMember(firestore(), "Awa", "Diop");
  writeDocument(QStringLiteral("clubs/club1/financial_transactions/bad"),
                {{"season", season}, {"amount", "beaucoup"}});
  openEntry(QStringLiteral("Cotisations"), "CotisationsPage");
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Impossible de charger les cotisations.")) != nullptr; }));
  EXPECT_EQ(text(QStringLiteral("VMR-0001 • Cotisation non payée")), nullptr);
  testsupport::wait(firestore().doc(QStringLiteral("clubs/club1/financial_transactions/bad")).remove());
  QQuickItem* retry = named(QStringLiteral("retryButton"));
  ASSERT_NE(retry, nullptr);
  click(retry);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("VMR-0001 • Cotisation non payée")) != nullptr; }));
}

TEST_F(FinanceDuesWindow, TabsFeesAndAMembersUnpaidAmounts) {
  financeui::setFees(firestore(), 15000, 5000, 40000);
  const QString awa = addMember(firestore(), "Awa", "Diop");
  addEntry(firestore(), "t1", awa, Type::training, otherReference, 5000, at(2026, 1, 1), season);
  financeui::addTrainingPayment(firestore(), awa, otherMonth, QDate::currentDate().year(), 5000, season);
  openEntry(QStringLiteral("Finances"), "FinancePage");
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Total encaissé")) != nullptr; }));
  EXPECT_NE(text(QStringLiteral("Répartition des recettes")), nullptr);
  // An adult owes the 41000 registration asked of their age.
  EXPECT_NE(text(QStringLiteral("%1 FCFA").arg(15000 + 41000 + 11 * 5000)), nullptr);

  // The fee settings: a new insurance amount, saved.
  click(text(QStringLiteral("Tarifs")));
  ASSERT_TRUE(waitFor([&] {
    QQuickItem* form = named(QStringLiteral("assuranceField"));
    return form && form->property("text").toString() == QStringLiteral("15000");
  }));
  retype(QStringLiteral("assuranceField"), QStringLiteral("20000"));
  click(named(QStringLiteral("saveTariffsButton")));
  ASSERT_TRUE(waitFor([&] { return messages.contains(QStringLiteral("Tarifs financiers enregistrés.")); }))
      << messages.join(u'|').toStdString();
  services::FinancialSettingsService settings = session()->financialSettings();
  EXPECT_EQ(testsupport::wait(settings.getOrCreateSettings(financeui::kClub)).assuranceAnnualAmount, 20000);

  // The payment tab holds the payment page itself.
  click(text(QStringLiteral("Paiement")));
  ASSERT_TRUE(waitFor([&] { return find([](QQuickItem* item) { return isA(item, "PaiementsPage"); }) != nullptr; }))
      << "the payment tab never showed the payment page";
  EXPECT_EQ(find([](QQuickItem* item) { return isA(item, "PlaceholderPage"); }), nullptr);

  // The history, then the member's card below it (above the message at the window's
  // bottom, which would take the click).
  click(text(QStringLiteral("Historique")));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Entraînement • ") + otherReference + u'\n' + "01/01/2026"); }));
  clickMemberCardAtRest();
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Impayés — ")) != nullptr; })) << [&] {
    QStringList shown;
    for (QQuickItem* item : items())
      if (item->inherits("QQuickText") && onScreen(item)) shown << item->property("text").toString();
    QQuickItem* card = find([](QQuickItem* item) { return item->objectName() == QStringLiteral("memberDebts"); });
    return shown.join(u'|').toStdString() + " / " + (card ? card->property("title").toString().toStdString() : "");
  }();
  // The insurance owed at its new amount, and one card per unpaid month.
  EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("20000 FCFA")) != nullptr; }));
  int months = 0;
  for (QQuickItem* item : items())
    if (item->isVisible() && isA(item, "FinanceListCard") && hasAncestor(item, "QQuickPopupItem") &&
        item->property("title") == QStringLiteral("Entraînement"))
      ++months;
  EXPECT_EQ(months, 11);
}

// A member who owes a whole season sees every amount of the sheet in a small
// window: the sheet keeps within the window and its list scrolls by the wheel.
TEST_F(FinanceDuesWindow, LongUnpaidSheetScrollsToItsLastAmount) {
  financeui::setFees(firestore(), 15000, 5000, 40000);
  const QString awa = addMember(firestore(), "Awa", "Diop");
  addEntry(firestore(), "t1", awa, Type::training, otherReference, 5000, at(2026, 1, 1), season);
  openEntry(QStringLiteral("Finances"), "FinancePage", 1024, 700);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Total encaissé")) != nullptr; }));
  openMembersSheet();
  QQuickItem* sheet = named(QStringLiteral("debtsSheetList"));
  ASSERT_NE(sheet, nullptr) << "the sheet has no list";
  std::vector<QQuickItem*> rows;
  ASSERT_TRUE(waitFor([&] {
    rows.clear();
    for (QQuickItem* item : items())
      if (item->isVisible() && isA(item, "FinanceListCard") && hasAncestor(item, "QQuickPopupItem"))
        rows.push_back(item);
    return rows.size() >= 14;
  })) << rows.size() << " amounts";
  // Once the sheet has come up from the window's bottom.
  QObject* drawer = nullptr;
  for (QObject* o = sheet; o && !drawer; o = o->parent())
    if (isA(o, "FinanceDebtsSheet")) drawer = o;
  ASSERT_NE(drawer, nullptr);
  ASSERT_TRUE(waitFor([&] { return drawer->property("opened").toBool(); })) << "the sheet never finished opening";
  waitForFrame();
  QQuickItem* last = rows.back();
  for (QQuickItem* row : rows)
    if (row->mapToScene(QPointF(0, 0)).y() > last->mapToScene(QPointF(0, 0)).y()) last = row;
  // The sheet ends inside the window, and its last amount starts out of sight.
  const QRectF shown = sheet->mapRectToScene(QRectF(0, 0, sheet->width(), sheet->height()));
  EXPECT_LE(shown.bottom(), m_window->height());
  auto lastInView = [&] {
    const QRectF shown = sheet->mapRectToScene(QRectF(0, 0, sheet->width(), sheet->height()));
    const QRectF row = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
    return shown.contains(row);
  };
  ASSERT_FALSE(lastInView()) << "the window shows every amount at once";

  // The wheel over the amounts in the middle of the sheet, notch by notch.
  for (int i = 0; i < 40 && !lastInView(); ++i) {
    wheel(shown.center().toPoint(), 1);
    waitForFrame();  // the notch's scroll drawn
  }
  EXPECT_TRUE(waitFor(lastInView)) << "the last amount never came into view: at " << sheet->property("contentY").toDouble() << " of "
      << sheet->property("contentHeight").toDouble() << " in " << sheet->height() << " drawer "
      << sheet->parentItem()->height();
}

TEST_F(FinanceDuesWindow, TreasurersHomeOpensBothPagesOverTheWindow) {
  createOfficer(QStringLiteral("tresorier@club.sn"), QStringLiteral("tresorier"));
  testsupport::wait(authClient().signOut());
  signIn(QStringLiteral("tresorier@club.sn"));
  openWindow();
  ASSERT_TRUE(waitFor([&] { return shellReady(); }));
  struct Card {
    const char* title;
    const char* page;
    const char* shows;
  };
  for (const Card& card : {Card{"Finances", "FinancePage", "Total encaissé"},
                           Card{"Cotisations", "CotisationsPage", "Élèves"}}) {
    QQuickItem* tile = nullptr;
    // The module card, not the rail's entry of the same name.
    ASSERT_TRUE(waitFor([&] { return (tile = text(QString::fromUtf8(card.title), "FigureCard")) != nullptr; }));
    click(tile);
    ASSERT_TRUE(waitFor([&] { return isA(topPage(), card.page) && settled(); })) << card.page;
    ASSERT_TRUE(waitFor([&] { return text(QString::fromUtf8(card.shows)) != nullptr; })) << card.shows;
    // Its own title bar, with the way back to the home page.
    QQuickItem* back = find([](QQuickItem* item) {
      return item->inherits("QQuickText") && item->property("text") == QStringLiteral("arrow_back");
    });
    ASSERT_NE(back, nullptr);
    click(back);
    ASSERT_TRUE(waitFor([&] { return shellReady(); }));
  }
}

}  // namespace
