// The grades list, the grade sheet and the promotion form without a window: search,
// card texts, the form's choices, the promotion record and the writes it makes.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "models/belt_grades.h"
#include "page_fixture.h"
#include "pages/grades/grade_form_dialog_state.h"
#include "pages/grades/grade_student_page_state.h"
#include "pages/grades/grades_page_state.h"
#include "pages/grades/grades_rows_model.h"
#include "pages/members/students_page_state.h"
#include "services/grade_service.h"
#include "services/student_service.h"
#include "support/wait.h"

namespace {

using models::GradeHistory;
using models::LocalDateTime;
using models::Student;
using pages::GradeFormDialogState;
using pages::GradeFormResult;
using pages::GradeStudentPageState;
using pages::GradesPageState;
namespace grades = pages::grades;

// Every member and the club value use this id; the raw read in the promotion test goes through the
// same club's path.
const QString kClub = QStringLiteral("club1");

// Builds a member whose id is `code` and whose member code is "VMR-" followed by `code`. The
// defaults are white belt, 10e KUP and no Dan. Every member gets the same phone, so the search
// test can show that the phone is never matched. Passed to add() with an empty code, the stored
// copy returned carries the id and code the store gave it.
Student member(const QString& code, const QString& first, const QString& last, const QString& grade = "Blanche",
               const QString& kup = "10e KUP", std::optional<QString> dan = std::nullopt) {
  Student s;
  s.id = code;
  s.clubId = kClub;
  s.code = QStringLiteral("VMR-") + code;
  s.firstName = first;
  s.lastName = last;
  s.grade = grade;
  s.kup = kup;
  s.dan = std::move(dan);
  s.phone = QStringLiteral("770008888");
  s.birthDate = LocalDateTime(QDateTime(QDate(2010, 6, 15), QTime(0, 0)));
  s.createdAt = LocalDateTime(QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
  return s;
}

// Collects the ids in order; for members built with member(), the id is the code digits, so the
// lists compare directly with the expected tables.
QStringList codes(const std::vector<Student>& students) {
  QStringList out;
  for (const Student& s : students) out << s.id;
  return out;
}

// Midnight of the given day.
LocalDateTime at(int year, int month, int day) { return LocalDateTime(QDateTime(QDate(year, month, day), QTime(0, 0))); }

// The search runs over text already passed through normalizedQuery. It matches substrings of the
// name, code, grade and KUP, keeps the input order, and folds case and accents. "JAUNE" thus finds
// Jaune, Blanche-Jaune and Jaune-Verte.
TEST(GradesSearch, NameCodeGradeAndKupOnly) {
  const std::vector<Student> all{
      member("0001", "Awa", "Diop", "Jaune", "8e KUP"),
      member("0002", "Moussa", "Fall", "Blanche-Jaune", "9e KUP"),
      member("0003", "Élodie", "Ndiaye", "Jaune-Verte", "7e KUP"),
      member("0048", "Ibou", "Sarr", "Verte", "6e KUP"),
      member("0005", "Fatou", "Kane", "Noire", "1er KUP", QStringLiteral("3e Dan")),
  };
  struct Case {
    const char* typed;
    QStringList expected;
  };
  const Case cases[] = {
      {"", {"0001", "0002", "0003", "0048", "0005"}},
      {" \u00A0 ", {"0001", "0002", "0003", "0048", "0005"}},  // blanks only: everyone
      {"JAUNE", {"0001", "0002", "0003"}},                     // the grade, whatever its case
      {"8e", {"0001"}},                                        // "8e KUP", not the code VMR-0048
      {"vmr-0002", {"0002"}},                                  // the code
      {"awa diop", {"0001"}},                                  // the full name
      {"ÉLO", {"0003"}},                                       // accents lowered
      {"1er kup", {"0005"}},
      {"dan", {}},       // the Dan is not searched
      {"770008", {}},    // nor the phone
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    // filterStudents is given the normalized query, the same form the page uses.
    EXPECT_EQ(codes(grades::filterStudents(all, pages::members::normalizedQuery(QString::fromUtf8(c.typed)))), c.expected)
        << c.typed;
  }
}

// The subtitle is code • grade • KUP. A Dan is added as " — <Dan> DAN" only when the grade is
// exactly "Noire" and the Dan is not blank. "noire" in lower case and a Dan of two blanks add
// nothing. A Dan stored as "3e Dan" is inserted as is, which gives "3e Dan DAN". An empty KUP
// leaves the trailing "• ". The initial is the upper-cased first letter of the first name, or "?"
// when there is none.
TEST(GradesSearch, CardTexts) {
  struct Case {
    Student student;
    const char* subtitle;
    const char* initial;
  };
  const Case cases[] = {
      {member("0012", "Awa", "Diop", "Jaune", "8e KUP"), "VMR-0012 • Jaune • 8e KUP", "A"},
      {member("0013", "", "Fall", "Noire", "1er KUP", QStringLiteral("3")), "VMR-0013 • Noire — 3 DAN • 1er KUP", "?"},
      {member("0014", "élodie", "Ndiaye", "Noire", "", QStringLiteral("3e Dan")), "VMR-0014 • Noire — 3e Dan DAN • ", "É"},
      {member("0015", "Ibou", "Sarr", "Noire", "1er KUP", QStringLiteral("  ")), "VMR-0015 • Noire • 1er KUP", "I"},
      {member("0016", "Ibou", "Sarr", "noire", "1er KUP", QStringLiteral("2")), "VMR-0016 • noire • 1er KUP", "I"},
  };
  for (const Case& c : cases) {
    // Builds the card of a one-member list and reads its only row.
    const QVariantMap row = grades::cardRows({c.student}).constFirst().toMap();
    EXPECT_EQ(row[QStringLiteral("subtitle")].toString(), QString::fromUtf8(c.subtitle));
    EXPECT_EQ(row[QStringLiteral("initial")].toString(), QString::fromUtf8(c.initial));
    EXPECT_EQ(row[QStringLiteral("title")].toString(), c.student.fullName());
  }
}

// A keystroke keeps the cards that still match where they are: the cards that left
// are removed and those that came back inserted, the list never starts over.
TEST(GradesRowsModel, ASearchKeepsTheCardsThatStillMatch) {
  const std::vector<Student> all{
      member("0001", "Awa", "Diop", "Jaune", "8e KUP"),   member("0002", "Moussa", "Fall", "Blanche", "10e KUP"),
      member("0003", "Binta", "Diop", "Verte", "6e KUP"), member("0004", "Ibou", "Sarr", "Jaune", "8e KUP"),
      member("0005", "Fatou", "Diouf", "Noire", "1er KUP"), member("0006", "Zoé", "Ba", "Bleue", "4e KUP"),
  };
  // The search keys are built once for all six members; matchingPositions returns the positions in
  // `all` that match a query.
  const auto keys = grades::searchKeys(all);
  pages::GradesRowsModel model;
  // In fatal mode the tester aborts as soon as an insert or remove leaves the model inconsistent.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // reset installs the whole member list and the positions to show; show() then only changes which
  // of those positions appear.
  model.reset(all, grades::matchingPositions(keys, QString()));
  ASSERT_EQ(model.rowCount(), 6);

  std::vector<QPersistentModelIndex> before;
  // Persistent indexes follow their row through inserts and removes, and turn invalid once that
  // row is removed.
  for (int row = 0; row < model.rowCount(); ++row) before.emplace_back(model.index(row));
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

  const auto shownIds = [&] {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
      out << model.data(model.index(row), pages::GradesRowsModel::IdRole).toString();
    return out;
  };
  // Each keystroke of "dio", a grade, nobody, then back to the whole list.
  for (const char* typed : {"d", "di", "dio", "di", "jaune", "zzz", ""}) {
    SCOPED_TRACE(typed);
    const QString query = pages::members::normalizedQuery(QString::fromUtf8(typed));
    // Each step shows the positions for the new query without a reset.
    model.show(grades::matchingPositions(keys, query));
    const std::vector<Student> expected = grades::filterStudents(all, query);
    EXPECT_EQ(shownIds(), codes(expected));
    // students() must hold the shown members in the same order as the rows.
    EXPECT_EQ(codes(model.students()), codes(expected));
    // A card still shown is the card it was: the list keeps its item.
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i].isValid()) {
        // before[i] was taken from row i of the full list, so while still valid it must still
        // point at all[i].
        EXPECT_EQ(model.data(before[i], pages::GradesRowsModel::IdRole).toString(), all[i].id);
      }
    }
  }
  EXPECT_EQ(resets.count(), 0) << "a keystroke made the list start over";
  EXPECT_GT(removed.count(), 0);
  EXPECT_GT(inserted.count(), 0);

  // "dio" keeps Awa, Binta and Fatou: their cards are never removed, and back to the
  // whole list every card is at its place again.
  before.clear();
  // Taken again with the empty query shown, so before[i] is again the card of all[i].
  for (int row = 0; row < model.rowCount(); ++row) before.emplace_back(model.index(row));
  model.show(grades::matchingPositions(keys, QStringLiteral("dio")));
  // Awa and Binta Diop and Fatou Diouf, at positions 0, 2 and 4, all contain "dio".
  for (std::size_t i : {0u, 2u, 4u}) EXPECT_TRUE(before[i].isValid()) << all[i].id.toStdString();
  model.show(grades::matchingPositions(keys, QString()));
  for (std::size_t i : {0u, 2u, 4u}) {
    ASSERT_TRUE(before[i].isValid());
    // With the whole list shown again, each kept card is back at its original row.
    EXPECT_EQ(before[i].row(), static_cast<int>(i));
  }
  // members() keeps all six members, while students() holds only those shown.
  EXPECT_EQ(model.members().size(), all.size()) << "a search holds the same members";
}

