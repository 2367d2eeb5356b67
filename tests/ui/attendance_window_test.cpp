// The attendance sheet in the real window, by mouse: a day's attendance taken and
// saved, read back on the next opening, a member's history, and a change of day.
#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include "attendance_fixture.h"
#include "window_fixture.h"

// Drives the attendance sheet through the live window with mouse clicks, as the president would.
// The fixture finds QML items by object name, by type and property, or by rail label, so each test
// reads as clicks followed by waits on what the sheet shows. Members and records are written to
// the store before the sheet opens, because the sheet reads its day when it appears. The first
// test saves a day and reads it back on a fresh sheet. The second opens a member's history, uses
// the bulk buttons and moves to another day through the date picker.
Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

using attendancetest::addMember;
using attendancetest::addRecord;

// Fixture shared by both tests. It keeps no state of its own beyond the base window test, so each
// helper looks items up again on every call.
class AttendanceWindow : public uitest::WindowTest {
 protected:
  // The president's shell on the attendance sheet, its day read.
  void openSheet(int width = 1280, int height = 800) {
    createOfficer(QStringLiteral("president@club.sn"), QStringLiteral("president"));
    signIn(QStringLiteral("president@club.sn"));
    openWindow(width, height);
    // The shell must be ready before its rail can be clicked, otherwise railEntry would find
    // nothing.
    ASSERT_TRUE(waitFor([&] { return shellReady(); }));
    // openEntry asserts inside a void helper, where a failure only returns from the helper; this
    // wrapper makes the failure stop openSheet and its caller too.
    ASSERT_NO_FATAL_FAILURE(openEntry(QStringLiteral("Présences")));
  }

  // Clicks a rail entry by its label. Only the attendance entry is waited on, until the shell
  // shows an AttendancePage that has settled and owns its save button. After any other entry it
  // returns at once, so the caller must do its own wait.
  void openEntry(const QString& label) {
    QQuickItem* entry = railEntry(label);
    ASSERT_NE(entry, nullptr);
    click(entry);
    if (label == QStringLiteral("Présences")) {
      ASSERT_TRUE(waitFor([&] { return isA(shellPage(), "AttendancePage") && settled() && named("saveAttendance"); }));
    }
  }

  // Returns the first item whose objectName matches, or null, so callers can chain a property read
  // only after a null check.
  QQuickItem* named(const QString& name) const {
    return find([&](QQuickItem* item) { return item->objectName() == name; });
  }

  // The line of a member, once the day's statuses show.
  QQuickItem* line(const QString& studentId) const {
    return typed("AttendanceRow", "studentId", studentId);
  }

  QString lineStatus(const QString& studentId) const {
    QQuickItem* row = line(studentId);
    return row ? row->property("statusLabel").toString() : QStringLiteral("<none>");
  }

  // Searches depth-first: each child is checked before its own subtree, then the next sibling. A
  // null root gives null, so the result of line() can be passed straight in.
  static QQuickItem* child(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    for (QQuickItem* c : root->childItems()) {
      if (c->objectName() == name) return c;
      if (QQuickItem* found = child(c, name)) return found;
    }
    return nullptr;
  }

  // Opens the line's status choice and clicks one of its entries.
  void choose(const QString& studentId, const QString& choice) {
    ASSERT_TRUE(waitFor([&] { return noDialog(); }));  // the last choice's list has gone
    QQuickItem* box = child(line(studentId), QStringLiteral("attendanceChoice"));
    ASSERT_NE(box, nullptr);
    click(box);
    QQuickItem* entry = nullptr;
    // entry is assigned inside the lambda so the last match survives the wait. Only buttons under
    // a popup item count, so other buttons on the sheet with the same text are not hit.
    ASSERT_TRUE(waitFor([&] {
      entry = find([&](QQuickItem* item) {
        return item->inherits("QQuickAbstractButton") && item->property("text") == choice &&
               hasAncestor(item, "QQuickPopupItem");
      });
      return entry != nullptr && settled();
    }));
    // The click waits until the popups are at rest, so it lands on the entry where it finally
    // stands.
    ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the list's opening animation"));
    click(entry);
    // Confirms the choice through the line's own label, so the next call starts from a sheet that
    // already shows it.
    ASSERT_TRUE(waitFor([&] { return lineStatus(studentId) == choice; }));
  }

  QString count(const QString& label) const {
    QQuickItem* card = typed("AttendanceSummaryCard", "label", label);
    return card ? card->property("value").toString() : QStringLiteral("<none>");
  }

  // True when no popup item is visible; a popup item that is hidden but still in the tree does not
  // count.
  bool noDialog() const {
    for (QQuickItem* item : items())
      if (item->inherits("QQuickPopupItem") && item->isVisible()) return false;
    return true;
  }
};

