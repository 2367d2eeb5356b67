// The members pages in the real window, by mouse and keyboard: the list, its search,
// the details dialog, the member form with its date picker, and the messaging page.
#include <QBuffer>
#include <QPointer>
#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>
#include <map>

#include "models/belt_grades.h"
#include "support/system/fake_image_picker.h"
#include "support/system/fake_url_launcher.h"
#include "platform/system/system_services.h"
#include "services/student_service.h"
#include "support/wait.h"
#include "window_fixture.h"

// Imports the statically linked QML module so the window's QML types resolve in this test binary;
// without it the pages could not be created.
Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

using models::Student;

// Fixture on the full application window: each test stores members through the student service,
// signs in an officer, then works the UI only through clicks, key events and object names.
class MembersWindow : public uitest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The fake launcher is installed before any window opens, so links opened from the messaging
    // page are recorded and can be read back through launcher->opened().
    launcher = std::make_shared<platform::system::FakeUrlLauncher>();
    platform::system::SystemServices::setUrlLauncher(launcher);
  }
  void TearDown() override {
    WindowTest::TearDown();
    // The base teardown runs first, so the window is gone before the services installed in SetUp
    // are reset.
    platform::system::SystemServices::reset();
  }

  // Stores one member of club1 through the student service and blocks until the write completes;
  // tests call it before openMembers so the list holds the member on its first load. The birth
  // date is taken at midnight, the guardian phone stays empty unless given.
  void addMember(const QString& first, const QString& last, const QDate& born, const QString& guardianPhone = {}) {
    Student s;
    s.clubId = QStringLiteral("club1");
    s.firstName = first;
    s.lastName = last;
    s.gender = QStringLiteral("Masculin");
    s.birthDate = models::LocalDateTime(QDateTime(born, QTime(0, 0)));
    s.createdAt = models::LocalDateTime::now();
    s.guardianPhone = guardianPhone;
    s.phone = QStringLiteral("770000000");
    services::StudentService service = session()->students();
    testsupport::wait(service.createStudent(s));
  }

  std::vector<Student> stored() {
    services::StudentService service = session()->students();
    // Reads club1's members back from storage, waiting on the service, so a test can check what
    // the form really saved.
    return testsupport::wait(service.getStudents(QStringLiteral("club1")));
  }

  // The president's shell on the members list.
  void openMembers(int width = 1280, int height = 800) {
    // A failed ASSERT here only leaves this helper, which is why every caller wraps it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    createOfficer(QStringLiteral("president@club.sn"), QStringLiteral("president"));
    signIn(QStringLiteral("president@club.sn"));
    openWindow(width, height);
    ASSERT_TRUE(waitFor([&] { return shellReady(); }));
    QQuickItem* entry = railEntry(QStringLiteral("Élèves"));
    ASSERT_NE(entry, nullptr);
    click(entry);
    ASSERT_TRUE(waitFor([&] { return isA(shellPage(), "StudentsPage") && settled(); }));
  }

  QQuickItem* named(const QString& name) const {
    // Tests wait on this turning non-null to know an item has come into sight; anywhere below also
    // matches items scrolled out of the viewport.
    return find([&](QQuickItem* item) { return item->objectName() == name; });
  }

  // On screen or not (scrolled away).
  QQuickItem* anywhere(const QString& name) const {
    // Checks only the visible flag, not the viewport, so a field scrolled off the form still
    // matches; pair it with onScreen to ask whether it really shows.
    for (QQuickItem* item : items())
      if (item->objectName() == name && item->isVisible()) return item;
    return nullptr;
  }

  // Scrolls the form so that its save button shows.
  void scrollToSave() {
    // The form scrolls through the Flickable inside AddStudentPage.
    QQuickItem* flick = find([](QQuickItem* item) { return item->inherits("QQuickFlickable") && hasAncestor(item, "AddStudentPage"); });
    ASSERT_NE(flick, nullptr);
    // Sets contentY to the bottom edge, clamped at 0 for a form shorter than its view: content
    // 1500 high in a 700-high view gives contentY 800.
    flick->setProperty("contentY", std::max(0.0, flick->property("contentHeight").toDouble() - flick->height()));
    ASSERT_TRUE(waitFor([&] { return onScreen(anywhere(QStringLiteral("saveStudentButton"))); }));
  }

  bool noDialog() const {
    for (QQuickItem* item : items())
      if (item->inherits("QQuickPopupItem") && item->isVisible()) return false;
    return true;
  }

  // The field of a FormField labelled `label`.
  QQuickItem* field(const QString& label) const {
    // Matches on the FormField's label and returns its inner field item, the editor that takes
    // clicks and text; only visible FormFields count, so a hidden section gives nullptr.
    for (QQuickItem* item : items())
      if (item->isVisible() && isA(item, "FormField") && item->property("label") == label)
        return item->property("field").value<QQuickItem*>();
    return nullptr;
  }

  // The field messages shown, for failure reports.
  std::string fieldErrors() const {
    // Gathers "label: error" for each FormField with a non-empty errorText, joined with '|', so a
    // failed save reports which fields refused it.
    QStringList out;
    for (QQuickItem* item : items())
      if (isA(item, "FormField") && !item->property("errorText").toString().isEmpty())
        out << item->property("label").toString() + QStringLiteral(": ") + item->property("errorText").toString();
    return out.join(u'|').toStdString();
  }

  // Key presses carrying each character, accents included.
  void typeText(const QString& typed) {
    for (const QChar c : typed) {
      // The character always travels in the event's text, which is how accented letters get typed;
      // space and digits also get their own key codes, anything else Key_unknown. "77 1" sends
      // Key_7, Key_7, Key_Space, Key_1.
      const Qt::Key code = c == u' ' ? Qt::Key_Space : c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_unknown;
      // Events go to the window, so they reach whichever item holds active focus.
      QTest::sendKeyEvent(QTest::Click, m_window, code, QString(c), Qt::NoModifier);
    }
  }

  void typeInto(QQuickItem* input, const QString& typed) {
    // The click gives the input focus first; without it the keys would go to the previous focus.
    click(input);
    typeText(typed);
  }

  // Whether a list has stopped moving.
  static bool settledList(QQuickItem* list) {
    // A list is at rest only when neither moving nor flicking; an item found mid-motion may be
    // somewhere else by the time it is clicked.
    return !list->property("moving").toBool() && !list->property("flicking").toBool();
  }

  // Kept by the fixture to read back the URLs the application asked to open.
  std::shared_ptr<platform::system::FakeUrlLauncher> launcher;
};