// reset opens the form on the member's grade, KUP and Dan. By the table, a Dan of "3" or "3e Dan"
// gives index 2, since the labels start at "1er DAN". A grade not in the list ("Orange") falls
// back to Blanche and 10e KUP. A black belt with an empty KUP gets "1er KUP".
TEST(GradeForm, OpensOnTheMembersGradeAndDan) {
  struct Case {
    Student student;
    const char* grade;
    const char* kup;
    int danIndex;
  };
  const Case cases[] = {
      {member("1", "A", "B", "Jaune", "8e KUP"), "Jaune", "8e KUP", -1},
      {member("2", "A", "B", "Noire", "1er KUP", QStringLiteral("3")), "Noire", "1er KUP", 2},
      // The member form's Dan and empty KUP: the same Dan, the black belt's KUP.
      {member("3", "A", "B", "Noire", "", QStringLiteral("3e Dan")), "Noire", "1er KUP", 2},
      {member("4", "A", "B", "Noire", "1er KUP"), "Noire", "1er KUP", -1},
      {member("5", "A", "B", "Orange", "?"), "Blanche", "10e KUP", -1},
      // A stale Dan on a colour grade is not carried.
      {member("6", "A", "B", "Rouge", "2e KUP", QStringLiteral("2")), "Rouge", "2e KUP", -1},
  };
  for (const Case& c : cases) {
    GradeFormDialogState form;
    // A note left from earlier use must be cleared by reset.
    form.setNote(QStringLiteral("from before"));
    form.reset(c.student, at(2026, 3, 5));
    EXPECT_EQ(form.grade(), QString::fromUtf8(c.grade)) << c.student.id.toStdString();
    EXPECT_EQ(form.gradeIndex(), GradeFormDialogState::grades().indexOf(form.grade()));
    EXPECT_EQ(form.kup(), QString::fromUtf8(c.kup)) << c.student.id.toStdString();
    EXPECT_EQ(form.danIndex(), c.danIndex) << c.student.id.toStdString();
    EXPECT_EQ(form.showDan(), form.grade() == QStringLiteral("Noire"));
    // The date is shown as day/month/year.
    EXPECT_EQ(form.dateText(), QStringLiteral("05/03/2026"));
    EXPECT_TRUE(form.note().isEmpty());
  }
}

