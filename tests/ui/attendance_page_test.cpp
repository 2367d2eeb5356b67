// The attendance sheet without a window: the members listed, the day's statuses and
// figures, a change of day, a day that cannot be read, the save, and the history.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "attendance_fixture.h"
#include "page_fixture.h"
#include "pages/attendance/attendance_page_state.h"
#include "pages/attendance/attendance_status.h"

namespace {

using pages::AttendancePageState;
using pages::AttendanceRowsModel;
using Counts = AttendancePageState::Counts;
using Day = AttendancePageState::Day;
namespace attendance = pages::attendance;

// The day most tests open; kOtherDay is a week later, for records that must not count on kDay.
const QDate kDay(2026, 3, 5);
const QDate kOtherDay(2026, 3, 12);

TEST(AttendanceTexts, DayKeysLabelsAndChoices) {
  EXPECT_EQ(attendance::dayKey(kDay), QStringLiteral("2026-03-05"));
  // The year is zero-padded to four digits, so 999 gives 0999.
  EXPECT_EQ(attendance::dayKey(QDate(999, 12, 31)), QStringLiteral("0999-12-31"));
  struct Case {
    const char* status;
    const char* label;
    int choice;
    const char* icon;
  };
  // Statuses other than present, absent and late, the capitalised Absent and the empty text
  // included, fall back to the present label, choice 0 and icon.
  const Case cases[] = {
      {"present", "Présent", 0, "check_circle"}, {"absent", "Absent", 1, "cancel"},
      {"late", "Retard", 2, "schedule"},         {"excused", "Présent", 0, "check_circle"},
      {"Absent", "Présent", 0, "check_circle"},  {"", "Présent", 0, "check_circle"},
  };
  for (const Case& c : cases) {
    // Names the status in any failure, since every case runs the same assertions.
    SCOPED_TRACE(c.status);
    const QString status = QString::fromUtf8(c.status);
    EXPECT_EQ(attendance::statusLabel(status), QString::fromUtf8(c.label));
    EXPECT_EQ(attendance::choiceOf(status), c.choice);
    EXPECT_EQ(attendance::statusIcon(status), QString::fromUtf8(c.icon));
  }
  EXPECT_EQ(attendance::statusOfChoice(0), QStringLiteral("present"));
  EXPECT_EQ(attendance::statusOfChoice(1), QStringLiteral("absent"));
  EXPECT_EQ(attendance::statusOfChoice(2), QStringLiteral("late"));
  // A choice outside 0 to 2 maps to the empty status.
  EXPECT_EQ(attendance::statusOfChoice(3), QString());
}

using attendancetest::addMember;
using attendancetest::addRecord;
using attendancetest::stored;
using attendancetest::storedCount;

class AttendanceTest : public uitest::PageTest {
 protected:
  void SetUp() override {
    uitest::PageTest::SetUp();
    // Set before any load, so the page's reads and writes go through the fixture's session.
    page.setSession(session());
  }

  // Two active members and an inactive one.
  void addTrio() {
    addMember(firestore(), "m1", "Moussa", "Sow");
    addMember(firestore(), "m2", "Awa", "Diop");
    // Inactive: never listed, yet its stored records still enter the day's figures in the tests
    // below.
    addMember(firestore(), "m3", "Ibou", "Ba", false);
  }

  // The sheet opened on `day`, its members and that day's records read.
  void open(const QDate& day = kDay) {
    models::Club club;
    club.id = QStringLiteral("club1");
    club.name = QStringLiteral("Dojang");
    // The sheet reads club1, the club the attendancetest helpers write into.
    page.setClub(pages::ClubValue(club));
    page.setDate(day);
    page.load();
    // Ends once the members are loaded and the day has left Loading, so a day that failed ends the
    // wait too; an ASSERT here leaves only open(), hence the callers' ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(waitUntil([&] { return !page.loading() && page.day() != Day::Loading; }));
  }

  QStringList listedIds() const {
    QStringList out;
    for (const models::Student& s : page.listed()) out << s.id;
    return out;
  }

  QVariant line(const QString& id, int role) const {
    const AttendanceRowsModel* rows = page.rowsModel();
    // Finds the member's row by id, so tests do not depend on the row order.
    return rows->data(rows->index(rows->indexOf(id)), role);
  }