TEST_F(MembersWindow, SearchFiltersAndALineOpensTheDetails) {
  // Born 2014 with a guardian phone, this member is a minor; the 1990 one is an adult, so both the
  // MINEURS and ADULTES groups show.
  addMember(QStringLiteral("Awa"), QStringLiteral("Diop"), QDate(2014, 3, 2), QStringLiteral("77 111 11 11"));
  addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"), QDate(1990, 5, 6));
  ASSERT_NO_FATAL_FAILURE(openMembers());
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("2 élèves")) && text(QStringLiteral("MINEURS")); }));
  EXPECT_NE(text(QStringLiteral("ADULTES")), nullptr);
  EXPECT_NE(text(QStringLiteral("Moussa Fall")), nullptr);

  // Leading spaces and upper case still match the family name, so only the adult's line leaves the
  // list.
  typeInto(named(QStringLiteral("studentsSearch")), QStringLiteral("  DIOP"));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Moussa Fall")) == nullptr; }));
  EXPECT_NE(text(QStringLiteral("Awa Diop")), nullptr);
  EXPECT_NE(text(QStringLiteral("2 élèves")), nullptr);  // the header counts every member

  // Appended to the query so that nothing matches; the three backspaces below remove exactly these
  // three letters.
  typeText(QStringLiteral("zzz"));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Aucun élève correspondant")) != nullptr; }));
  for (int i = 0; i < 3; ++i) key(Qt::Key_Backspace);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Awa Diop")) != nullptr; }));

  QQuickItem* line = find([](QQuickItem* item) {
    return item->objectName() == QStringLiteral("studentLine") && item->property("Accessible.name").isValid();
  });
  // The wanted line is the studentLine whose scene rectangle holds a point just inside the name's
  // text, so the click lands on that member's row and not another.
  line = find([&](QQuickItem* item) {
    return item->objectName() == QStringLiteral("studentLine") && text(QStringLiteral("Awa Diop")) &&
           item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
               .contains(text(QStringLiteral("Awa Diop"))->mapToScene({1, 1}));
  });
  ASSERT_NE(line, nullptr);
  click(line);
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("detailsTitle")) != nullptr; }));
  EXPECT_EQ(named(QStringLiteral("detailsTitle"))->property("text").toString(), QStringLiteral("Awa Diop"));
  EXPECT_NE(text(QStringLiteral("Identité")), nullptr);
  EXPECT_NE(text(QStringLiteral("Matricule : VMR-0001")), nullptr);

  // WHATSAPP closes the dialog and opens the member's messaging page.
  click(text(QStringLiteral("WHATSAPP")));
  // Waits for the messaging page on top, its transition over and no popup left, since WHATSAPP
  // closes the dialog as it pushes the page.
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "WhatsAppPage") && settled() && noDialog(); }));
  EXPECT_EQ(named(QStringLiteral("whatsAppName"))->property("text").toString(), QStringLiteral("Awa Diop"));
  click(named(QStringLiteral("openWhatsAppButton")));
  ASSERT_TRUE(waitFor([&] { return launcher->opened().size() == 1; }));
  // The stored phone "77 111 11 11" reaches the link as digits only, 771111111, right after the
  // host.
  EXPECT_TRUE(launcher->opened()[0].toString().startsWith(QStringLiteral("https://wa.me/771111111?text=")));
  pages::Navigator::instance().pop();
  // Popping returns to depth 1, the list; the dialog was closed before the push, so it must not
  // come back.
  ASSERT_TRUE(waitFor([&] { return pages::Navigator::instance().depth() == 1 && settled(); }));
  EXPECT_EQ(named(QStringLiteral("detailsTitle")), nullptr) << "back lands on the list, not the dialog";
}

