// The window driven by real mouse and key events: cards, rail entries and buttons
// open what they say, by mouse and by keyboard, and the pages fit their window.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include "models/user_role.h"
#include "window_fixture.h"

// Links in the statically built QML plugin, so the kit test's import of the components module
// resolves in a bare engine.
Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

using models::UserRole;

class WindowInteraction : public uitest::WindowTest {
 protected:
  // A signed-in officer of `role`: the window opens on that role's shell.
  void openShell(const QString& role, int width = 1280, int height = 800, const QString& clubName = {}) {
    createOfficer(role + QStringLiteral("@club.sn"), role);
    // A non-empty clubName is stored in the clubs/club1 document before the sign-in and before the
    // window opens.
    if (!clubName.isEmpty()) writeDocument(QStringLiteral("clubs/club1"), {{"name", clubName}, {"active", true}});
    signIn(role + QStringLiteral("@club.sn"));
    openWindow(width, height);
    ASSERT_TRUE(waitFor([&] { return shellReady(); }));
  }

  QQuickItem* card(const QString& title) const {
    // An on-screen FigureCard whose `title` equals the given one, or nullptr while the dashboard
    // has not laid it out.
    return typed("FigureCard", "title", title);
  }


  // Returns an empty string for a null page, so a wait can compare titles before any page exists.
  static QString titleOf(const QQuickItem* page) { return page ? page->property("title").toString() : QString(); }
};

// ---- mouse

TEST_F(WindowInteraction, TreasurerCardOpensItsPageOverTheShell) {
  ASSERT_NO_FATAL_FAILURE(openShell(QStringLiteral("tresorier")));
  ASSERT_TRUE(isA(shellPage(), "TreasurerDashboardPage"));
  QQuickItem* payments = card(QStringLiteral("Paiements"));
  ASSERT_NE(payments, nullptr);
  click(payments);
  // The page is pushed over the shell, so its title is read from the window's stack rather than
  // from the shell's pane.
  ASSERT_TRUE(waitFor([&] { return titleOf(topPage()) == QStringLiteral("Paiements") && settled(); }));
  // On failure, the message names the class actually shown, or "no page".
  EXPECT_TRUE(isA(topPage(), "PaiementsPage")) << (topPage() ? topPage()->metaObject()->className() : "no page");
  // Depth 2 in the navigator means the shell plus the page pushed over it.
  EXPECT_EQ(pages::Navigator::instance().depth(), 2);

  // Its back arrow returns to the treasurer's home in the shell.
  QQuickItem* back = find([&](QQuickItem* item) { return isA(item, "IconButton") && hasAncestor(item, "AppBar"); });
  ASSERT_NE(back, nullptr);
  click(back);
  ASSERT_TRUE(waitFor([&] { return pages::Navigator::instance().depth() == 1 && settled(); }));
  EXPECT_TRUE(isA(shellPage(), "TreasurerDashboardPage"));
  EXPECT_NE(card(QStringLiteral("Finances")), nullptr);
}

TEST_F(WindowInteraction, EveryTreasurerCardAnswersAClick) {
  ASSERT_NO_FATAL_FAILURE(openShell(QStringLiteral("tresorier")));
  // The five titles of the treasurer's dashboard cards, each checked against the title of the page
  // it opens.
  const QStringList titles{"Finances", "Cotisations", "Paiements", "Opérations financières",
                           "Statistiques financières"};
  for (const QString& title : titles) {
    QQuickItem* target = nullptr;
    // Searched inside the wait because, after the previous page is popped, the dashboard may not
    // yet show its cards again.
    ASSERT_TRUE(waitFor([&] { return (target = card(title)) != nullptr; })) << title.toStdString();
    click(target);
    ASSERT_TRUE(waitFor([&] { return pages::Navigator::instance().depth() == 2 && settled(); }))
        << title.toStdString();
    EXPECT_EQ(titleOf(topPage()), title);
    // Popped through the navigator directly, so each pass tests only the card's click.
    pages::Navigator::instance().pop();
    ASSERT_TRUE(waitFor([&] { return pages::Navigator::instance().depth() == 1 && settled(); }));
  }
}

