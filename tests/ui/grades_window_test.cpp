// The grades pages in the real window, by mouse and keyboard: the list and its
// search, a member's grade sheet, the promotion dialog with its date picker, and the
// list read again once the sheet is closed.
#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include "models/belt_grades.h"
#include "services/grade_service.h"
#include "services/student_service.h"
#include "support/wait.h"
#include "window_fixture.h"

Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

using models::Student;

// Helpers that drive the running window through the base fixture's find, click and waitFor. Each
// helper asserts as it goes, so a missing item ends the helper early. The tests wrap these calls
// in ASSERT_NO_FATAL_FAILURE so that such a failure also stops the test.
class GradesWindow : public uitest::WindowTest {
 protected:
  // Creates the member in club1 through the student service and returns the copy read back from
  // the store, not the local one. The tests then use its code to find the member's card text.
  Student addMember(const QString& first, const QString& last, const QString& grade, const QString& kup) {
    Student s;
    s.clubId = QStringLiteral("club1");
    s.firstName = first;
    s.lastName = last;
    s.gender = QStringLiteral("Masculin");
    s.grade = grade;
    s.kup = kup;
    s.birthDate = models::LocalDateTime(QDateTime(QDate(2012, 4, 3), QTime(0, 0)));
    s.createdAt = models::LocalDateTime::now();
    s.phone = QStringLiteral("770000000");
    services::StudentService service = session()->students();
    s.id = testsupport::wait(service.createStudent(s));
    // The dereference assumes the member that was just created is found.
    return *testsupport::wait(service.getStudent(s.clubId, s.id));
  }

  // Reads the member afresh from the store, so a test checks what a dialog wrote rather than what
  // the window shows.
  Student stored(const QString& id) {
    return *testsupport::wait(session()->students().getStudent(QStringLiteral("club1"), id));
  }

  // The secretary's shell on the grades list.
  void openGrades(int width, int height) {
    // The grades entry is reached as a signed-in secretary. An ASSERT failing in this void helper
    // only returns from it.
    createOfficer(QStringLiteral("secretaire@club.sn"), QStringLiteral("secretaire"));
    signIn(QStringLiteral("secretaire@club.sn"));
    openWindow(width, height);
    ASSERT_TRUE(waitFor([&] { return shellReady(); }));
    QQuickItem* entry = railEntry(QStringLiteral("Grades"));
    ASSERT_NE(entry, nullptr);
    click(entry);
    // Waits for both the page type and settled(), so the next click does not land on a page still
    // moving in.
    ASSERT_TRUE(waitFor([&] { return isA(shellPage(), "GradesPage") && settled(); }));
  }

  QQuickItem* named(const QString& name) const {
    // The first item whose objectName matches, or nullptr when there is none.
    return find([&](QQuickItem* item) { return item->objectName() == name; });
  }

  // The promotion dialog is recognised by its title text.
  bool dialogOpen() const { return text(QStringLiteral("Nouveau passage de grade")) != nullptr; }
  // Counts visible popups but skips those owned by a ToolTip, so a tooltip left by hovering does
  // not keep noDialog() false.
  int openPopups() const {
    int count = 0;
    for (QQuickItem* item : items())
      if (item->inherits("QQuickPopupItem") && item->isVisible() && !isA(item->parent(), "ToolTip")) ++count;
    return count;
  }
  // True only when no popup is counted at all, whether it is the dialog, the date picker or a
  // combo list.
  bool noDialog() const { return openPopups() == 0; }
  // The popups shown, for failure reports.
  std::string popups() const {
    // Unlike openPopups, this also lists tooltips. Each entry is owner class / objectName @
    // opacity, so a popup caught mid-fade shows an opacity below 1.
    QStringList out;
    for (QQuickItem* item : items())
      if (item->inherits("QQuickPopupItem") && item->isVisible())
        out << QString::fromUtf8(item->parent() ? item->parent()->metaObject()->className() : "?") + u'/' +
                   item->objectName() + u'@' + QString::number(item->opacity());
    return out.join(u'|').toStdString();
  }