// The lines show their model's roles, and a keystroke keeps the line of a member
// that still matches: the same item, not one made again.
TEST_F(MembersWindow, SearchKeepsTheLinesThatStillMatchWithTheirTexts) {
  addMember(QStringLiteral("Awa"), QStringLiteral("Diop"), QDate(2014, 3, 2));
  addMember(QStringLiteral("Binta"), QStringLiteral("Diouf"), QDate(2013, 7, 1));
  addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"), QDate(1990, 5, 6));
  ASSERT_NO_FATAL_FAILURE(openMembers());
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Awa Diop")) && text(QStringLiteral("Moussa Fall")); }));
  const auto lineOf = [&](const QString& id) {
    // Finds the StudentRow delegate by its studentId property, so one member's row can be compared
    // across filter changes.
    return find([&](QQuickItem* item) { return isA(item, "StudentRow") && item->property("studentId") == id; });
  };
  std::map<QString, QString> idOf;
  // Ids come from storage, keyed by full name, since the UI does not show them.
  for (const Student& s : stored()) idOf[s.fullName()] = s.id;
  QQuickItem* awa = lineOf(idOf[QStringLiteral("Awa Diop")]);
  ASSERT_NE(awa, nullptr);
  // The QPointer turns null if the row object is destroyed, which is how the test tells a kept
  // delegate from one made again.
  const QPointer<QQuickItem> awaLine(awa);
  EXPECT_NE(text(QStringLiteral("Blanche"), "StudentRow"), nullptr);
  EXPECT_NE(text(QStringLiteral("3 élèves"), "StudentRow"), nullptr);  // the grade's heading
  EXPECT_NE(text(QStringLiteral("Moins de 18 ans"), "StudentRow"), nullptr);
  EXPECT_NE(text(QStringLiteral("18 ans et plus"), "StudentRow"), nullptr);
  const QString awaCode = awa->property("subtitle").toString();
  // Only the prefix is fixed here; the full subtitle is then looked up as shown text.
  EXPECT_TRUE(awaCode.startsWith(QStringLiteral("Matricule : VMR-"))) << awaCode.toStdString();
  EXPECT_NE(text(awaCode, "StudentRow"), nullptr);
  EXPECT_NE(text(QStringLiteral("A"), "StudentAvatar"), nullptr);

  // "dio" matches both minors' family names but not the adult's, so the adult group and its
  // heading go away.
  typeInto(named(QStringLiteral("studentsSearch")), QStringLiteral("dio"));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Moussa Fall")) == nullptr; }));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("2 élèves"), "StudentRow") != nullptr; }));
  EXPECT_EQ(text(QStringLiteral("ADULTES")), nullptr);
  EXPECT_EQ(text(QStringLiteral("18 ans et plus")), nullptr);
  EXPECT_NE(text(QStringLiteral("Binta Diouf")), nullptr);
  ASSERT_FALSE(awaLine.isNull()) << "the line of a member that still matches was made again";
  EXPECT_EQ(lineOf(idOf[QStringLiteral("Awa Diop")]), awaLine.data());
  EXPECT_NE(text(awaCode, "StudentRow"), nullptr);

  // Back to every member: the line is still the one first made.
  for (int i = 0; i < 3; ++i) key(Qt::Key_Backspace);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Moussa Fall")) != nullptr; }));
  EXPECT_NE(text(QStringLiteral("3 élèves"), "StudentRow"), nullptr);
  EXPECT_EQ(lineOf(idOf[QStringLiteral("Awa Diop")]), awaLine.data());
}