TEST_F(WindowInteraction, RailEntryShowsItsPageInTheShell) {
  ASSERT_NO_FATAL_FAILURE(openShell(QStringLiteral("secretaire")));
  QQuickItem* entry = railEntry(QStringLiteral("Présences"));
  ASSERT_NE(entry, nullptr);
  click(entry);
  ASSERT_TRUE(waitFor([&] { return titleOf(shellPage()) == QStringLiteral("Présences") && settled(); }));
  // The shell's own title label repeats the page's title.
  ASSERT_NE(typed("Label", "objectName", QStringLiteral("shellTitle")), nullptr);
  EXPECT_EQ(typed("Label", "objectName", QStringLiteral("shellTitle"))->property("text").toString(),
            QStringLiteral("Présences"));
  EXPECT_EQ(pages::Navigator::instance().depth(), 1);  // inside the shell, not over it

  // If the entry is missing, railEntry returns nullptr with a failure, and click then adds a
  // failure instead of crashing.
  click(railEntry(QStringLiteral("Accueil")));
  ASSERT_TRUE(waitFor([&] { return isA(shellPage(), "SecretaryDashboardPage") && settled(); }));
}

TEST_F(WindowInteraction, RailSignOutAndDashboardSignOutLeadToTheSignInPage) {
  struct Case {
    const char* role;
    bool fromRail;
  };
  // The president signs out through the rail's entry, and the treasurer through the logout icon on
  // its dashboard.
  for (const Case& c : {Case{"president", true}, Case{"tresorier", false}}) {
    SCOPED_TRACE(c.role);
    ASSERT_NO_FATAL_FAILURE(openShell(QString::fromUtf8(c.role)));
    QQuickItem* target =
        c.fromRail ? railEntry(QStringLiteral("Déconnexion"))
                   : find([&](QQuickItem* item) {
                       return isA(item, "IconButton") && item->property("iconName") == QStringLiteral("logout");
                     });
    ASSERT_NE(target, nullptr);
    click(target);
    ASSERT_TRUE(waitFor([&] { return isA(topPage(), "LoginPage") && settled(); }));
    EXPECT_FALSE(signedInUid());
    EXPECT_EQ(pages::Navigator::instance().pages(), QStringList{QStringLiteral("LoginPage")});
    // The window and its engine are destroyed, and pending deletions are run, before the next case
    // opens its own window.
    m_engine.reset();
    drainEvents();
  }
}

TEST_F(WindowInteraction, WelcomeButtonsOpenTheirPages) {
  openWindow();
  const std::pair<QString, const char*> buttons[] = {{QStringLiteral("SE CONNECTER"), "LoginPage"},
                                                     {QStringLiteral("CRÉER MON CLUB"), "RegisterClubPage"}};
  for (const auto& [label, page] : buttons) {
    QQuickItem* button = nullptr;
    // The label is looked up inside the wait, which also requires settled(), so the welcome page
    // is not clicked while it is still moving.
    ASSERT_TRUE(waitFor([&] { return (button = text(label, "WelcomePage")) != nullptr && settled(); }));
    click(button);
    ASSERT_TRUE(waitFor([&] { return isA(topPage(), page) && settled(); })) << page;
    // The navigator names its top page by the same QML type name.
    EXPECT_EQ(pages::Navigator::instance().pages().last(), QString::fromUtf8(page));
    // Popping leaves the welcome page alone at depth 1, ready for the next button.
    pages::Navigator::instance().pop();
    ASSERT_TRUE(waitFor([&] { return pages::Navigator::instance().depth() == 1 && settled(); }));
  }
}

TEST_F(WindowInteraction, SignInButtonChecksTheFormOnClick) {
  openWindow();
  QQuickItem* open = nullptr;
  ASSERT_TRUE(waitFor([&] { return (open = text(QStringLiteral("SE CONNECTER"), "WelcomePage")) && settled(); }));
  click(open);
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "LoginPage") && settled(); }));
  // The sign-in form's submit button is the BusyButton under LoginPage; pressing it on the empty
  // form must show the e-mail's required message.
  QQuickItem* submit = find([&](QQuickItem* item) { return isA(item, "BusyButton") && hasAncestor(item, "LoginPage"); });
  ASSERT_NE(submit, nullptr);
  click(submit);
  EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("L’adresse e-mail est obligatoire."), "LoginPage"); }));
}