  // Sends one key click per character, with the character as the event's text. Only the space gets
  // a real key code. The target field must already have focus.
  void typeText(const QString& typed) {
    for (const QChar c : typed) {
      const Qt::Key code = c == u' ' ? Qt::Key_Space : Qt::Key_unknown;
      QTest::sendKeyEvent(QTest::Click, m_window, code, QString(c), Qt::NoModifier);
    }
  }

  // Opens the sheet of the member whose card shows `name`.
  void openSheet(const QString& name) {
    QQuickItem* card = text(name);
    ASSERT_NE(card, nullptr);
    click(card);
    // Two waits are needed: the page must be on top and settled, and then the sheet's name label
    // must exist, which shows the member has been loaded.
    ASSERT_TRUE(waitFor([&] { return isA(topPage(), "GradeStudentPage") && settled(); }));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("gradeSheetName")) != nullptr; }));
  }

  // "Nouveau passage", once the dialog's opening transition is over.
  void openDialog() {
    click(named(QStringLiteral("newPromotionButton")));
    ASSERT_TRUE(waitFor([&] { return dialogOpen() && named(QStringLiteral("promotionValidate")); }));
    // Clicking before the transition ends could land on items that are still moving.
    ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the dialog's opening transition"));
  }

  // Opens a combo box of the dialog and clicks the item `item` in its list.
  void choose(const QString& box, const QString& item) {
    QQuickItem* combo = named(box);
    ASSERT_NE(combo, nullptr);
    click(combo);
    QQuickItem* entry = nullptr;
    // The list's delegates are created only once the combo opens, so they are polled: a button
    // inside a popup whose text is `item`.
    ASSERT_TRUE(waitFor([&] {
      entry = find([&](QQuickItem* i) {
        return i->inherits("QQuickAbstractButton") && hasAncestor(i, "QQuickPopupItem") &&
               i->property("text").toString() == item;
      });
      return entry != nullptr;
    })) << item.toStdString();
    ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the list's opening transition"));
    click(entry);
    // displayText changing is the proof that the click picked the item.
    ASSERT_TRUE(waitFor([&] { return combo->property("displayText").toString() == item; })) << item.toStdString();
    // A list still fading out would take the next click.
    QObject* list = combo->property("popup").value<QObject*>();
    // Reads the combo's own popup object and waits until it is hidden.
    ASSERT_TRUE(waitFor([&] { return list && !list->property("visible").toBool(); }));
  }

  QString tileValue(const QString& tile) const {
    QQuickItem* item = named(tile);
    // Gives an empty string when the tile is absent, so a comparison fails instead of crashing.
    return item ? item->property("value").toString() : QString();
  }
};