// Labels run from "1er DAN" to "10e DAN". A Dan index picked before the black belt is ignored.
// Each grade brings its own KUP. The result stores the Dan as its number: index 3 gives "4". The
// note is trimmed, no-break spaces included.
TEST(GradeForm, DanRulesAndTheAnswer) {
  GradeFormDialogState form;
  form.reset(member("1", "A", "B"), at(2026, 3, 5));
  EXPECT_EQ(GradeFormDialogState::danLabels().first(), QStringLiteral("1er DAN"));
  EXPECT_EQ(GradeFormDialogState::danLabels().last(), QStringLiteral("10e DAN"));

  // No Dan before the black belt.
  form.chooseDan(3);
  EXPECT_FALSE(form.dan().has_value());

  const int black = static_cast<int>(GradeFormDialogState::grades().indexOf(QStringLiteral("Noire")));
  form.chooseGrade(black);
  EXPECT_TRUE(form.showDan());
  EXPECT_EQ(form.kup(), QStringLiteral("1er KUP"));
  GradeFormResult answer = form.result();
  EXPECT_EQ(answer.grade, QStringLiteral("Noire"));
  EXPECT_FALSE(answer.dan.has_value()) << "Valider without a Dan";

  form.chooseDan(3);
  // Index 3 is the fourth label, so the result carries "4".
  EXPECT_EQ(form.result().dan, std::optional<QString>(QStringLiteral("4")));
  form.chooseGrade(black);  // the black belt again keeps its Dan
  EXPECT_EQ(form.result().dan, std::optional<QString>(QStringLiteral("4")));
  form.chooseGrade(static_cast<int>(GradeFormDialogState::grades().indexOf(QStringLiteral("Rouge"))));
  EXPECT_FALSE(form.showDan());
  answer = form.result();
  EXPECT_EQ(answer.kup, QStringLiteral("2e KUP"));
  EXPECT_FALSE(answer.dan.has_value());

  form.setNote(QStringLiteral(" \u00A0 "));
  EXPECT_TRUE(form.result().note.isEmpty());
  form.setNote(QStringLiteral("  Très bon passage\n"));
  EXPECT_EQ(form.result().note, QStringLiteral("Très bon passage"));
}