  QStringList shownCounts() const {
    QStringList out;
    // Flattens each figure card to label=value, such as Présents=1, so a whole row of cards
    // compares as one list.
    for (const QVariant& card : page.counts())
      out << card.toMap().value(QStringLiteral("label")).toString() + u'=' +
                 card.toMap().value(QStringLiteral("value")).toString();
    return out;
  }

  AttendancePageState page;
};

TEST_F(AttendanceTest, ListsActiveMembersInNameOrderWithTheDaysStatuses) {
  addTrio();
  addMember(firestore(), "m4", "Khady", "Fall");
  addRecord(firestore(), "r1", "m1", kDay, "absent");
  addRecord(firestore(), "r3", "m3", kDay, "absent");  // inactive: counted, never listed
  addRecord(firestore(), "r4", "m4", kDay, "late");
  addRecord(firestore(), "r9", "m2", kOtherDay, "absent");  // another day
  ASSERT_NO_FATAL_FAILURE(open());

  // m2, m4, m1 are Awa Diop, Khady Fall and Moussa Sow; m3 is inactive and left out.
  EXPECT_EQ(listedIds(), (QStringList{"m2", "m4", "m1"}));
  EXPECT_EQ(page.day(), Day::Ready);
  EXPECT_EQ(page.statusOf("m2"), QStringLiteral("present"));  // no record: present
  EXPECT_EQ(page.statusOf("m1"), QStringLiteral("absent"));
  // Absent counts m1 and the inactive m3, so 2; present is m2, which has no record; late is m4;
  // the total counts the three listed members.
  EXPECT_EQ(page.countValues(), (Counts{.present = 1, .absent = 2, .late = 1, .total = 3}));
  EXPECT_EQ(shownCounts(), (QStringList{"Présents=1", "Absents=2", "Retards=1", "Total=3"}));
  EXPECT_EQ(line("m4", AttendanceRowsModel::NameRole), QStringLiteral("Khady Fall"));
  EXPECT_EQ(line("m4", AttendanceRowsModel::StatusLabelRole), QStringLiteral("Retard"));
  EXPECT_EQ(line("m4", AttendanceRowsModel::ChoiceRole), 2);
  // Shown day first: 05/03/2026 for 5 March.
  EXPECT_EQ(page.dateText(), QStringLiteral("05/03/2026"));
  EXPECT_TRUE(page.canEdit());
  EXPECT_TRUE(page.canSave());
  EXPECT_EQ(page.saveText(), QStringLiteral("Enregistrer les présences"));
  EXPECT_TRUE(messages.isEmpty());

  // The bulk choices and a line's choice change the listed members only.
  page.setAllAbsent();
  // The three listed members become absent and m3's stored absence still counts, hence absent 4
  // against a total of 3.
  EXPECT_EQ(page.countValues(), (Counts{.present = 0, .absent = 4, .late = 0, .total = 3}));
  page.setAllPresent();
  page.setChoice("m4", 2);
  page.setChoice("m2", 7);  // not a choice
  page.setChoice("m3", 1);  // not listed
  // After setAllPresent, m4 is late while the choice 7 and the unlisted m3 change nothing: m1 and
  // m2 present, m3's stored record the one absence.
  EXPECT_EQ(page.countValues(), (Counts{.present = 2, .absent = 1, .late = 1, .total = 3}));
  EXPECT_EQ(line("m4", AttendanceRowsModel::StatusLabelRole), QStringLiteral("Retard"));
}

TEST_F(AttendanceTest, SavesTheListedMembersOnceInOneBatch) {
  addTrio();
  addRecord(firestore(), "r1", "m1", kDay, "late");
  addRecord(firestore(), "r3", "m3", kDay, "absent");
  ASSERT_NO_FATAL_FAILURE(open());
  // Captured to show afterwards that the save leaves the inactive member's record as it was.
  const store::Map inactiveBefore =
      testsupport::wait(firestore().doc(QStringLiteral("clubs/club1/attendance/r3")).get()).data();

  page.setChoice("m2", 1);
  page.save();
  // The save is still under way right after the call, with saving disabled and the button text
  // switched.
  EXPECT_TRUE(page.saving());
  EXPECT_FALSE(page.canSave());
  EXPECT_EQ(page.saveText(), QStringLiteral("Enregistrement..."));
  // A second run would show up as a second message or an extra document in the checks below.
  page.save();  // while the first runs: nothing
  ASSERT_TRUE(waitUntil([&] { return !page.saving(); }));
  // The message may come after saving ends, so it gets its own wait.
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }, "the save's message"));

  EXPECT_EQ(messages, QStringList{QStringLiteral("Présences enregistrées avec succès.")});
  // m1 keeps its stored late, m2 takes its absent choice, and m3's record is the seeded one.
  EXPECT_EQ(stored(firestore(), kDay), (std::map<QString, QString>{{"m1", "late"}, {"m2", "absent"}, {"m3", "absent"}}));
  EXPECT_EQ(storedCount(firestore(), kDay), 3);  // m1's record reused, one new for m2
  EXPECT_EQ(testsupport::wait(firestore().doc(QStringLiteral("clubs/club1/attendance/r3")).get()).data(),
            inactiveBefore);
  // The sheet stays as it was, and can be saved again.
  EXPECT_EQ(page.statusOf("m2"), QStringLiteral("absent"));
  EXPECT_TRUE(page.canSave());
}