// Two members: Awa (Jaune, 8e KUP) and Moussa (Blanche, 10e KUP). A search hides Moussa. Awa is
// then promoted to Verte with a calendar date and a note, checked on the sheet and in the store,
// and finally looked for again in the list that is reloaded on return.
TEST_F(GradesWindow, SearchOpenPromoteAndBackToTheReloadedList) {
  const Student awa = addMember(QStringLiteral("Awa"), QStringLiteral("Diop"), QStringLiteral("Jaune"), QStringLiteral("8e KUP"));
  addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"), QStringLiteral("Blanche"), QStringLiteral("10e KUP"));
  ASSERT_NO_FATAL_FAILURE(openGrades(1280, 800));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Moussa Fall")) && text(QStringLiteral("Awa Diop")); }));
  // A card's subtitle is the code, the grade and the kup joined by " • ".
  EXPECT_NE(text(awa.code + QStringLiteral(" • Jaune • 8e KUP")), nullptr);
  EXPECT_NE(text(QStringLiteral("Rechercher un élève")), nullptr);

  QQuickItem* search = named(QStringLiteral("gradesSearch"));
  ASSERT_NE(search, nullptr);
  // The search component exposes its inner text field through `field`, and that field is what
  // takes focus.
  click(search->property("field").value<QQuickItem*>());
  typeText(QStringLiteral("jaune"));
  // The lower-case "jaune" matches Awa's grade, so only Moussa's card must go.
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Moussa Fall")) == nullptr; }));
  ASSERT_NO_FATAL_FAILURE(openSheet(QStringLiteral("Awa Diop")));
  EXPECT_EQ(tileValue(QStringLiteral("gradeTile")), QStringLiteral("Jaune"));
  EXPECT_EQ(tileValue(QStringLiteral("kupTile")), QStringLiteral("8e KUP"));
  EXPECT_NE(text(awa.code), nullptr);
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Aucun passage de grade enregistré.")) != nullptr; }));

  ASSERT_NO_FATAL_FAILURE(openDialog());
  // The dialog opens on the member's own grade.
  EXPECT_EQ(named(QStringLiteral("promotionGradeBox"))->property("displayText").toString(), QStringLiteral("Jaune"));
  // The Dan box exists only for a black belt.
  EXPECT_EQ(named(QStringLiteral("promotionDanBox")), nullptr);
  ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("promotionGradeBox"), QStringLiteral("Verte")));
  QQuickItem* kup = named(QStringLiteral("promotionKupField"));
  ASSERT_NE(kup, nullptr);
  // Choosing Verte fills the kup field with 6e KUP.
  EXPECT_EQ(kup->property("text").toString(), QStringLiteral("6e KUP"));

  // The date through the calendar: the 15th of the month before.
  click(named(QStringLiteral("promotionDateButton")));
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("datePickerConfirm")) != nullptr; })) << popups();
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the date picker's opening transition")) << popups();
  // The month is moved back once before picking day 15. Every month has a 15th, so the expected
  // date built below always exists.
  click(named(QStringLiteral("previousMonth")));
  QQuickItem* day = dayCell(QStringLiteral("15"));
  ASSERT_NE(day, nullptr);
  click(day);
  click(named(QStringLiteral("datePickerConfirm")));
  const QDate month = QDate::currentDate().addMonths(-1);
  const QDate chosen(month.year(), month.month(), 15);
  ASSERT_TRUE(waitFor([&] {
    QQuickItem* date = named(QStringLiteral("promotionDate"));
    // A count of exactly one popup means the picker has closed and the promotion dialog is still
    // open.
    return date && date->property("text").toString() == models::formatDate(chosen) && openPopups() == 1;
  })) << popups();

  click(named(QStringLiteral("promotionNote")));
  typeText(QStringLiteral("Très bien"));
  click(named(QStringLiteral("promotionValidate")));
  // `messages` holds the notices the fixture collects. The popups are printed too, in case a
  // dialog blocked the save.
  ASSERT_TRUE(waitFor([&] { return messages.contains(QStringLiteral("Passage de grade enregistré.")); }))
      << messages.join(u'|').toStdString() << popups();
  // The history row shows the grade change, and the dialog has gone.
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Jaune → Verte")) != nullptr && noDialog(); }));
  EXPECT_NE(text(QStringLiteral("8e KUP → 6e KUP")), nullptr);
  EXPECT_NE(text(models::formatDate(chosen)), nullptr);
  EXPECT_EQ(tileValue(QStringLiteral("gradeTile")), QStringLiteral("Verte"));
  EXPECT_EQ(tileValue(QStringLiteral("kupTile")), QStringLiteral("6e KUP"));
  const std::vector<models::GradeHistory> records =
      testsupport::wait(session()->grades().getStudentGradeHistory(QStringLiteral("club1"), awa.id));
  // Exactly one history record, carrying both the typed note and the picked date.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].note, std::optional<QString>(QStringLiteral("Très bien")));
  EXPECT_EQ(records[0].date.date(), chosen);

  // Back: the list is read again, and the search typed before no longer finds her.
  QQuickItem* back = find([](QQuickItem* item) { return isA(item, "IconButton") && item->property("iconName") == "arrow_back"; });
  ASSERT_NE(back, nullptr);
  click(back);
  // A depth of 1 means the sheet has been popped back to the shell.
  ASSERT_TRUE(waitFor([&] { return pages::Navigator::instance().depth() == 1 && settled(); }));
  EXPECT_TRUE(isA(shellPage(), "GradesPage"));
  // The search still holds "jaune" while Awa is now Verte, so an empty result proves the list was
  // read again rather than kept.
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Aucun élève trouvé.")) != nullptr; }));
  search = named(QStringLiteral("gradesSearch"));
  click(search->property("field").value<QQuickItem*>());
  // Ctrl+A selects the old search text, so the typed "verte" replaces it.
  QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
  typeText(QStringLiteral("verte"));
  ASSERT_TRUE(waitFor([&] { return text(awa.code + QStringLiteral(" • Verte • 6e KUP")) != nullptr; }));
}