// The picker allows dates from 2000-01-01 to today and starts on the date given to reset. choose
// takes a Julian day number, and the form's date changes only after confirm.
TEST(GradeForm, DatePickerRangeAndPickedDate) {
  GradeFormDialogState form;
  form.reset(member("1", "A", "B"), at(2024, 11, 20));
  form.selectDate();
  pages::DatePickerState* picker = form.datePicker();
  EXPECT_EQ(picker->firstDate(), QDate(2000, 1, 1));
  EXPECT_EQ(picker->lastDate(), QDate::currentDate());
  EXPECT_EQ(picker->selected(), QDate(2024, 11, 20));
  picker->choose(QDate(2024, 11, 2).toJulianDay());
  picker->confirm();
  EXPECT_EQ(form.dateText(), QStringLiteral("02/11/2024"));
  EXPECT_EQ(form.result().date.date(), QDate(2024, 11, 2));
  // Past today is refused.
  picker->choose(QDate::currentDate().addDays(1).toJulianDay());
  EXPECT_EQ(picker->selected(), QDate(2024, 11, 2));
}

TEST(GradePromotion, RecordFieldsPreviousAndNew) {
  // Entered with the member form: an empty KUP and a Dan written as "3e Dan".
  const Student before = member("s1", "Awa", "Diop", "Noire", "", QStringLiteral("3e Dan"));
  const GradeFormResult toRed{QStringLiteral("Rouge"), QStringLiteral("2e KUP"), std::nullopt, at(2026, 3, 5), QString()};
  const LocalDateTime created = at(2026, 3, 6);
  // The last argument becomes the record id as decimal text, as the next check shows.
  const GradeHistory record = grades::promotionRecord(before, toRed, created, 1772755200123456);
  // Previous fields are copied from the member, new fields from the form's answer. An empty note
  // gives no note, and with no recorder given, recordedBy stays empty.
  EXPECT_EQ(record.id, QStringLiteral("1772755200123456"));
  EXPECT_EQ(record.clubId, kClub);
  EXPECT_EQ(record.studentId, QStringLiteral("s1"));
  EXPECT_EQ(record.previousGrade, QStringLiteral("Noire"));
  EXPECT_EQ(record.previousKup, QString());
  EXPECT_EQ(record.previousDan, std::optional<QString>(QStringLiteral("3e Dan")));
  EXPECT_EQ(record.newGrade, QStringLiteral("Rouge"));
  EXPECT_EQ(record.newKup, QStringLiteral("2e KUP"));
  EXPECT_FALSE(record.newDan.has_value());
  EXPECT_EQ(record.date, at(2026, 3, 5));
  EXPECT_FALSE(record.note.has_value()) << "an empty note is no note";
  EXPECT_FALSE(record.recordedBy.has_value());
  EXPECT_EQ(record.createdAt, created);
  // The history line of a member entered with the member form starts with the arrow.
  const QVariantMap row = grades::historyRows({record}).constFirst().toMap();
  EXPECT_EQ(row[QStringLiteral("title")].toString(), QStringLiteral("Noire → Rouge"));
  // The subtitle is previous KUP → new KUP; with an empty previous KUP, the subtitle starts with
  // the arrow.
  EXPECT_EQ(row[QStringLiteral("subtitle")].toString(), QStringLiteral(" → 2e KUP"));
  EXPECT_EQ(row[QStringLiteral("date")].toString(), QStringLiteral("05/03/2026"));

  // promotedMember keeps every other field of the member and replaces only the grade, KUP and Dan;
  // the Dan is dropped for a colour grade.
  const Student promoted = grades::promotedMember(before, toRed);
  Student expected = before;
  expected.grade = QStringLiteral("Rouge");
  expected.kup = QStringLiteral("2e KUP");
  expected.dan.reset();
  EXPECT_EQ(promoted, expected);
  // An empty value is shown as "Non renseigné"; anything else is shown as is.
  EXPECT_EQ(grades::tileValue(QString()), QStringLiteral("Non renseigné"));
  EXPECT_EQ(grades::tileValue(QStringLiteral("8e KUP")), QStringLiteral("8e KUP"));
}