TEST_F(AttendanceTest, AStoredStatusOfAnotherKindIsKeptUntilAChoiceIsMade) {
  addMember(firestore(), "m1", "Moussa", "Sow");
  addMember(firestore(), "m2", "Awa", "Diop");
  addRecord(firestore(), "r1", "m1", kDay, "excused");
  ASSERT_NO_FATAL_FAILURE(open());
  // excused is none of present, absent or late, so it counts and shows as present.
  EXPECT_EQ(page.countValues(), (Counts{.present = 1, .absent = 0, .late = 0, .total = 2}));
  EXPECT_EQ(line("m1", AttendanceRowsModel::StatusLabelRole), QStringLiteral("Présent"));
  EXPECT_EQ(line("m1", AttendanceRowsModel::ChoiceRole), 0);

  page.save();
  ASSERT_TRUE(waitUntil([&] { return !page.saving(); }));
  // Saved without a choice, m1's excused goes back unchanged; m2 had no record and gets present.
  EXPECT_EQ(stored(firestore(), kDay), (std::map<QString, QString>{{"m1", "excused"}, {"m2", "present"}}));

  page.setChoice("m1", 0);  // picking what the line shows is a choice too
  EXPECT_EQ(page.statusOf("m1"), QStringLiteral("present"));
  EXPECT_EQ(page.countValues(), (Counts{.present = 2, .absent = 0, .late = 0, .total = 2}));
}

