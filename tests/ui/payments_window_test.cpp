// The payment page in the real window, by mouse and keyboard: from the rail entry
// through a payment to its receipt dialog, and the page inside another page's tab.
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include <algorithm>

#include "models/club.h"
#include "models/student.h"
#include "pages/components/club_value.h"
#include "pages/components/route.h"
#include "support/system/fake_file_writer.h"
#include "support/system/fake_save_file_dialog.h"
#include "platform/system/system_services.h"
#include "services/financial_transaction_service.h"
#include "support/wait.h"
#include "window_fixture.h"

Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

namespace sys = platform::system;

class PaymentsWindow : public uitest::WindowTest {
 protected:
  // Installs a fake save dialog and a fake file writer in SystemServices, so exporting the receipt
  // to PDF asks the fake for a path and writes through the fake writer. It then seeds a treasurer
  // and one student of club1. The student's birth date is exactly ten years back, so the member
  // list reads "10 ans" and the child registration amount applies.
  void SetUp() override {
    WindowTest::SetUp();
    saveDialog = std::make_shared<sys::FakeSaveFileDialog>();
    writer = std::make_shared<sys::FakeFileWriter>();
    sys::SystemServices::setSaveFileDialog(saveDialog);
    sys::SystemServices::setFileWriter(writer);
    createOfficer(QStringLiteral("tresorier@club.sn"), QStringLiteral("tresorier"));
    models::Student s;
    s.clubId = QStringLiteral("club1");
    s.code = QStringLiteral("VMR-0001");
    s.firstName = QStringLiteral("Awa");
    s.lastName = QStringLiteral("Diop");
    s.birthDate = models::LocalDateTime(QDateTime(QDate::currentDate().addYears(-10), QTime(0, 0)));
    s.createdAt = models::LocalDateTime::now();
    writeDocument(QStringLiteral("clubs/club1/students/s1"), s.toMap());
  }
  void TearDown() override {
    // The window is torn down first, and only then are the fakes taken out of SystemServices, so
    // the page is gone before the services it used are reset.
    WindowTest::TearDown();
    sys::SystemServices::reset();
  }

  QQuickItem* named(const QString& name) const {
    // Returns the first item with this objectName found by the fixture's search, visible or not;
    // unlike anywhere, hidden items count.
    return find([&](QQuickItem* item) { return item->objectName() == name; });
  }

  // Visible, scrolled into view or not.
  QQuickItem* anywhere(const QString& name) const {
    // isVisible says nothing about scrolling, so an item below the scroller's fold still matches;
    // the first visible match wins.
    for (QQuickItem* item : items())
      if (item->objectName() == name && item->isVisible()) return item;
    return nullptr;
  }

  // The list of a PaiementsDropdown.
  QQuickItem* box(const QString& name) const {
    QQuickItem* dropdown = named(name);
    // Returns null when the dropdown is absent; otherwise its "box" property, the control that
    // opens the list and reports displayText and currentIndex.
    return dropdown ? dropdown->property("box").value<QQuickItem*>() : nullptr;
  }

  // Opens a dropdown and clicks the item showing `label`.
  void choose(const QString& dropdown, const QString& label) {
    // The steps in order: open the list, wait for the label inside a popup, wait for the popup's
    // transition to end, click, then wait until the box shows the label and every popup has gone.
    // Each assertion stops the helper, and callers wrap it in ASSERT_NO_FATAL_FAILURE.
    QQuickItem* list = box(dropdown);
    ASSERT_NE(list, nullptr) << dropdown.toStdString();
    click(list);
    QQuickItem* item = nullptr;
    ASSERT_TRUE(waitFor([&] { return (item = text(label, "QQuickPopupItem")) != nullptr; }))
        << label.toStdString();
    // A click during the opening transition could land where the item is not yet drawn.
    ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the list's opening transition"));
    click(item);
    // Checking displayText as well as the popup's closing proves that the click chose the item,
    // not just that it dismissed the list.
    ASSERT_TRUE(waitFor([&] { return list->property("displayText").toString() == label && noPopup(); }))
        << label.toStdString();
  }

  QQuickItem* field(const QString& name) const {
    // The named item is a form wrapper whose "field" property is the input itself; null when the
    // wrapper is not shown, as sizeField is before a uniform is chosen.
    QQuickItem* form = named(name);
    return form ? form->property("field").value<QQuickItem*>() : nullptr;
  }

  void typeText(const QString& typed) {
    for (const QChar c : typed) {
      // Digits carry their own key code, for example '5' gives Qt::Key_0 + 5, which is Qt::Key_5.
      // Any other character goes as Qt::Key_unknown with only its text, so the field must read the
      // event's text.
      const Qt::Key code = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_unknown;
      QTest::sendKeyEvent(QTest::Click, m_window, code, QString(c), Qt::NoModifier);
    }
  }