// The pages over the embedded store.
class GradesPages : public uitest::PageTest {
 protected:
  // Writes the member and returns it with its identifier and code.
  Student add(Student s) {
    // Writes the member, then reads it back, so the test holds the id and code the store assigned.
    services::StudentService service = session()->students();
    s.id = testsupport::wait(service.createStudent(s));
    return *testsupport::wait(service.getStudent(kClub, s.id));
  }
  Student stored(const QString& id) {
    services::StudentService service = session()->students();
    return *testsupport::wait(service.getStudent(kClub, id));
  }
  std::vector<GradeHistory> history(const QString& id) {
    services::GradeService service = session()->grades();
    return testsupport::wait(service.getStudentGradeHistory(kClub, id));
  }
  // The club the pages are given; it carries only the id and a name.
  static pages::ClubValue club() {
    models::Club c;
    c.id = kClub;
    c.name = QStringLiteral("Dojang Velmaron");
    return pages::ClubValue(c);
  }
  // A sheet on `student` with its history read.
  std::unique_ptr<GradeStudentPageState> sheet(const Student& student) {
    // Wires the sheet to the session, club and member, then loads the history. EXPECT is used here
    // instead of ASSERT because ASSERT cannot return from a function that returns a value.
    auto page = std::make_unique<GradeStudentPageState>();
    page->setSession(session());
    page->setProperty("club", QVariant::fromValue(club()));
    page->setStudent(pages::StudentValue(student));
    page->load();
    EXPECT_TRUE(waitUntil([&] { return !page->loading(); }));
    return page;
  }
  // Chooses `grade` (and the Dan at `danIndex`) in the form and validates it.
  void promote(GradeStudentPageState& page, const QString& grade, int danIndex = -1, const QString& note = {}) {
    page.showGradeForm();
    page.form()->chooseGrade(static_cast<int>(GradeFormDialogState::grades().indexOf(grade)));
    if (danIndex >= 0) page.form()->chooseDan(danIndex);
    page.form()->setNote(note);
    // Messages are cleared first, so the one awaited below is the message of this validation,
    // whether success or failure.
    messages.clear();
    page.validateForm();
    // The helper waits until the validation reports. Callers use ASSERT_NO_FATAL_FAILURE to stop
    // the test when this wait fails.
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
  }
};