TEST_F(MembersWindow, NewMemberThroughTheFormByMouseAndKeyboard) {
  ASSERT_NO_FATAL_FAILURE(openMembers());
  // With no member stored, the list shows its empty state along with the add button.
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Aucun élève enregistré")) != nullptr; }));
  click(text(QStringLiteral("AJOUTER UN ÉLÈVE")));
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "AddStudentPage") && settled(); }));

  ASSERT_NO_FATAL_FAILURE(scrollToSave());
  // Saving the empty form raises the required-field messages.
  click(named(QStringLiteral("saveStudentButton")));
  QQuickItem* flick = find([](QQuickItem* item) { return item->inherits("QQuickFlickable") && hasAncestor(item, "AddStudentPage"); });
  // Scrolling back to the top brings the name fields and their messages into sight for the lookups
  // below.
  flick->setProperty("contentY", 0);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Nom est obligatoire.")) != nullptr; }));
  EXPECT_NE(text(QStringLiteral("Prénom(s) est obligatoire.")), nullptr);

  typeInto(field(QStringLiteral("Nom")), QStringLiteral("Ndiaye"));
  // Tab moves focus from Nom to the next field, Prénom(s), which is where the first name is typed.
  key(Qt::Key_Tab);
  typeText(QStringLiteral("Binta"));

  // The birth date through the picker: ten years back, a day chosen, VALIDER.
  QQuickItem* birth = named(QStringLiteral("birthDateField"));
  ASSERT_NE(birth, nullptr);
  click(birth);
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("datePickerMonth")) != nullptr && named(QStringLiteral("datePickerConfirm")); }));
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the date picker's opening transition"));
  EXPECT_NE(text(QStringLiteral("DATE DE NAISSANCE")), nullptr);
  // The picker opens ten years before today, so one step back lands on the month before that.
  click(named(QStringLiteral("previousMonth")));
  QQuickItem* day = dayCell(QStringLiteral("15"));
  ASSERT_NE(day, nullptr);
  click(day);
  click(named(QStringLiteral("datePickerConfirm")));
  const QDate chosen = [] {
    // Mirrors the picker's path: today, minus ten years, minus one month; addMonths(-1) from
    // January crosses into December of the year before, which QDate handles.
    const QDate start = QDate::currentDate().addYears(-10).addMonths(-1);
    return QDate(start.year(), start.month(), 15);
  }();
  // The date field shows the choice through models::formatDate, the same formatter the form uses.
  ASSERT_TRUE(waitFor([&] { return text(models::formatDate(chosen)) != nullptr; }));
  // A birth date ten years back makes the member a minor, so the guardian fields appear.
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Élève mineur : les informations du parent/tuteur sont affichées.")); }));

  QQuickItem* guardian = field(QStringLiteral("Téléphone du parent / tuteur"));
  ASSERT_NE(guardian, nullptr);
  // Focus is given directly, with no click, before typing the guardian phone.
  guardian->forceActiveFocus();
  typeText(QStringLiteral("77 123 45 67"));
  ASSERT_NO_FATAL_FAILURE(scrollToSave());
  // Keyboard: the focused save button answers Enter.
  named(QStringLiteral("saveStudentButton"))->forceActiveFocus(Qt::TabFocusReason);
  key(Qt::Key_Return);
  // Depth 1 means the form popped itself after a successful save.
  ASSERT_TRUE(waitFor([&] { return pages::Navigator::instance().depth() == 1 && settled(); }));
  EXPECT_TRUE(messages.contains(QStringLiteral("Élève enregistré avec succès.")));
  // The list reloaded and shows the new member under first and last name.
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Binta Ndiaye")) != nullptr; }));  // the list reloaded
  const std::vector<Student> all = stored();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].guardianPhone, QStringLiteral("77 123 45 67"));
  // The day picked in the picker must reach storage unchanged.
  EXPECT_EQ(all[0].birthDate.date(), chosen);
}