  // Scrolls the page so that `item` shows.
  void reveal(QQuickItem* item) {
    QQuickItem* scroller = nullptr;
    // The loop does not stop at the first match, so the last scroller in item order is used.
    for (QQuickItem* i : items())
      if (i->objectName() == QStringLiteral("paiementsScroller")) scroller = i;
    ASSERT_TRUE(scroller && item);
    // The item's top, expressed in the scroller's content coordinates, which is where contentY is
    // measured.
    const qreal y = item->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
    // Example: contentHeight 1500 and height 700 give maxY 800. An item at y 900 asks for 860,
    // clamped to 800, while an item at y 20 asks for -20, clamped to 0. The 40 leaves a margin
    // above the item.
    const qreal maxY = std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height());
    scroller->setProperty("contentY", std::clamp(y - 40, 0.0, maxY));
    // Done only once the fixture reports the item on screen, so the click that follows lands on
    // it.
    ASSERT_TRUE(waitFor([&] { return onScreen(item); }));
  }

  // A text shown by the page, scrolled into view or not.
  bool shows(const QString& label) const {
    for (QQuickItem* item : items())
      if (item->inherits("QQuickText") && item->isVisible() && item->property("text").toString() == label) return true;
    return false;
  }

  bool noPopup() const {
    for (QQuickItem* item : items())
      if (item->inherits("QQuickPopupItem") && item->isVisible()) return false;
    return true;
  }

  // The receipt dialog is recognised by its title text alone.
  bool dialogOpen() const { return text(QStringLiteral("Reçu de paiement")) != nullptr; }

  std::shared_ptr<sys::FakeSaveFileDialog> saveDialog;
  std::shared_ptr<sys::FakeFileWriter> writer;
};

TEST_F(PaymentsWindow, AFailedFirstLoadShowsItsFailureThenARetryTheForm) {
  signIn(QStringLiteral("tresorier@club.sn"));
  // Settings that cannot be read fail the page's load.
  writeDocument(QStringLiteral("clubs/club1/financial_settings/general"), {{"trainingMonthlyAmount", "cinq mille"}});
  ASSERT_NO_FATAL_FAILURE(openWindow(1024, 700));
  ASSERT_TRUE(waitFor([&] { return shellReady(); }));
  click(railEntry(QStringLiteral("Paiements")));
  QQuickItem* failure = nullptr;
  // All three conditions are needed: the shell on the payments page, the fixture's settled state,
  // and the error label in the page's place.
  ASSERT_TRUE(waitFor([&] {
    return isA(shellPage(), "PaiementsPage") && settled() &&
           (failure = named(QStringLiteral("paiementsLoadError"))) != nullptr;
  })) << "the failure in place of the page";
  // Only the prefix is fixed; the rest is the reason the load gave.
  EXPECT_TRUE(failure->property("text").toString().startsWith(QStringLiteral("Erreur de chargement : ")))
      << failure->property("text").toString().toStdString();
  // No empty form, no empty history.
  EXPECT_EQ(anywhere(QStringLiteral("savePaymentButton")), nullptr);
  EXPECT_FALSE(shows(QStringLiteral("Aucun paiement enregistré pour cette saison.")));
  EXPECT_FALSE(shows(QStringLiteral("0 opération(s)")));

  // Mended, then "Réessayer": the form with the member.
  testsupport::wait(firestore().doc(QStringLiteral("clubs/club1/financial_settings/general")).remove());
  // Limiting the search to descendants of PaiementsPage skips any other retryButton the window
  // holds.
  QQuickItem* retry = find([&](QQuickItem* item) {
    return item->objectName() == QStringLiteral("retryButton") && hasAncestor(item, "PaiementsPage");
  });
  ASSERT_NE(retry, nullptr);
  EXPECT_NE(text(QStringLiteral("Réessayer"), "PaiementsPage"), nullptr);
  click(retry);
  // If the wait times out, this reports the error text then shown, or says that none is shown.
  ASSERT_TRUE(waitFor([&] { return anywhere("savePaymentButton") != nullptr; })) << "the form after the retry; "
      << (named(QStringLiteral("paiementsLoadError"))
              ? named(QStringLiteral("paiementsLoadError"))->property("text").toString().toStdString()
              : std::string("no failure shown"));
  EXPECT_EQ(named(QStringLiteral("paiementsLoadError")), nullptr);
  // The seeded member being offered proves that the retry reloaded the students as well as the
  // form.
  ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("studentBox"), QStringLiteral("Awa Diop • VMR-0001 • 10 ans")));
}