TEST_F(GradesPages, ListsActiveMembersAndReloadsWhenTheSheetCloses) {
  const Student awa = add(member("", "Awa", "Diop", "Jaune", "8e KUP"));
  Student gone = member("", "Moussa", "Ba");
  gone.active = false;
  add(gone);
  GradesPageState page;
  page.setSession(session());
  page.setProperty("club", QVariant::fromValue(club()));
  // The page reports loading from the start, before load() is called.
  EXPECT_TRUE(page.loading());
  page.load();
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  ASSERT_EQ(page.listedCount(), 1);
  EXPECT_EQ(page.listed()[0].fullName(), QStringLiteral("Awa Diop"));
  page.setSearchText(QStringLiteral("ba"));
  // "ba" would match Moussa Ba, who is inactive and so never loaded into the list.
  EXPECT_EQ(page.listedCount(), 0) << "an inactive member is never listed";
  page.setSearchText(QStringLiteral("  JAUNE "));
  // The search ignores case and the blanks around the text.
  EXPECT_EQ(page.listedCount(), 1);

  pushes.clear();
  page.openStudent(awa.id);
  ASSERT_EQ(pushes.size(), 1);
  // openStudent pushes the member's sheet through the navigator; the fixture records each push.
  EXPECT_EQ(pageOf(pushes[0]), QStringLiteral("GradeStudentPage"));

  // Meanwhile the sheet promoted the member.
  Student promoted = stored(awa.id);
  promoted.grade = QStringLiteral("Verte");
  promoted.kup = QStringLiteral("6e KUP");
  testsupport::wait(session()->students().updateStudent(promoted));
  // Popping the sheet makes the list reload.
  pages::Navigator::instance().pop();
  EXPECT_FALSE(page.loading()) << "the reload keeps the list on screen";
  // After the reload, Awa is Verte, so the "JAUNE" search still in place lists no one.
  ASSERT_TRUE(waitUntil([&] { return page.listedCount() == 0; })) << "the search still asks for JAUNE";
  page.setSearchText(QString());
  ASSERT_EQ(page.listedCount(), 1);
  const pages::GradesRowsModel& cards = *page.rowsModel();
  // Once the search is cleared, the card shows the stored code with the new grade and KUP.
  EXPECT_EQ(cards.data(cards.index(0), pages::GradesRowsModel::SubtitleRole).toString(),
            awa.code + QStringLiteral(" • Verte • 6e KUP"));
}

// The view reads the cards from the page's model, which makes each card's texts when
// asked: they are the listed members' cards, in order, after a search too.
TEST_F(GradesPages, TheModelsCardsAreTheListedMembersCards) {
  add(member("", "Awa", "Diop", "Jaune", "8e KUP"));
  add(member("", "Fatou", "Kane", "Noire", "1er KUP", QStringLiteral("3")));
  add(member("", "Ibou", "Sarr", "Verte", "6e KUP"));
  GradesPageState page;
  page.setSession(session());
  page.setProperty("club", QVariant::fromValue(club()));
  page.load();
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  // For each search, every row of the model must match, role by role, the card that cardRows makes
  // for the listed members.
  for (const char* typed : {"", "a", "noire", "zzz"}) {
    SCOPED_TRACE(typed);
    page.setSearchText(QString::fromUtf8(typed));
    const pages::GradesRowsModel& model = *page.rowsModel();
    const QVariantList cards = grades::cardRows(page.listed());
    ASSERT_EQ(model.rowCount(), cards.size());
    for (int row = 0; row < model.rowCount(); ++row) {
      const QVariantMap card = cards[row].toMap();
      const QModelIndex at = model.index(row);
      EXPECT_EQ(model.data(at, pages::GradesRowsModel::IdRole), card[QStringLiteral("id")]);
      EXPECT_EQ(model.data(at, pages::GradesRowsModel::TitleRole), card[QStringLiteral("title")]);
      EXPECT_EQ(model.data(at, pages::GradesRowsModel::SubtitleRole), card[QStringLiteral("subtitle")]);
      EXPECT_EQ(model.data(at, pages::GradesRowsModel::InitialRole), card[QStringLiteral("initial")]);
    }
  }
  EXPECT_EQ(page.listedCount(), 0) << "nobody matches the last search";
}