TEST_F(MembersWindow, ASaveStoppedByAFieldBringsThatFieldIntoSight) {
  // A 700-high window is short enough that scrolling to save hides the last name field, as the
  // next assert checks.
  ASSERT_NO_FATAL_FAILURE(openMembers(1024, 700));
  click(text(QStringLiteral("AJOUTER UN ÉLÈVE")));
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "AddStudentPage") && settled(); }));
  ASSERT_NO_FATAL_FAILURE(scrollToSave());
  ASSERT_FALSE(onScreen(anywhere(QStringLiteral("lastNameField"))));
  click(named(QStringLiteral("saveStudentButton")));
  QQuickItem* lastName = nullptr;
  // named only finds the field once it is in sight, so this waits for the form to scroll back to
  // the first field in error.
  ASSERT_TRUE(waitFor([&] { return (lastName = named(QStringLiteral("lastNameField"))) != nullptr; }))
      << "the first field in error stayed out of sight";
  EXPECT_NE(text(QStringLiteral("Nom est obligatoire.")), nullptr);
  const auto focusedIn = [&](QQuickItem* item) {
    // Walks from the window's active focus item up the parent chain, so focus held by an inner
    // editor of the field still counts.
    for (QQuickItem* f = m_window->activeFocusItem(); f; f = f->parentItem())
      if (f == item) return true;
    return false;
  };
  EXPECT_TRUE(focusedIn(lastName)) << "the field in error has no focus";
  // Typing goes into it.
  typeText(QStringLiteral("Sow"));
  EXPECT_EQ(lastName->property("text").toString(), QStringLiteral("Sow"));
  // A save stopped by a field shows no toast; the field message is enough.
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MembersWindow, TheBirthYearIsChosenFromAList) {
  ASSERT_NO_FATAL_FAILURE(openMembers());
  click(text(QStringLiteral("AJOUTER UN ÉLÈVE")));
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "AddStudentPage") && settled(); }));
  click(named(QStringLiteral("birthDateField")));
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("datePickerYearButton")) != nullptr && named(QStringLiteral("datePickerConfirm")); }));
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the date picker's opening transition"));
  // The picker opens on today's month ten years back, and its title ends with that year.
  const QDate initial = QDate::currentDate().addYears(-10);
  ASSERT_NE(named(QStringLiteral("datePickerMonth")), nullptr);
  EXPECT_TRUE(named(QStringLiteral("datePickerMonth"))->property("text").toString().endsWith(QString::number(initial.year())));

  // The month's title opens the year list, which shows the year in view.
  click(named(QStringLiteral("datePickerYearButton")));
  QQuickItem* list = nullptr;
  ASSERT_TRUE(waitFor([&] { return (list = named(QStringLiteral("yearList"))) != nullptr; }));
  const auto yearCell = [&](int year) {
    return find([&](QQuickItem* item) {
      return item->objectName() == QStringLiteral("yearCell") && item->property("text").toString() == QString::number(year);
    });
  };
  ASSERT_TRUE(waitFor([&] { return yearCell(initial.year()) != nullptr; }));
  EXPECT_EQ(named(QStringLiteral("dayCell")), nullptr) << "the day grid shows under the year list";

  // Dragging the list down brings the earlier years, back to 1940; one click chooses it.
  for (int i = 0; i < 30 && !yearCell(1940); ++i) {
    const QPoint top = list->mapToScene(QPointF(list->width() / 2, 10)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, top);
    for (int step = 1; step <= 10; ++step) QTest::mouseMove(m_window, top + QPoint(0, step * 20), 10);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, top + QPoint(0, 200), 10);
    ASSERT_TRUE(waitFor([&] { return settledList(list); }, "the year list at rest"));
  }
  QQuickItem* year1940 = nullptr;
  ASSERT_TRUE(waitFor([&] { return (year1940 = yearCell(1940)) != nullptr; })) << "the list never reached 1940";
  ASSERT_TRUE(waitFor([&] { return settledList(list); }));
  // Looked up again after the list came to rest, so the click goes to the cell where it now
  // stands.
  year1940 = yearCell(1940);
  ASSERT_NE(year1940, nullptr);
  click(year1940);
  // Choosing a year closes the list and brings back the day grid of the same month.
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("yearList")) == nullptr && dayCell(QStringLiteral("15")) != nullptr; }));
  EXPECT_TRUE(named(QStringLiteral("datePickerMonth"))->property("text").toString().endsWith(QStringLiteral(" 1940")));
  click(dayCell(QStringLiteral("15")));
  click(named(QStringLiteral("datePickerConfirm")));
  // Only the year changed, so the month stays initial.month().
  const QDate chosen(1940, initial.month(), 15);
  ASSERT_TRUE(waitFor([&] { return text(models::formatDate(chosen)) != nullptr; }));
}