TEST_F(WindowInteraction, PasswordEyeShowsAndHidesTheCharacters) {
  openWindow();
  QQuickItem* open = nullptr;
  ASSERT_TRUE(waitFor([&] { return (open = text(QStringLiteral("SE CONNECTER"), "WelcomePage")) && settled(); }));
  click(open);
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "LoginPage") && settled(); }));
  QQuickItem* field = find([](QQuickItem* item) { return item->inherits("QQuickTextField") && hasAncestor(item, "PasswordField"); });
  QQuickItem* eye = find([](QQuickItem* item) { return isA(item, "IconButton") && hasAncestor(item, "PasswordField"); });
  ASSERT_TRUE(field && eye);
  // The starting echoMode is kept and compared, so the test does not depend on which mode value
  // hides the text.
  const int hidden = field->property("echoMode").toInt();
  click(eye);
  EXPECT_TRUE(waitFor([&] { return field->property("echoMode").toInt() != hidden; }));
  click(eye);
  EXPECT_TRUE(waitFor([&] { return field->property("echoMode").toInt() == hidden; }));
}

// Each clickable component of the kit, alone in a window, answers a click, Space and
// Enter.
TEST_F(WindowInteraction, EveryClickableKitComponentAnswersClicksAndKeys) {
  // Each pair holds a type name for the trace and a declaration whose handler adds one to
  // host.clicks.
  const std::pair<const char*, const char*> components[] = {
      {"BusyButton", "BusyButton { text: \"OK\"; onClicked: host.clicks++ }"},
      {"OutlinedButton", "OutlinedButton { text: \"OK\"; onClicked: host.clicks++ }"},
      {"TonalButton", "TonalButton { text: \"OK\"; onClicked: host.clicks++ }"},
      {"IconButton", "IconButton { iconName: \"home\"; toolTipText: \"Accueil\"; onClicked: host.clicks++ }"},
      {"HoverCard", "HoverCard { tappable: true; onTapped: host.clicks++; Label { text: \"Carte\" } }"},
  };
  for (const auto& [name, declaration] : components) {
    SCOPED_TRACE(name);
    // A fresh engine is made for each component, with the module import path added, so no state
    // carries over from one pass to the next.
    QQmlEngine engine;
    app::addModuleImportPath(engine);
    QQmlComponent component(&engine);
    // The declaration becomes the only child of a 400 by 300 host Item, which holds the clicks
    // counter.
    component.setData(QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Velmaron.Components\n"
                                 "Item { id: host; property int clicks: 0; width: 400; height: 300\n") +
                          declaration + "\n}",
                      QUrl(QStringLiteral("qrc:/Velmaron/Components/KitTest.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* host = qobject_cast<QQuickItem*>(object.get());
    QQuickItem* control = host->childItems().constFirst();
    // Placed at (100, 100) and sized 200 by 60, so its centre is (200, 130), where the click below
    // lands.
    control->setPosition({100, 100});
    control->setSize({200, 60});
    QQuickWindow window;
    window.resize(400, 300);
    // Shown in a plain QQuickWindow rather than the program's window, so nothing else is there to
    // take the click or the focus.
    host->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 130));
    EXPECT_TRUE(waitFor([&] { return host->property("clicks").toInt() == 1; })) << "click";
    // The focus goes where Tab leads.
    window.requestActivate();
    QTest::keyClick(&window, Qt::Key_Tab);
    // Tab must give the focus to some item other than the content item before the keys are
    // pressed.
    ASSERT_TRUE(waitFor([&] { return window.activeFocusItem() != nullptr && window.activeFocusItem() != window.contentItem(); }));
    // Space, Return and Enter each count once, so together with the earlier click the total
    // reaches 4.
    for (const Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(&window, k);
    EXPECT_TRUE(waitFor([&] { return host->property("clicks").toInt() == 4; }))
        << host->property("clicks").toInt() << " of 4";
    // The host is detached before the locals go out of scope; the window goes first, since it was
    // declared last.
    host->setParentItem(nullptr);
  }
}

// ---- keyboard

TEST_F(WindowInteraction, CardOpensWithTabThenEnterOrSpace) {
  ASSERT_NO_FATAL_FAILURE(openShell(QStringLiteral("tresorier")));
  // Each card is opened with a different key, so Return, Enter and Space are all covered.
  const std::pair<QString, Qt::Key> presses[] = {{QStringLiteral("Cotisations"), Qt::Key_Return},
                                                 {QStringLiteral("Finances"), Qt::Key_Enter},
                                                 {QStringLiteral("Paiements"), Qt::Key_Space}};
  for (const auto& [title, press] : presses) {
    SCOPED_TRACE(title.toStdString());
    ASSERT_NE(card(title), nullptr);
    QQuickItem* target = card(title);
    // Tab is pressed until the focused item, or one of its ancestors, is the card, with at most 60
    // presses.
    ASSERT_TRUE(tabTo([&](QQuickItem* item) { return item == target; }));
    // The card's focus ring is its grandchild named focusRing. It is found only while on screen,
    // so a hidden ring leaves this null.
    QQuickItem* ring = find([&](QQuickItem* item) {
      return item->objectName() == QStringLiteral("focusRing") && item->parentItem() &&
             item->parentItem()->parentItem() == target;
    });
    EXPECT_NE(ring, nullptr) << "the focused card shows its outline";
    key(press);
    ASSERT_TRUE(waitFor([&] { return titleOf(topPage()) == title && settled(); }));
    pages::Navigator::instance().pop();
    ASSERT_TRUE(waitFor([&] { return pages::Navigator::instance().depth() == 1 && settled(); }));
  }
}

TEST_F(WindowInteraction, ButtonOpensWithTabThenSpaceOrEnterAndShowsItsFocus) {
  openWindow();
  // Each entry holds a label, the key that opens it and the page type expected.
  const std::tuple<QString, Qt::Key, const char*> presses[] = {
      {QStringLiteral("CRÉER MON CLUB"), Qt::Key_Space, "RegisterClubPage"},
      {QStringLiteral("SE CONNECTER"), Qt::Key_Return, "LoginPage"}};
  for (const auto& [label, press, page] : presses) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(waitFor([&] { return text(label, "WelcomePage") != nullptr && settled(); }));
    // The button is the label's parent item, which is checked below to be a button.
    QQuickItem* button = text(label, "WelcomePage")->parentItem();
    ASSERT_TRUE(button && button->inherits("QQuickAbstractButton"));
    ASSERT_TRUE(tabTo([&](QQuickItem* item) { return item == button; }));
    // Focus reached with Tab must count as visual focus.
    EXPECT_TRUE(button->property("visualFocus").toBool());
    QQuickItem* ring = find([&](QQuickItem* item) {
      return item->objectName() == QStringLiteral("focusRing") && item->parentItem() == button;
    });
    EXPECT_NE(ring, nullptr) << "the focused button shows its outline";
    key(press);
    ASSERT_TRUE(waitFor([&] { return isA(topPage(), page) && settled(); }));
    pages::Navigator::instance().pop();
    ASSERT_TRUE(waitFor([&] { return pages::Navigator::instance().depth() == 1 && settled(); }));
  }
}