TEST_F(GradesPages, PromotionKeepsWhatChangedMeanwhileAndTakesUpTheNewGrade) {
  const Student awa = add(member("", "Awa", "Diop", "Jaune", "8e KUP"));
  auto page = sheet(awa);
  EXPECT_EQ(page->historyRows().size(), 0);

  // Another officer edits the member after the list read it.
  Student edited = stored(awa.id);
  // Only the phone changes, so the check below shows the promotion re-reads the member before
  // writing.
  edited.phone = QStringLiteral("781234567");
  testsupport::wait(session()->students().updateStudent(edited));

  // A note of blanks only is trimmed to nothing.
  ASSERT_NO_FATAL_FAILURE(promote(*page, QStringLiteral("Verte"), -1, QStringLiteral("   ")));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Passage de grade enregistré.")});
  const Student after = stored(awa.id);
  EXPECT_EQ(after.phone, QStringLiteral("781234567")) << "the re-read keeps the change";
  EXPECT_EQ(after.grade, QStringLiteral("Verte"));
  EXPECT_EQ(after.kup, QStringLiteral("6e KUP"));
  EXPECT_EQ(page->gradeText(), QStringLiteral("Verte"));
  EXPECT_EQ(page->kupText(), QStringLiteral("6e KUP"));
  // The history on the sheet reloads after the promotion.
  ASSERT_TRUE(waitUntil([&] { return page->historyRows().size() == 1; }));

  std::vector<GradeHistory> records = history(awa.id);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].previousGrade, QStringLiteral("Jaune"));
  EXPECT_EQ(records[0].newGrade, QStringLiteral("Verte"));
  // A blank observation is stored as null.
  const store::DocumentSnapshot raw = testsupport::wait(
      firestore().doc(QStringLiteral("clubs/club1/grade_history/") + records[0].id).get());
  EXPECT_TRUE(raw.get(QStringLiteral("note")).isNull());
  EXPECT_TRUE(raw.get(QStringLiteral("recordedBy")).isNull());
  EXPECT_TRUE(raw.get(QStringLiteral("newDan")).isNull());

  // The next promotion starts from the new grade: black belt, 3rd Dan.
  page->showGradeForm();
  EXPECT_EQ(page->form()->grade(), QStringLiteral("Verte"));
  EXPECT_EQ(page->form()->kup(), QStringLiteral("6e KUP"));
  // Dan index 2 is stored as "3", and the black belt brings the KUP "1er KUP".
  ASSERT_NO_FATAL_FAILURE(promote(*page, QStringLiteral("Noire"), 2, QStringLiteral(" Examen réussi ")));
  EXPECT_EQ(page->gradeText(), QStringLiteral("Noire — 3 DAN"));
  EXPECT_EQ(stored(awa.id).dan, std::optional<QString>(QStringLiteral("3")));
  EXPECT_EQ(stored(awa.id).kup, QStringLiteral("1er KUP"));
  ASSERT_TRUE(waitUntil([&] { return page->historyRows().size() == 2; }));
  records = history(awa.id);
  ASSERT_EQ(records.size(), 2u);
  // The record is found by its new grade, so the order history() returns is not relied on.
  const auto second = std::find_if(records.begin(), records.end(), [](const GradeHistory& h) { return h.newGrade == "Noire"; });
  ASSERT_NE(second, records.end());
  EXPECT_EQ(second->previousGrade, QStringLiteral("Verte"));
  EXPECT_EQ(second->previousKup, QStringLiteral("6e KUP"));
  EXPECT_FALSE(second->previousDan.has_value());
  EXPECT_EQ(second->newDan, std::optional<QString>(QStringLiteral("3")));
  EXPECT_EQ(second->note, std::optional<QString>(QStringLiteral("Examen réussi")));
  EXPECT_EQ(stored(awa.id).phone, QStringLiteral("781234567"));

  // The form now opens on the black belt and its Dan.
  page->showGradeForm();
  EXPECT_EQ(page->form()->grade(), QStringLiteral("Noire"));
  EXPECT_EQ(page->form()->danIndex(), 2);

  // Back to a colour grade: the Dan goes.
  ASSERT_NO_FATAL_FAILURE(promote(*page, QStringLiteral("Rouge")));
  EXPECT_FALSE(stored(awa.id).dan.has_value());
  EXPECT_EQ(stored(awa.id).kup, QStringLiteral("2e KUP"));
}

TEST_F(GradesPages, APromotionIsRecordedAtTheSessionsTime) {
  const Student awa = add(member("", "Awa", "Diop", "Jaune", "8e KUP"));
  const models::LocalDateTime moment = at(2026, 3, 4);
  auto page = std::make_unique<GradeStudentPageState>();
  // The session's clock is fixed to `moment`, and the record's createdAt must come from that
  // clock.
  page->setSession(localBackend().session(std::nullopt, [moment] { return moment; }));
  page->setProperty("club", QVariant::fromValue(club()));
  page->setStudent(pages::StudentValue(awa));
  page->load();
  ASSERT_TRUE(waitUntil([&] { return !page->loading(); }));
  ASSERT_NO_FATAL_FAILURE(promote(*page, QStringLiteral("Verte")));
  const std::vector<GradeHistory> records = history(awa.id);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].createdAt, moment);
}