TEST_F(PaymentsWindow, FromTheRailThroughAPaymentToItsReceipt) {
  signIn(QStringLiteral("tresorier@club.sn"));
  // At 1440 wide the page beside the rail is past the width at which the form and the fee grid
  // share a row.
  ASSERT_NO_FATAL_FAILURE(openWindow(1440, 900));
  ASSERT_TRUE(waitFor([&] { return shellReady(); }));
  QQuickItem* entry = railEntry(QStringLiteral("Paiements"));
  ASSERT_NE(entry, nullptr);
  click(entry);
  ASSERT_TRUE(waitFor([&] { return isA(shellPage(), "PaiementsPage") && settled() && anywhere("savePaymentButton"); }));
  EXPECT_NE(text(QStringLiteral("Paiements"), "AppBar"), nullptr);
  EXPECT_TRUE(shows(QStringLiteral("Aucun paiement enregistré pour cette saison.")));
  EXPECT_TRUE(shows(QStringLiteral("0 opération(s)")));
  // Wide enough beside the rail: the form and the grid side by side.
  QQuickItem* form = anywhere(QStringLiteral("paymentForm"));
  QQuickItem* grid = anywhere(QStringLiteral("feeGrid"));
  ASSERT_TRUE(form && grid);
  EXPECT_LT(form->mapToScene({0, 0}).x(), grid->mapToScene({0, 0}).x());
  // Equal tops mean one row; the narrower layout in the tab test puts the grid below instead.
  EXPECT_DOUBLE_EQ(form->mapToScene({0, 0}).y(), grid->mapToScene({0, 0}).y());

  // A uniform: the size typed sets the amount.
  ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("studentBox"), QStringLiteral("Awa Diop • VMR-0001 • 10 ans")));
  // Choosing the ten-year-old picks the child registration fee, and the amount field fills with
  // 38000.
  EXPECT_NE(text(QStringLiteral("Inscription enfant (4–17 ans)")), nullptr);
  EXPECT_EQ(field(QStringLiteral("amountField"))->property("text").toString(), QStringLiteral("38000"));
  ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("paymentTypeBox"), QStringLiteral("Tenue / Dobok")));
  // The size field exists only once the uniform type is chosen, hence the wait before revealing
  // it.
  ASSERT_TRUE(waitFor([&] { return field(QStringLiteral("sizeField")) != nullptr; }));
  ASSERT_NO_FATAL_FAILURE(reveal(field(QStringLiteral("sizeField"))));
  click(field(QStringLiteral("sizeField")));
  typeText(QStringLiteral("152"));
  // The grid's total is compared as a formatted string with a space as the thousands separator;
  // the amount field then takes the raw 15000 and is locked against editing.
  ASSERT_TRUE(waitFor([&] { return anywhere(QStringLiteral("feeTotal"))->property("text") == QStringLiteral("15 000 FCFA"); }));
  EXPECT_EQ(field(QStringLiteral("amountField"))->property("text").toString(), QStringLiteral("15000"));
  EXPECT_TRUE(field(QStringLiteral("amountField"))->property("readOnly").toBool());

  // The messages list is cleared so that only the save's own message is compared.
  messages.clear();
  ASSERT_NO_FATAL_FAILURE(reveal(anywhere(QStringLiteral("savePaymentButton"))));
  click(named(QStringLiteral("savePaymentButton")));
  ASSERT_TRUE(waitFor([&] { return dialogOpen(); })) << messages.join(u'|').toStdString();
  // Waiting for the popups to come to rest keeps the click outside from landing during the
  // dialog's opening.
  ASSERT_TRUE(waitFor([&] { return !messages.isEmpty() && popupsAtRest(); }, "the saved payment's message and dialog"));
  // The first receipt in a fresh store is numbered 000001 under the current year.
  EXPECT_EQ(messages, QStringList{"Paiement enregistré. Reçu REC-" + QString::number(QDate::currentDate().year()) +
                                  "-000001."});
  // A click outside leaves the dialog open.
  QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 790));
  waitForFrame();
  // 300 ms with nothing happening gives a delayed close time to show before the check.
  testsupport::expectNothingFor(std::chrono::milliseconds(300), "the dialog closing on a click outside");
  EXPECT_TRUE(dialogOpen());
  EXPECT_NE(text(QStringLiteral("Plus tard")), nullptr);
  EXPECT_NE(text(QStringLiteral("Imprimer")), nullptr);

  // The fake dialog answers the next request with this path, and the export writes through the
  // fake writer.
  saveDialog->setAnswer(QStringLiteral("/tmp/recu.pdf"));
  messages.clear();
  click(text(QStringLiteral("Enregistrer en PDF")));
  ASSERT_TRUE(waitFor([&] { return !messages.isEmpty() && !dialogOpen(); }));
  EXPECT_EQ(messages, QStringList{"Reçu enregistré : /tmp/recu.pdf"});
  // The history shows the new operation only after the dialog closes, so this waits rather than
  // expects.
  ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("1 opération(s)")); }));
  EXPECT_TRUE(shows(QStringLiteral("Awa Diop • Tenue / Dobok")));
  // After a payment the form is reset, and an index of -1 means no member is selected.
  EXPECT_EQ(box(QStringLiteral("studentBox"))->property("currentIndex").toInt(), -1) << "the member is cleared";
  // The history is read straight from the service, so the stored reference and amount are checked,
  // not just the display.
  const auto entries = testsupport::wait(session()->financialTransactions().getHistory(QStringLiteral("club1")));
  ASSERT_EQ(entries.size(), 1u);
  // The typed size 152 is stored with its unit as the payment's reference.
  EXPECT_EQ(entries[0].reference, QStringLiteral("152 cm"));
  EXPECT_EQ(entries[0].amount, 15000);
}