TEST_F(WindowInteraction, RailEntryOpensWithTabThenEnter) {
  ASSERT_NO_FATAL_FAILURE(openShell(QStringLiteral("president")));
  QQuickItem* label = railEntry(QStringLiteral("Grades"));
  ASSERT_NE(label, nullptr);
  // Climbs from the label to its ItemDelegate, which is the item that takes the focus.
  QQuickItem* entry = label;
  while (entry && !entry->inherits("QQuickItemDelegate")) entry = entry->parentItem();
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(tabTo([&](QQuickItem* item) { return item == entry; }));
  // Pressing Return on the focused entry must show the Grades page inside the shell.
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return titleOf(shellPage()) == QStringLiteral("Grades") && settled(); }));
}

// ---- layout

// The WCAG contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b) {
  // Channels are linearised and then weighted by 0.2126, 0.7152 and 0.0722, so white gives 1 and
  // black 0. Black on white then gives (1 + 0.05) / (0 + 0.05) = 21, the largest possible ratio.
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(WindowInteraction, SignOutTooltipIsReadable) {
  ASSERT_NO_FATAL_FAILURE(openShell(QStringLiteral("president")));
  QQuickItem* logout = find([&](QQuickItem* item) {
    return isA(item, "IconButton") && item->property("iconName") == QStringLiteral("logout");
  });
  ASSERT_NE(logout, nullptr);
  // The tooltip shows on hover, which the fixture turns on for these tests.
  hover(logout);
  // The tooltip is a child object of the button, found by its objectName.
  QObject* tip = logout->findChild<QObject*>(QStringLiteral("iconButtonToolTip"));
  ASSERT_NE(tip, nullptr);
  // The colours are read only once the tooltip is shown and fully faded in.
  ASSERT_TRUE(waitFor([&] { return tip->property("visible").toBool() && tip->property("opacity").toDouble() > 0.99; }));
  EXPECT_EQ(tip->property("text").toString(), QStringLiteral("Se déconnecter"));
  const auto* content = tip->property("contentItem").value<QQuickItem*>();
  const auto* background = tip->property("background").value<QQuickItem*>();
  ASSERT_TRUE(content && background);
  // The text colour comes from the tooltip's content item and the background colour from its
  // background item; 4.5 is the lowest ratio accepted.
  const QColor fg = content->property("color").value<QColor>();
  const QColor bg = background->property("color").value<QColor>();
  EXPECT_GE(contrast(fg, bg), 4.5) << fg.name().toStdString() << " on " << bg.name().toStdString();
}