TEST_F(GradesPages, AMemberGoneFailsWithTheMessageAndWritesNoRecord) {
  // The member is never written to the store, so the promotion's update has nothing to act on.
  Student ghost = member("ghost1", "Awa", "Diop", "Jaune", "8e KUP");
  auto page = sheet(ghost);
  ASSERT_NO_FATAL_FAILURE(promote(*page, QStringLiteral("Verte")));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Erreur lors de l’enregistrement : "))) << messages[0].toStdString();
  // Something must follow the message prefix.
  EXPECT_GT(messages[0].size(), QStringLiteral("Erreur lors de l’enregistrement : ").size());
  EXPECT_EQ(page->gradeText(), QStringLiteral("Jaune")) << "the sheet is unchanged";
  EXPECT_TRUE(history(ghost.id).empty());
  // The failed promotion must not create the member either.
  EXPECT_FALSE(testsupport::wait(session()->students().getStudent(kClub, ghost.id)).has_value())
      << "nothing is created";
}

TEST_F(GradesPages, HistoryIsListedLatestPromotionFirst) {
  const Student awa = add(member("", "Awa", "Diop", "Jaune", "8e KUP"));
  services::GradeService service = session()->grades();
  // The older promotion is saved second, with the later createdAt. The rows must still list the
  // 2025-06-01 promotion first, so the order follows the promotion date, not when the record was
  // written or created.
  const GradeFormResult older{QStringLiteral("Blanche-Jaune"), QStringLiteral("9e KUP"), std::nullopt, at(2024, 1, 10), {}};
  const GradeFormResult newer{QStringLiteral("Jaune"), QStringLiteral("8e KUP"), std::nullopt, at(2025, 6, 1), {}};
  Student white = awa;
  white.grade = QStringLiteral("Blanche");
  white.kup = QStringLiteral("10e KUP");
  testsupport::wait(service.saveGradeHistory(grades::promotionRecord(white, newer, at(2025, 6, 1), 2)));
  testsupport::wait(service.saveGradeHistory(grades::promotionRecord(white, older, at(2025, 6, 2), 3)));
  auto page = sheet(awa);
  const QVariantList rows = page->historyRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap()[QStringLiteral("date")].toString(), QStringLiteral("01/06/2025"));
  // Both records start from white, so the second row reads Blanche → Blanche-Jaune.
  EXPECT_EQ(rows[1].toMap()[QStringLiteral("title")].toString(), QStringLiteral("Blanche → Blanche-Jaune"));
}

TEST_F(GradesPages, AFailedReadShowsTheFailureInsteadOfAnEmptyClub) {
  add(member("", "Awa", "Diop", "Jaune", "8e KUP"));
  // An identifier the store refuses makes both reads fail.
  models::Club c;
  c.id = QStringLiteral("a/b");
  GradesPageState list;
  list.setSession(session());
  list.setProperty("club", QVariant::fromValue(pages::ClubValue(c)));
  list.load();
  ASSERT_TRUE(waitUntil([&] { return !list.loading(); }));
  EXPECT_TRUE(list.loadError().startsWith(QStringLiteral("Impossible de charger les élèves : ")))
      << list.loadError().toStdString();
  EXPECT_EQ(list.listedCount(), 0);

  // The same page once the read succeeds.
  list.setProperty("club", QVariant::fromValue(club()));
  // Loading again with a valid club clears the error.
  list.load();
  ASSERT_TRUE(waitUntil([&] { return list.listedCount() == 1; }));
  EXPECT_EQ(list.loadError(), QString());

  Student ghost = member("x1", "Awa", "Diop", "Jaune", "8e KUP");
  GradeStudentPageState sheetPage;
  sheetPage.setSession(session());
  sheetPage.setProperty("club", QVariant::fromValue(pages::ClubValue(c)));
  sheetPage.setStudent(pages::StudentValue(ghost));
  sheetPage.load();
  ASSERT_TRUE(waitUntil([&] { return !sheetPage.loading(); }));
  // The sheet reports its failed history read in historyError and shows no rows.
  EXPECT_TRUE(sheetPage.historyError().startsWith(QStringLiteral("Impossible de charger l’historique des grades : ")))
      << sheetPage.historyError().toStdString();
  EXPECT_TRUE(sheetPage.historyRows().isEmpty());
}

}  // namespace