TEST_F(PaymentsWindow, InsideAnotherPagesTabWithItsOwnBar) {
  signIn(QStringLiteral("tresorier@club.sn"));
  // This test builds its own window instead of using openWindow. The application is configured,
  // the session attached and the module import path added before loadData, so the page's module
  // and session resolve.
  app::configureApplication();
  m_engine = std::make_unique<QQmlApplicationEngine>();
  pages::attachSession(*m_engine, session());
  app::addModuleImportPath(*m_engine);
  m_engine->loadData(R"(
      import QtQuick
      import QtQuick.Controls
      import QtQuick.Layouts
      ApplicationWindow {
          width: 1000; height: 760; visible: true
          header: TabBar {
              id: tabs
              TabButton { text: "Tableau" }
              TabButton { text: "Paiement" }
          }
          StackLayout {
              anchors.fill: parent
              currentIndex: tabs.currentIndex
              Item {}
              Item { objectName: "paymentTab" }
          }
      })");
  ASSERT_FALSE(m_engine->rootObjects().isEmpty());
  // m_window is replaced so the fixture's click and text helpers act on this tab window.
  m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
  auto* tab = m_window->findChild<QQuickItem*>(QStringLiteral("paymentTab"));
  ASSERT_NE(tab, nullptr);
  // The page by its name, with the club as its one property, as a tab loads it.
  models::Club club;
  club.id = QStringLiteral("club1");
  club.name = QStringLiteral("Dojang Velmaron");
  // The page is built from its route URL and its one club property, the same way a tab loads it.
  QQmlComponent component(m_engine.get(), pages::urlOf(pages::Route::Paiements));
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
  auto* page = qobject_cast<QQuickItem*>(
      component.createWithInitialProperties({{"club", QVariant::fromValue(pages::ClubValue(club))}}));
  ASSERT_NE(page, nullptr);
  // setParent ties the page's lifetime to the tab, and setParentItem places it in the tab's scene.
  page->setParent(tab);
  page->setParentItem(tab);
  // 48 pixels are kept back from the window's height for the tab bar above.
  page->setSize(QSizeF(m_window->width(), m_window->height() - 48));
  // Clicking the second tab sets the StackLayout's index to the payment tab.
  click(text(QStringLiteral("Paiement")));
  ASSERT_TRUE(waitFor([&] { return anywhere(QStringLiteral("savePaymentButton")) != nullptr; }));
  // The page brings its own AppBar even inside a foreign window.
  EXPECT_NE(text(QStringLiteral("Paiements"), "AppBar"), nullptr);
  // The subtitle shows the club's name and a season that runs from this year to the next.
  EXPECT_NE(text(QStringLiteral("Dojang Velmaron • Saison ") + QString::number(QDate::currentDate().year()) + u'-' +
                 QString::number(QDate::currentDate().year() + 1)),
            nullptr);
  // Narrower than the threshold: the grid below the form.
  QQuickItem* form = anywhere(QStringLiteral("paymentForm"));
  QQuickItem* grid = anywhere(QStringLiteral("feeGrid"));
  ASSERT_TRUE(form && grid);
  // The grid's top is at or below the form's bottom, with one pixel of slack for rounding.
  EXPECT_GT(grid->mapToScene({0, 0}).y(), form->mapToScene({0, 0}).y() + form->height() - 1);
  ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("studentBox"), QStringLiteral("Awa Diop • VMR-0001 • 10 ans")));
  // The same member gives the same 38000 as in the wide layout.
  EXPECT_EQ(field(QStringLiteral("amountField"))->property("text").toString(), QStringLiteral("38000"));
}

}  // namespace