// Runs on a smaller 1024×700 window with a Rouge-Noire member. Cancelling must write nothing. A
// second dialog then records a black belt with a Dan and is validated from the keyboard, and a
// third dialog must open on that Dan.
TEST_F(GradesWindow, BlackBeltWithItsDanOnTheSmallWindowAndCancelRecordsNothing) {
  const Student awa = addMember(QStringLiteral("Awa"), QStringLiteral("Diop"), QStringLiteral("Rouge-Noire"), QStringLiteral("1er KUP"));
  ASSERT_NO_FATAL_FAILURE(openGrades(1024, 700));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Awa Diop")) != nullptr; }));
  ASSERT_NO_FATAL_FAILURE(openSheet(QStringLiteral("Awa Diop")));

  // Annuler: no answer, nothing written.
  ASSERT_NO_FATAL_FAILURE(openDialog());
  ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("promotionGradeBox"), QStringLiteral("Noire")));
  click(named(QStringLiteral("promotionCancel")));
  ASSERT_TRUE(waitFor([&] { return noDialog(); })) << popups();
  // Waits 200 ms so that a write arriving late after Annuler would still be caught by the checks
  // below.
  testsupport::expectNothingFor(std::chrono::milliseconds(200), "a promotion written after Annuler");
  EXPECT_EQ(stored(awa.id).grade, QStringLiteral("Rouge-Noire"));
  EXPECT_TRUE(messages.isEmpty());

  ASSERT_NO_FATAL_FAILURE(openDialog());
  // The grade cancelled above was not kept: the dialog opens on the stored grade again.
  EXPECT_EQ(named(QStringLiteral("promotionGradeBox"))->property("displayText").toString(), QStringLiteral("Rouge-Noire"));
  ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("promotionGradeBox"), QStringLiteral("Noire")));
  // The Dan box appears only after Noire is chosen.
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("promotionDanBox")) != nullptr; }));
  ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("promotionDanBox"), QStringLiteral("3e DAN")));
  // Keyboard: the focused "Valider" answers Enter.
  named(QStringLiteral("promotionValidate"))->forceActiveFocus(Qt::TabFocusReason);
  key(Qt::Key_Return);
  // The tile joins the grade and the Dan as "Noire — 3 DAN".
  ASSERT_TRUE(waitFor([&] { return tileValue(QStringLiteral("gradeTile")) == QStringLiteral("Noire — 3 DAN"); }))
      << messages.join(u'|').toStdString();
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Rouge-Noire → Noire")) != nullptr && noDialog(); }));
  // The chosen "3e DAN" is stored as "3".
  EXPECT_EQ(stored(awa.id).dan, std::optional<QString>(QStringLiteral("3")));

  // The next dialog opens on the black belt and its Dan.
  ASSERT_NO_FATAL_FAILURE(openDialog());
  EXPECT_EQ(named(QStringLiteral("promotionDanBox"))->property("displayText").toString(), QStringLiteral("3e DAN"));
  // Escape closes the dialog without recording anything.
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return noDialog(); }));
}

}  // namespace