TEST_F(WindowInteraction, PresidentRailReachesItsLastEntriesWithoutScrolling) {
  ASSERT_NO_FATAL_FAILURE(openShell(QStringLiteral("president"), 1280, 800));
  // Both last entries of the president's rail must lie wholly inside the rail's list when the
  // window is 800 pixels high.
  for (const char* label : {"Paramètres", "Déconnexion"}) {
    QQuickItem* entry = railEntry(QString::fromUtf8(label));
    ASSERT_NE(entry, nullptr) << label;
    QQuickItem* list = find([](QQuickItem* item) { return item->objectName() == QStringLiteral("railEntries"); });
    ASSERT_NE(list, nullptr);
    // The list's own rectangle in scene coordinates, which is the part of the rail that is shown.
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    // The whole delegate must fit, not just its label.
    QQuickItem* delegate = entry;
    while (delegate && !delegate->inherits("QQuickItemDelegate")) delegate = delegate->parentItem();
    ASSERT_NE(delegate, nullptr);
    const QRectF rect = delegate->mapRectToScene(QRectF(0, 0, delegate->width(), delegate->height()));
    EXPECT_TRUE(shown.contains(rect)) << label << " lies outside the rail";
  }
}

TEST_F(WindowInteraction, RailThatScrollsShowsItsBarBesideTheEntries) {
  // At 520 pixels high, the rail must scroll and show its bar.
  ASSERT_NO_FATAL_FAILURE(openShell(QStringLiteral("president"), 1024, 520));
  QQuickItem* list = find([](QQuickItem* item) { return item->objectName() == QStringLiteral("railEntries"); });
  ASSERT_NE(list, nullptr);
  // The bar is looked for as a direct child of the list.
  QQuickItem* bar = find([&](QQuickItem* item) { return item->inherits("QQuickScrollBar") && item->parentItem() == list; });
  ASSERT_NE(bar, nullptr) << "a rail that scrolls shows its scroll bar";
  QQuickItem* entry = railEntry(QStringLiteral("Accueil"));
  while (entry && !entry->inherits("QQuickItemDelegate")) entry = entry->parentItem();
  ASSERT_NE(entry, nullptr);
  const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
  const QRectF entryRect = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
  // The entry's right edge may reach at most the bar's left edge plus half a pixel, so the bar
  // does not cover the entry.
  EXPECT_LE(entryRect.right(), barRect.left() + 0.5);
}