TEST_F(MembersWindow, EditFromTheDialogReloadsTheList) {
  addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"), QDate(1990, 5, 6));
  ASSERT_NO_FATAL_FAILURE(openMembers(1024, 700));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Moussa Fall")) != nullptr; }));
  click(text(QStringLiteral("Moussa Fall")));
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("detailsTitle")) != nullptr; }));
  // Waits out the dialog's opening transition so the click finds its button in place.
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the member dialog's opening transition"));
  click(text(QStringLiteral("MODIFIER LA FICHE")));
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "AddStudentPage") && settled() && noDialog(); }));
  QQuickItem* first = field(QStringLiteral("Prénom(s)"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->property("text").toString(), QStringLiteral("Moussa"));
  click(first);
  // Ctrl+A selects the whole field, so the typed name replaces the old one instead of adding to
  // it.
  QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
  typeText(QStringLiteral("Ibrahima"));
  EXPECT_EQ(first->property("text").toString(), QStringLiteral("Ibrahima"));
  ASSERT_NO_FATAL_FAILURE(scrollToSave());
  click(named(QStringLiteral("saveStudentButton")));
  ASSERT_TRUE(waitFor([&] { return pages::Navigator::instance().depth() == 1 && settled(); }))
      << messages.join(u'|').toStdString() << fieldErrors();
  EXPECT_TRUE(messages.contains(QStringLiteral("Modification enregistrée avec succès.")));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Ibrahima Fall")) != nullptr; }));
  // Editing keeps the member's matricule as it was.
  EXPECT_EQ(stored()[0].code, QStringLiteral("VMR-0001"));
}