TEST_F(AttendanceTest, ANewDayStartsEveryonePresentThenTakesItsRecords) {
  addTrio();
  addRecord(firestore(), "r1", "m1", kDay, "absent");
  addRecord(firestore(), "r3", "m3", kDay, "absent");
  addRecord(firestore(), "r5", "m2", kOtherDay, "late");
  ASSERT_NO_FATAL_FAILURE(open());
  page.setChoice("m2", 1);
  // m1's and m3's stored absences plus m2's choice make 3.
  EXPECT_EQ(page.countValues().absent, 3);

  page.setDate(kOtherDay);
  // Until the new day's records are in, nothing of the sheet can be changed or saved.
  EXPECT_EQ(page.day(), Day::Loading);
  EXPECT_FALSE(page.canSave());
  EXPECT_FALSE(page.canEdit());
  // While loading, only the total, the two listed members, is known; the other figures show a
  // dash.
  EXPECT_EQ(shownCounts(), (QStringList{"Présents=–", "Absents=–", "Retards=–", "Total=2"}));
  // Both calls are ignored while the day loads, as the statuses and the stored count below show.
  page.setAllAbsent();
  page.save();
  ASSERT_TRUE(waitUntil([&] { return page.day() == Day::Ready; }));
  EXPECT_EQ(page.dateText(), QStringLiteral("12/03/2026"));
  EXPECT_EQ(page.statusOf("m1"), QStringLiteral("present"));  // the earlier day's absence is gone
  EXPECT_EQ(page.statusOf("m2"), QStringLiteral("late"));
  // The inactive member's absence belonged to the other day.
  EXPECT_EQ(page.countValues(), (Counts{.present = 1, .absent = 0, .late = 1, .total = 2}));
  // kOtherDay holds only the seeded r5, so the save made during loading wrote nothing.
  EXPECT_EQ(storedCount(firestore(), kOtherDay), 1);

  // Two changes in a row: the last day shown wins over a read still under way.
  page.setDate(QDate(2026, 4, 1));
  // The read of 1 April may still be running when kDay's starts.
  page.setDate(kDay);
  ASSERT_TRUE(waitUntil([&] { return page.day() == Day::Ready; }));
  // Leaves time for a late answer about 1 April to land before checking that kDay's statuses
  // stand.
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "the overtaken day's read coming back over the sheet");
  EXPECT_EQ(page.statusOf("m1"), QStringLiteral("absent"));
  // m1 and m3 absent from kDay's records, m2 present with none: the choice made for m2 before the
  // day changed is gone.
  EXPECT_EQ(page.countValues(), (Counts{.present = 1, .absent = 2, .late = 0, .total = 2}));

  // Picking the day shown again keeps the officer's changes.
  page.setChoice("m2", 2);
  // The day already shown: no new read, so Ready holds at once and m2 stays late.
  page.setDate(kDay);
  EXPECT_EQ(page.day(), Day::Ready);
  EXPECT_EQ(page.statusOf("m2"), QStringLiteral("late"));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AttendanceTest, ADayThatCannotBeReadIsReportedAndCannotBeSaved) {
  addMember(firestore(), "m1", "Moussa", "Sow");
  addMember(firestore(), "m2", "Awa", "Diop");
  addRecord(firestore(), "r1", "m1", kDay, 12);  // a status that is not text fails the day's read
  ASSERT_NO_FATAL_FAILURE(open());

  EXPECT_EQ(page.day(), Day::Failed);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Impossible de charger les présences du jour : ")))
      << messages[0].toStdString();
  // Names the day in the same day-first form as dateText.
  EXPECT_EQ(page.dayFailureText(), QStringLiteral("Les présences du 05/03/2026 n’ont pas pu être chargées."));
  EXPECT_FALSE(page.canEdit());
  EXPECT_FALSE(page.canSave());
  EXPECT_EQ(shownCounts(), (QStringList{"Présents=–", "Absents=–", "Retards=–", "Total=2"}));
  page.setAllPresent();
  page.save();
  // A save would take a turn of the loop to reach the store, so the loop runs before the store is
  // checked.
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a save of a day that could not be read");
  EXPECT_FALSE(page.saving());
  EXPECT_EQ(storedCount(firestore(), kDay), 1);  // the stored record alone, not overwritten

  // Once the record reads again, the day can be taken.
  addRecord(firestore(), "r1", "m1", kDay, "absent");
  // addRecord overwrote r1 with a text status, so reading the same day again now succeeds.
  page.reloadDay();
  ASSERT_TRUE(waitUntil([&] { return page.day() == Day::Ready; }));
  EXPECT_EQ(page.statusOf("m1"), QStringLiteral("absent"));
  EXPECT_TRUE(page.canSave());
}

TEST_F(AttendanceTest, AFailedSaveKeepsTheSheet) {
  addMember(firestore(), "m1", "Moussa", "Sow");
  ASSERT_NO_FATAL_FAILURE(open());
  page.setChoice("m1", 2);
  // A record whose creation time is not text makes the save's lookup fail.
  addRecord(firestore(), "r1", "m1", kDay, "absent", 12);
  page.save();
  ASSERT_TRUE(waitUntil([&] { return !page.saving(); }));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Erreur lors de l’enregistrement : "))) << messages[0].toStdString();
  // The text after the prefix, the error itself, must not be empty.
  EXPECT_GT(messages[0].size(), QStringLiteral("Erreur lors de l’enregistrement : ").size());
  // The choice of late survives the failure, and the save can be tried again.
  EXPECT_EQ(page.statusOf("m1"), QStringLiteral("late"));
  EXPECT_TRUE(page.canSave());
}