TEST_F(WindowInteraction, CardsOfOneRowShareTheirHeight) {
  ASSERT_NO_FATAL_FAILURE(openShell(QStringLiteral("tresorier")));
  for (const int width : {1600, 1280, 1024}) {
    SCOPED_TRACE(width);
    window()->resize(width, 800);
    // The wait confirms that the window has taken the new width before the frame wait.
    ASSERT_TRUE(waitFor([&] { return window()->width() == width; }));
    waitForFrame();  // the cards laid out at the new width
    const auto cards = findAll([](QQuickItem* item) { return isA(item, "FigureCard"); });
    ASSERT_EQ(cards.size(), 5u);
    int pairsInARow = 0;
    // Every ordered pair is visited, so two cards in one row count twice and three count six. Tops
    // within half a pixel of each other are taken as one row.
    for (QQuickItem* a : cards)
      for (QQuickItem* b : cards)
        if (a != b && std::abs(a->mapToScene({0, 0}).y() - b->mapToScene({0, 0}).y()) < 0.5) {
          ++pairsInARow;
          EXPECT_DOUBLE_EQ(a->height(), b->height())
              << a->property("title").toString().toStdString() << " / " << b->property("title").toString().toStdString();
        }
    // At least one row holds two cards, so the height check above actually ran.
    EXPECT_GT(pairsInARow, 0);
  }
}

TEST_F(WindowInteraction, NarrowestWindowKeepsTheTitleAndTheSignOutWhole) {
  ASSERT_NO_FATAL_FAILURE(openShell(QStringLiteral("tresorier"), 1280, 800,
                                    QStringLiteral("Association sportive de Taekwondo du grand Dojang de Velmaron")));
  // The window's own minimumWidth is the narrowest it can be made.
  const int narrowest = window()->minimumWidth();
  window()->resize(narrowest, 700);
  ASSERT_TRUE(waitFor([&] { return window()->width() == narrowest; }));
  waitForFrame();  // the shell laid out at the new width
  click(railEntry(QStringLiteral("Statistiques financières")));
  ASSERT_TRUE(waitFor([&] { return titleOf(shellPage()) == QStringLiteral("Statistiques financières") && settled(); }));
  QQuickItem* title = typed("Label", "objectName", QStringLiteral("shellTitle"));
  ASSERT_NE(title, nullptr);
  // The label's `truncated` is true whenever its text is cut.
  EXPECT_FALSE(title->property("truncated").toBool()) << "the entry's title is cut";

  click(railEntry(QStringLiteral("Accueil")));
  ASSERT_TRUE(waitFor([&] { return isA(shellPage(), "TreasurerDashboardPage") && settled(); }));
  QQuickItem* logout = find([&](QQuickItem* item) {
    return isA(item, "IconButton") && item->property("iconName") == QStringLiteral("logout");
  });
  ASSERT_NE(logout, nullptr);
  const QRectF page = shellPage()->mapRectToScene(QRectF(0, 0, shellPage()->width(), shellPage()->height()));
  const QRectF button = logout->mapRectToScene(QRectF(0, 0, logout->width(), logout->height()));
  // The logout button must lie wholly inside the shell's page and be at least 40 pixels wide.
  EXPECT_TRUE(page.contains(button)) << "the sign-out button is cut";
  EXPECT_GE(logout->width(), 40);
}

TEST_F(WindowInteraction, RegistrationFormIsCentredLikeTheSignInForm) {
  openWindow(1280, 800);
  QQuickItem* open = nullptr;
  ASSERT_TRUE(waitFor([&] { return (open = text(QStringLiteral("CRÉER MON CLUB"), "WelcomePage")) && settled(); }));
  click(open);
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "RegisterClubPage") && settled(); }));
  QQuickItem* form = find([](QQuickItem* item) { return item->objectName() == QStringLiteral("registrationForm"); });
  ASSERT_NE(form, nullptr);
  QQuickItem* page = topPage();
  // The page's content item is the area the form must be centred in.
  QQuickItem* body = page->property("contentItem").value<QQuickItem*>();
  ASSERT_NE(body, nullptr);
  const QRectF area = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
  const QRectF rect = form->mapRectToScene(QRectF(0, 0, form->width(), form->height()));
  // Both centres must lie within 1 pixel of the content area's centres.
  EXPECT_NEAR(rect.center().x(), area.center().x(), 1.0);
  EXPECT_NEAR(rect.center().y(), area.center().y(), 1.0);
  // At most 600 - 48 = 552 pixels wide, with half a pixel of tolerance.
  EXPECT_LE(rect.width(), 600 - 48 + 0.5);
}

}  // namespace