// The false fourth argument on m4 keeps it off the sheet, so Total is 3. Record r1 marks m1 late
// today, so the sheet opens with m1 at "Retard" and Retards at 1.
TEST_F(AttendanceWindow, TakesADaysAttendanceSavesItAndReadsItBack) {
  const QDate today = QDate::currentDate();
  addMember(firestore(), "m1", "Moussa", "Sow");
  addMember(firestore(), "m2", "Awa", "Diop");
  addMember(firestore(), "m3", "Khady", "Fall");
  addMember(firestore(), "m4", "Ibou", "Ba", false);
  addRecord(firestore(), "r1", "m1", today, "late");
  ASSERT_NO_FATAL_FAILURE(openSheet());
  // Waits for m1's status as well as its line, since a line can show before the day's statuses do.
  ASSERT_TRUE(waitFor([&] { return line("m1") && lineStatus("m1") == QStringLiteral("Retard"); }));
  EXPECT_EQ(line("m4"), nullptr);
  EXPECT_NE(text(QStringLiteral("Awa Diop")), nullptr);
  EXPECT_EQ(named("attendanceDate")->property("text").toString(), today.toString(QStringLiteral("dd/MM/yyyy")));
  EXPECT_EQ(count(QStringLiteral("Total")), QStringLiteral("3"));
  EXPECT_EQ(count(QStringLiteral("Retards")), QStringLiteral("1"));

  // allAbsent sets all three lines to absent, including m1, whose late record is replaced on
  // screen. After the two choices, m1 is absent, m2 late and m3 present, which gives 1, 1, 1.
  click(named(QStringLiteral("allAbsent")));
  ASSERT_TRUE(waitFor([&] { return count(QStringLiteral("Absents")) == QStringLiteral("3"); }));
  ASSERT_NO_FATAL_FAILURE(choose("m2", QStringLiteral("Retard")));
  ASSERT_NO_FATAL_FAILURE(choose("m3", QStringLiteral("Présent")));
  EXPECT_EQ(count(QStringLiteral("Présents")), QStringLiteral("1"));
  EXPECT_EQ(count(QStringLiteral("Absents")), QStringLiteral("1"));
  EXPECT_EQ(count(QStringLiteral("Retards")), QStringLiteral("1"));

  click(named(QStringLiteral("saveAttendance")));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Présences enregistrées avec succès.")) != nullptr; }));
  // The store holds one status per member for the day, keyed by member id; m1's record now reads
  // absent.
  EXPECT_EQ(attendancetest::stored(firestore(), today),
            (std::map<QString, QString>{{"m1", "absent"}, {"m2", "late"}, {"m3", "present"}}));

  // A new sheet reads the day back.
  ASSERT_NO_FATAL_FAILURE(openEntry(QStringLiteral("Élèves")));
  // openEntry does not wait for this page, so the wait is made here; leaving and coming back makes
  // the attendance sheet read the day anew.
  ASSERT_TRUE(waitFor([&] { return isA(shellPage(), "StudentsPage") && settled(); }));
  ASSERT_NO_FATAL_FAILURE(openEntry(QStringLiteral("Présences")));
  ASSERT_TRUE(waitFor([&] { return line("m1") && lineStatus("m2") == QStringLiteral("Retard"); }));
  EXPECT_EQ(lineStatus("m1"), QStringLiteral("Absent"));
  EXPECT_EQ(lineStatus("m3"), QStringLiteral("Présent"));
}

TEST_F(AttendanceWindow, ALineOpensTheHistoryAndTheDayCanBeChanged) {
  const QDate today = QDate::currentDate();
  addMember(firestore(), "m1", "Moussa", "Sow");
  addRecord(firestore(), "r1", "m1", today, "absent");
  // r2 lies on another day, so it stays off today's sheet but appears in the member's history.
  addRecord(firestore(), "r2", "m1", QDate(2025, 11, 3), "late");
  ASSERT_NO_FATAL_FAILURE(openSheet(1024, 700));
  ASSERT_TRUE(waitFor([&] { return line("m1") && lineStatus("m1") == QStringLiteral("Absent"); }));

  click(text(QStringLiteral("Moussa Sow")));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("Historique - Moussa Sow")) && settled(); }));
  ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("2025-11-03")) != nullptr; }));
  // The history lists each day in the form that dayKey produces, today's included.
  EXPECT_NE(text(pages::attendance::dayKey(today)), nullptr);
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the history's opening transition"));
  click(named(QStringLiteral("historyClose")));
  ASSERT_TRUE(waitFor([&] { return noDialog(); }));

  // A line's choice keeps following the sheet after the officer has used it.
  ASSERT_NO_FATAL_FAILURE(choose("m1", QStringLiteral("Retard")));
  // After a manual choice, allPresent must still reach that line. The box's displayText is checked
  // because the box is what the officer sees.
  click(named(QStringLiteral("allPresent")));
  QQuickItem* box = child(line("m1"), QStringLiteral("attendanceChoice"));
  ASSERT_TRUE(waitFor([&] { return box->property("displayText") == QStringLiteral("Présent"); }));

  // Another day: the first of this month, or of the previous one when today is the first.
  click(named(QStringLiteral("changeDate")));
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("datePickerConfirm")) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return popupsAtRest(); }, "the date picker's opening transition"));
  // Worked through: on the 15th, first is this month's 1st and no month change is needed. On the
  // 1st, the 1st would be today, so the previous month's 1st is used; in January that falls in
  // December of the year before.
  const QDate first = today.day() == 1 ? today.addMonths(-1) : QDate(today.year(), today.month(), 1);
  // first is at most one month back, so a single previousMonth click is enough.
  if (first.month() != today.month()) click(named(QStringLiteral("previousMonth")));
  QQuickItem* cell = dayCell(QStringLiteral("1"));
  ASSERT_NE(cell, nullptr);
  click(cell);
  click(named(QStringLiteral("datePickerConfirm")));
  // Both the date label and m1's line must have updated. Neither seeded record falls on a month's
  // first day, yet m1 is expected to read Présent.
  ASSERT_TRUE(waitFor([&] {
    return named(QStringLiteral("attendanceDate"))->property("text").toString() ==
               first.toString(QStringLiteral("dd/MM/yyyy")) &&
           line("m1") && lineStatus("m1") == QStringLiteral("Présent");
  }));
  EXPECT_EQ(count(QStringLiteral("Absents")), QStringLiteral("0"));
  // Save stays available on the new day, so its attendance can be stored as well.
  EXPECT_TRUE(named(QStringLiteral("saveAttendance"))->isEnabled());
}

}  // namespace