TEST_F(MembersWindow, LineOpensWithTabThenEnterAndEscapeClosesTheDialog) {
  addMember(QStringLiteral("Awa"), QStringLiteral("Diop"), QDate(2014, 3, 2));
  ASSERT_NO_FATAL_FAILURE(openMembers());
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Awa Diop")) != nullptr; }));
  // Keyboard only: focus is moved onto a member line, Return opens its dialog, Escape closes it.
  ASSERT_TRUE(tabTo([](QQuickItem* item) { return item->objectName() == QStringLiteral("studentLine"); }));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("detailsTitle")) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the member dialog's opening transition"));
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("detailsTitle")) == nullptr && noDialog(); }));
  // Escape closed only the dialog; no page was pushed or popped.
  EXPECT_EQ(pages::Navigator::instance().depth(), 1);
}

TEST_F(MembersWindow, ChosenPhotoShowsInThePreview) {
  // The fake picker answers with a 120×80 solid dark green PNG made in memory; it is installed
  // before the window opens.
  auto picker = std::make_shared<platform::system::FakeImagePicker>();
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  picker->setAnswer(platform::system::PickedImage{QStringLiteral("/tmp/photo.png"), bytes});
  platform::system::SystemServices::setImagePicker(picker);
  ASSERT_NO_FATAL_FAILURE(openMembers());
  click(text(QStringLiteral("AJOUTER UN ÉLÈVE")));
  ASSERT_TRUE(waitFor([&] { return isA(topPage(), "AddStudentPage") && settled(); }));
  click(text(QStringLiteral("CHOISIR UNE PHOTO")));
  // The form asked the picker exactly once.
  ASSERT_TRUE(waitFor([&] { return picker->callCount() == 1; }));
  QQuickItem* preview = named(QStringLiteral("photoPreview"));
  ASSERT_NE(preview, nullptr);
  QQuickItem* shown = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QQuickItem* child : preview->childItems())
      if (child->inherits("QQuickImage") && child->isVisible() && child->property("status").toInt() == 1) shown = child;
    return shown != nullptr;
  }));
  // The photo, cut to a circle: its middle shows, the corners of its square do not.
  EXPECT_EQ(shown->property("sourceSize").toSize(), QSize(192, 192));
  // Waits for a rendered frame so the grab holds the loaded photo.
  waitForFrame();
  const QImage shot = m_window->grabWindow();
  // The grab is in device pixels; the ratio converts scene coordinates, 2 for a 2560-wide shot of
  // a 1280-wide window.
  const qreal ratio = shot.width() / qreal(m_window->width());
  const auto at = [&](qreal x, qreal y) {
    const QPointF p = preview->mapToScene(QPointF(x, y)) * ratio;
    return QColor(shot.pixel(p.toPoint()));
  };
  // The preview is taken as square, its width serving for both axes.
  const qreal side = preview->width();
  EXPECT_EQ(at(side / 2, side / 2).rgb(), QColor(Qt::darkGreen).rgb());
  // Points 3 to 4 px inside each corner fall outside a circle inscribed in the square, so none may
  // be dark green.
  for (const QPointF corner : {QPointF(3, 3), QPointF(side - 4, 3), QPointF(3, side - 4), QPointF(side - 4, side - 4)})
    EXPECT_NE(at(corner.x(), corner.y()).rgb(), QColor(Qt::darkGreen).rgb()) << corner.x() << "," << corner.y();
}

}  // namespace