TEST_F(AttendanceTest, WithoutActiveMembersNothingCanBeDoneButTheFiguresCount) {
  addMember(firestore(), "m3", "Ibou", "Ba", false);
  addRecord(firestore(), "r3", "m3", kDay, "absent");
  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_EQ(page.listedCount(), 0);
  // The total counts listed members, none here, while m3's stored absence still enters the
  // figures.
  EXPECT_EQ(page.countValues(), (Counts{.present = 0, .absent = 1, .late = 0, .total = 0}));
  EXPECT_FALSE(page.canEdit());
  EXPECT_FALSE(page.canSave());
  page.save();
  // With nobody listed the save starts nothing, so saving is false straight after the call.
  EXPECT_FALSE(page.saving());

  // A club whose members cannot be read: an empty sheet, its day not read, no message.
  AttendancePageState unreadable;
  unreadable.setSession(session());
  models::Club club;
  // The id a/b gives a club whose members cannot be read, as the error checked below shows.
  club.id = QStringLiteral("a/b");
  unreadable.setClub(pages::ClubValue(club));
  unreadable.load();
  ASSERT_TRUE(waitUntil([&] { return !unreadable.loading(); }));
  EXPECT_EQ(unreadable.listedCount(), 0);
  // The day's read never starts: Idle rather than Failed, and no message.
  EXPECT_EQ(unreadable.day(), Day::Idle);
  EXPECT_FALSE(unreadable.canSave());
  EXPECT_TRUE(messages.isEmpty());
  // It says why, in place of the sheet, rather than look like a club without members.
  EXPECT_TRUE(unreadable.membersError().startsWith(QStringLiteral("Impossible de charger les élèves : ")))
      << unreadable.membersError().toStdString();
  // A club whose members were read has no members error.
  EXPECT_EQ(page.membersError(), QString());
}

TEST_F(AttendanceTest, HistoryListsTheMembersDaysLatestFirst) {
  addMember(firestore(), "m1", "Moussa", "Sow");
  addMember(firestore(), "m2", "Awa", "Diop");
  addMember(firestore(), "m3", "Ibou", "Ba");
  addRecord(firestore(), "r1", "m1", QDate(2026, 2, 28), "late");
  addRecord(firestore(), "r2", "m1", QDate(2026, 3, 5), "absent");
  addRecord(firestore(), "r3", "m1", QDate(2025, 12, 1), "excused");
  addRecord(firestore(), "r4", "m3", QDate(2025, 12, 1), "present", 12);  // unreadable
  // Opened on a day with no records, so the rows checked below come from the history read.
  ASSERT_NO_FATAL_FAILURE(open(QDate(2026, 6, 1)));
  // Each historyReady carries a title and a list of row maps with date, label and icon.
  QSignalSpy ready(&page, &AttendancePageState::historyReady);

  page.showStudentHistory("m1");
  ASSERT_TRUE(waitUntil([&] { return ready.size() == 1; }));
  EXPECT_EQ(ready[0][0].toString(), QStringLiteral("Historique - Moussa Sow"));
  QStringList lines;
  for (const QVariant& row : ready[0][1].toList()) {
    const QVariantMap m = row.toMap();
    lines << m[QStringLiteral("date")].toString() + u' ' + m[QStringLiteral("label")].toString() + u' ' +
                 m[QStringLiteral("icon")].toString();
  }
  // Latest day first; excused shows as Présent with the present icon.
  EXPECT_EQ(lines, (QStringList{"2026-03-05 Absent cancel", "2026-02-28 Retard schedule",
                                "2025-12-01 Présent check_circle"}));

  page.showStudentHistory("m2");
  ASSERT_TRUE(waitUntil([&] { return ready.size() == 2; }));
  EXPECT_EQ(ready[1][0].toString(), QStringLiteral("Historique - Awa Diop"));
  // A member without records still gets a history, with an empty list.
  EXPECT_TRUE(ready[1][1].toList().isEmpty());
  EXPECT_TRUE(messages.isEmpty());

  page.showStudentHistory("m3");
  // m3's only record is unreadable, so the read fails with a message and no historyReady.
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Impossible de charger l’historique : "))) << messages[0].toStdString();
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a history shown after its read failed");
  EXPECT_EQ(ready.size(), 2);

  // Two taps in a row open the last member's history alone.
  page.showStudentHistory("m2");
  // The second tap overtakes the first; only m1's history may arrive.
  page.showStudentHistory("m1");
  ASSERT_TRUE(waitUntil([&] { return ready.size() == 3; }));
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "the first tap's history coming back too");
  EXPECT_EQ(ready.size(), 3);
  // The third signal is m1's, not m2's from the overtaken tap.
  EXPECT_EQ(ready[2][0].toString(), QStringLiteral("Historique - Moussa Sow"));
}

}  // namespace
