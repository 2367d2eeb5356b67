/*
 * Tests the member PDF service: age calculation, the portrait member sheet, the landscape group
 * list and the save and print paths. Documents are built through the service's static functions,
 * awaited, and read back through PdfFile as lines, word boxes and 72 dpi images. Members come from
 * the shared fixtures. bornYearsAgo ties ages to today's date, so the expected ages and categories
 * hold on any day. The group-list tests check sorting, grouping, numbering, page breaks and column
 * widths. The output tests use the fakes from SystemFakesTest, and the file test writes through
 * the real Qt writer into a temporary directory, resetting the services afterwards.
 */
#include <QColor>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "document_fixtures.h"
#include "models/belt_grades.h"
#include "pdf_tools.h"
#include "platform/system/file_system_exception.h"
#include "platform/system/qt_file_writer.h"
#include "platform/system/system_services.h"
#include "services/student_pdf_service.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

using namespace documents_test;
using models::Student;
using services::StudentPdfService;
using testsupport::PdfFile;
using testsupport::wait;

// Builds one member's sheet and waits for it; the club defaults to the fixture club.
PdfFile sheetOf(const Student& student, const models::Club& c = club()) {
  return PdfFile(wait(StudentPdfService::buildIndividualPdf(c, student)));
}

// Builds the group list for the members in the order given and waits for it.
PdfFile groupOf(const std::vector<Student>& students, const models::Club& c = club()) {
  return PdfFile(wait(StudentPdfService::buildGroupPdf(c, students)));
}

// ---- Ages ----

TEST(StudentPdfAge, WholeYearsNeverBelowZero) {
  struct Case {
    QDate birth;
    QDate today;
    std::int64_t age;
  };
  // Ages count whole years and drop one until the birthday is reached. A 29 February birth with a
  // 14-year difference counts 13 on 28 February and 14 from 1 March. A birth date in the future
  // clamps to 0 instead of giving a negative age.
  const Case cases[] = {
      {QDate(2010, 6, 15), QDate(2026, 6, 14), 15},  // birthday tomorrow
      {QDate(2010, 6, 15), QDate(2026, 6, 15), 16},  // birthday today
      {QDate(2010, 6, 15), QDate(2026, 5, 31), 15},  // earlier month
      {QDate(2012, 2, 29), QDate(2026, 2, 28), 13},
      {QDate(2012, 2, 29), QDate(2026, 3, 1), 14},
      {QDate(2025, 6, 16), QDate(2026, 6, 15), 0},   // one year ago tomorrow
      {QDate(2026, 6, 16), QDate(2026, 6, 15), 0},   // tomorrow: would be -1
      {QDate(2030, 1, 1), QDate(2026, 6, 15), 0},    // years ahead
      {QDate(2008, 6, 15), QDate(2026, 6, 15), 18},
      {QDate(2008, 6, 16), QDate(2026, 6, 15), 17},
  };
  for (const Case& c : cases) {
    // calculateAge takes today as an argument, so these cases do not depend on the clock.
    EXPECT_EQ(StudentPdfService::calculateAge(c.birth, c.today), c.age)
        << c.birth.toString(Qt::ISODate).toStdString() << " on " << c.today.toString(Qt::ISODate).toStdString();
  }
}

TEST(StudentPdfAge, SheetPrintsAgeAndCategoryAroundBirthdays) {
  struct Case {
    QDate birth;
    QString ageLine;
  };
  const QDate today = QDate::currentDate();
  // Turning 18 today gives "Adulte"; a birthday tomorrow leaves 17 and "Mineur", so the category
  // follows the printed age. Births tomorrow or years ahead print 0 and "Mineur".
  const Case cases[] = {
      {bornYearsAgo(18), QStringLiteral("Age 18 ans Categorie Adulte")},
      {bornYearsAgo(18, true), QStringLiteral("Age 17 ans Categorie Mineur")},
      {today.addDays(1), QStringLiteral("Age 0 ans Categorie Mineur")},
      {today.addYears(3), QStringLiteral("Age 0 ans Categorie Mineur")},
  };
  for (const Case& c : cases) {
    Student s = fullStudent();
    // The birth date is stored at midnight; only its date part matters here.
    s.birthDate = models::LocalDateTime(QDateTime(c.birth, QTime(0, 0)));
    const QStringList lines = pageLines(sheetOf(s), 1);
    EXPECT_TRUE(lines.contains(c.ageLine)) << c.birth.toString(Qt::ISODate).toStdString() << "\n"
                                           << lines.join(u'\n').toStdString();
    // The birth date prints through models::formatDate, the same formatter the expected text uses.
    EXPECT_TRUE(lines.contains(QStringLiteral("Sexe Feminin Naissance ") + models::formatDate(c.birth)));
  }
}

// ---- Member sheet ----

TEST(StudentPdfSheet, PrintsEveryFieldInItsSection) {
  Student s = fullStudent();
  // Born exactly 15 years ago, the member prints as age 15 and "Mineur" whatever the day of the
  // run.
  s.birthDate = models::LocalDateTime(QDateTime(bornYearsAgo(15), QTime(8, 0)));
  const PdfFile pdf = sheetOf(s);
  ASSERT_EQ(pdf.pageCount(), 1);
  EXPECT_NEAR(pdf.pageSize(1).width(), 595.28, 0.5);
  EXPECT_NEAR(pdf.pageSize(1).height(), 841.89, 0.5);
  // Fields are laid out in pairs, so a line reads label, value, label, value. Exact equality also
  // fixes the section order, the missing-dan text and the single footer "Page 1 / 1".
  const QStringList expected{
      QStringLiteral("Club Hwarang de Dakar"),
      QStringLiteral("FICHE INDIVIDUELLE DE L ELEVE"),
      QStringLiteral("Awa N’Diaye"),
      QStringLiteral("IDENTITE"),
      QStringLiteral("Matricule VMR-0007 ID stu-1"),
      QStringLiteral("Prenom(s) Awa Nom N’Diaye"),
      QStringLiteral("Sexe Feminin Naissance ") + models::formatDate(bornYearsAgo(15)),
      QStringLiteral("Age 15 ans Categorie Mineur"),
      QStringLiteral("Telephone 77 123 45 67 Adresse Rue 10, Medina"),
      QStringLiteral("GRADE"),
      QStringLiteral("Grade Verte KUP 6e KUP"),
      QStringLiteral("DAN Non renseigne Statut Inactif"),
      QStringLiteral("PARENTS / TUTEUR"),
      QStringLiteral("Pere Moussa Diaye Mere Fatou Sow"),
      QStringLiteral("Tuteur Ibrahima Fall Telephone tuteur 76 000 11 22"),
      QStringLiteral("CONTACTS D URGENCE"),
      QStringLiteral("Contact 1 Aminata Ba Lien Tante"),
      QStringLiteral("Telephone 1 70 111 22 33 Contact 2 Cheikh Ndour"),
      QStringLiteral("Lien 2 Oncle Telephone 2 78 444 55 66"),
      QStringLiteral("ENREGISTREMENT"),
      QStringLiteral("Cree le 01/09/2025 Club ID club-42"),
      QStringLiteral("Page 1 / 1"),
  };
  EXPECT_EQ(pageLines(pdf, 1), expected);
}

TEST(StudentPdfSheet, BlankFieldsPrintNonRenseigne) {
  Student s;
  // Each field holds only a space, a non-breaking space and a tab, and all three count as blank.
  for (QString* field : {&s.id, &s.clubId, &s.code, &s.gender, &s.phone, &s.address, &s.fatherName, &s.motherName,
                         &s.guardianName, &s.guardianPhone, &s.grade, &s.kup, &s.emergencyContact1Name,
                         &s.emergencyContact1Relation, &s.emergencyContact1Phone, &s.emergencyContact2Name,
                         &s.emergencyContact2Relation, &s.emergencyContact2Phone}) {
    *field = QStringLiteral(" \u00A0\t");
  }
  // An empty first name and a last name of spaces must both print "Non renseigne".
  s.firstName = QString();
  s.lastName = QStringLiteral("  ");
  s.birthDate = models::LocalDateTime(QDateTime(QDate(2001, 12, 31), QTime(0, 0)));
  s.createdAt = models::LocalDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
  // An active member prints "Actif"; the fixture member prints "Inactif".
  s.active = true;

  // An absent dan and a dan of spaces must print the same placeholder.
  for (const std::optional<QString>& dan : {std::optional<QString>(), std::optional<QString>(QStringLiteral("   "))}) {
    s.dan = dan;
    // A club name of spaces prints the placeholder as the first line of the page.
    const QStringList lines = pageLines(sheetOf(s, club(QStringLiteral("  "))), 1);
    EXPECT_TRUE(inOrder(lines, {
                                   QStringLiteral("Non renseigne"),  // the club's blank name
                                   QStringLiteral("FICHE INDIVIDUELLE DE L ELEVE"),
                                   QStringLiteral("IDENTITE"),
                                   QStringLiteral("Matricule Non renseigne ID Non renseigne"),
                                   QStringLiteral("Prenom(s) Non renseigne Nom Non renseigne"),
                                   QStringLiteral("Sexe Non renseigne Naissance 31/12/2001"),
                                   QStringLiteral("Telephone Non renseigne Adresse Non renseigne"),
                                   QStringLiteral("Grade Non renseigne KUP Non renseigne"),
                                   QStringLiteral("DAN Non renseigne Statut Actif"),
                                   QStringLiteral("Pere Non renseigne Mere Non renseigne"),
                                   QStringLiteral("Tuteur Non renseigne Telephone tuteur Non renseigne"),
                                   QStringLiteral("Contact 1 Non renseigne Lien Non renseigne"),
                                   QStringLiteral("Telephone 1 Non renseigne Contact 2 Non renseigne"),
                                   QStringLiteral("Lien 2 Non renseigne Telephone 2 Non renseigne"),
                                   QStringLiteral("Cree le 01/01/2026 Club ID Non renseigne"),
                               }));
  }
}

TEST(StudentPdfSheet, DanAndValuesPrintTrimmed) {
  Student s = fullStudent();
  s.grade = QStringLiteral("Noire");
  s.kup = QString();
  // Surrounding spaces are trimmed from the dan and the code, and the empty kup prints the
  // placeholder.
  s.dan = QStringLiteral("  3e Dan ");
  s.code = QStringLiteral("  VMR-0100  ");
  const QStringList lines = pageLines(sheetOf(s), 1);
  EXPECT_TRUE(lines.contains(QStringLiteral("Grade Noire KUP Non renseigne")));
  EXPECT_TRUE(lines.contains(QStringLiteral("DAN 3e Dan Statut Inactif")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Matricule VMR-0100 ID stu-1")));
}

// ---- Group list ----

TEST(StudentPdfGroup, GroupsByGradeTextThenMinorsThenName) {
  // Ages 10 and 30 fall clearly on either side of the minor limit, at 18.
  const QDate child = bornYearsAgo(10);
  const QDate adult = bornYearsAgo(30);
  // This member checks that the phone is trimmed and the status prints "Inactif".
  Student withPhone = member(QStringLiteral("Bouba"), QStringLiteral("Sy"), QStringLiteral("Blanche"), child);
  withPhone.phone = QStringLiteral(" 77 000 00 01 ");
  withPhone.active = false;
  Student blackBelt = member(QStringLiteral("Eve"), QStringLiteral("Diop"), QStringLiteral("Noire"), bornYearsAgo(18));
  // With no kup, the KUP cell prints the placeholder while the dan prints as stored.
  blackBelt.kup = QString();
  blackBelt.dan = QStringLiteral("2e Dan");
  // Groups are ordered by grade text, with a blank or empty grade first, and within a grade minors
  // come before adults. Inside a group, names sort without regard to case, so "awa" comes before
  // "Bouba". Rows are numbered from 1 in each group, and two members with an 18th birthday a day
  // apart fall into different categories.
  const std::vector<Student> students{
      member(QStringLiteral("Zoe"), QStringLiteral("Ba"), QStringLiteral("Jaune"), adult),
      member(QStringLiteral("Adam"), QStringLiteral("Ba"), QStringLiteral("Jaune"), child),
      member(QStringLiteral("Binta"), QStringLiteral("Sy"), QStringLiteral("Blanche"), adult),
      withPhone,
      member(QStringLiteral("awa"), QStringLiteral("sy"), QStringLiteral("Blanche"), child),
      member(QStringLiteral("Nadia"), QStringLiteral("Fall"), QString(), child),
      member(QStringLiteral("Omar"), QStringLiteral("Fall"), QStringLiteral("  "), adult),
      blackBelt,
      member(QStringLiteral("Fode"), QStringLiteral("Diop"), QStringLiteral("Noire"), bornYearsAgo(18, true)),
  };
  // The copy lets the test prove that sorting and grouping leave the caller's vector unchanged.
  const std::vector<Student> before = students;
  const QStringList lines = allLines(groupOf(students));
  EXPECT_EQ(students, before) << "the list handed over is not changed";

  // The column header is repeated under every group title.
  const QString header = QStringLiteral("N Nom complet Matricule Age KUP DAN Telephone Statut");
  EXPECT_TRUE(inOrder(lines, {
                                 QStringLiteral("Club Hwarang de Dakar"),
                                 QStringLiteral("LISTE DES ELEVES - GROUPE"),
                                 QStringLiteral("9 eleves"),
                                 QStringLiteral("Non renseigne - Mineur (1)"),
                                 header,
                                 QStringLiteral("1 Nadia Fall VMR-NAD 10 10e KUP Non renseigne Non renseigne Actif"),
                                 QStringLiteral("Non renseigne - Adulte (1)"),
                                 header,
                                 QStringLiteral("1 Omar Fall VMR-OMA 30 10e KUP Non renseigne Non renseigne Actif"),
                                 QStringLiteral("Blanche - Mineur (2)"),
                                 header,
                                 QStringLiteral("1 awa sy VMR-AWA 10 10e KUP Non renseigne Non renseigne Actif"),
                                 QStringLiteral("2 Bouba Sy VMR-BOU 10 10e KUP Non renseigne 77 000 00 01 Inactif"),
                                 QStringLiteral("Blanche - Adulte (1)"),
                                 header,
                                 QStringLiteral("1 Binta Sy VMR-BIN 30 10e KUP Non renseigne Non renseigne Actif"),
                                 QStringLiteral("Jaune - Mineur (1)"),
                                 header,
                                 QStringLiteral("1 Adam Ba VMR-ADA 10 10e KUP Non renseigne Non renseigne Actif"),
                                 QStringLiteral("Jaune - Adulte (1)"),
                                 header,
                                 QStringLiteral("1 Zoe Ba VMR-ZOE 30 10e KUP Non renseigne Non renseigne Actif"),
                                 QStringLiteral("Noire - Mineur (1)"),
                                 header,
                                 QStringLiteral("1 Fode Diop VMR-FOD 17 10e KUP Non renseigne Non renseigne Actif"),
                                 QStringLiteral("Noire - Adulte (1)"),
                                 header,
                                 QStringLiteral("1 Eve Diop VMR-EVE 18 Non renseigne 2e Dan Non renseigne Actif"),
                             }));
}

TEST(StudentPdfGroup, HeaderCountsTheMembersHandedOver) {
  // Zero and one take the singular "eleve"; two and more take "eleves".
  const std::pair<int, QString> cases[] = {
      {0, QStringLiteral("0 eleve")}, {1, QStringLiteral("1 eleve")}, {2, QStringLiteral("2 eleves")}};
  for (const auto& [count, line] : cases) {
    std::vector<Student> students;
    for (int i = 0; i < count; ++i) {
      students.push_back(member(QStringLiteral("Membre%1").arg(i), QStringLiteral("Sow"), QStringLiteral("Verte"),
                                bornYearsAgo(12)));
    }
    const QStringList lines = pageLines(groupOf(students), 1);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("Club Hwarang de Dakar"),
                                             QStringLiteral("LISTE DES ELEVES - GROUPE"), line}));
  }
}

TEST(StudentPdfGroup, EmptyListIsOnePageWithItsCentredLine) {
  // An empty list still gives one landscape page, 841.89 pt wide, and an empty club name prints
  // the placeholder.
  const PdfFile pdf = groupOf({}, club(QString()));
  ASSERT_EQ(pdf.pageCount(), 1);
  EXPECT_NEAR(pdf.pageSize(1).width(), 841.89, 0.5) << "landscape";
  EXPECT_EQ(pageLines(pdf, 1),
            (QStringList{QStringLiteral("Non renseigne"), QStringLiteral("LISTE DES ELEVES - GROUPE"),
                         QStringLiteral("0 eleve"), QStringLiteral("Aucun eleve a imprimer."),
                         QStringLiteral("Page 1 / 1")}));
  const QRectF first = pdf.wordBox(1, QStringLiteral("Aucun"));
  const QRectF last = pdf.wordBox(1, QStringLiteral("imprimer."));
  // The message line's midpoint lies within 2 pt of the page's centre.
  EXPECT_NEAR((first.left() + last.right()) / 2, 841.89 / 2, 2) << "centred";
}

TEST(StudentPdfGroup, EveryPageHasTheHeaderAndItsFooter) {
  // Enough members for three pages, found by laying out rather than assumed.
  std::vector<Student> students;
  // groupDocument lays the list out without a PDF. Members are added five at a time until the
  // layout reaches three pages, so no rows-per-page count is assumed.
  while (StudentPdfService::groupDocument(club(), students).pageCount() < 3) {
    for (int i = 0; i < 5; ++i) {
      const int n = static_cast<int>(students.size()) + 1;
      // Names padded to three digits, such as N001, sort in insertion order, so the row order is
      // known.
      Student s = member(QStringLiteral("Membre"), QStringLiteral("N%1").arg(n, 3, 10, QLatin1Char('0')),
                         QStringLiteral("Bleue"), bornYearsAgo(25));
      s.code = QStringLiteral("VMR-%1").arg(n, 4, 10, QLatin1Char('0'));
      students.push_back(s);
    }
  }
  const PdfFile pdf = groupOf(students);
  ASSERT_EQ(pdf.pageCount(), 3);
  for (int page = 1; page <= 3; ++page) {
    const QStringList lines = pageLines(pdf, page);
    // Each page needs at least the three heading lines and the footer.
    ASSERT_GE(lines.size(), 4);
    // Every page repeats the club, the title and the total member count.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("Club Hwarang de Dakar"),
                                             QStringLiteral("LISTE DES ELEVES - GROUPE"),
                                             QStringLiteral("%1 eleves").arg(students.size())}));
    EXPECT_EQ(lines.last(), QStringLiteral("Page %1 / 3").arg(page));
    const QRectF footer = pdf.wordBox(page, QStringLiteral("Page"));
    // The footer's top lies within 42 pt of the bottom of the 595.28 pt landscape height.
    EXPECT_GT(footer.top(), 595.28 - 22 - 20) << "footer at the page's foot";
    // Its left edge lies past the middle of the page, so the footer sits on the right.
    EXPECT_GT(footer.left(), 841.89 / 2) << "footer on the right";
  }
  // The last row is on the last page, numbered as the group's size.
  EXPECT_TRUE(pageLines(pdf, 3).contains(QStringLiteral("%1 Membre N%2 VMR-%3 25 10e KUP Non renseigne Non renseigne Actif")
                                             .arg(students.size())
                                             .arg(students.size(), 3, 10, QLatin1Char('0'))
                                             .arg(students.size(), 4, 10, QLatin1Char('0'))));
}

TEST(StudentPdfGroup, TwoThousandMembersFlowWithoutPageLimit) {
  std::vector<Student> students;
  const QStringList grades = models::colourGrades();
  for (int i = 1; i <= 2000; ++i) {
    // Grades cycle through colourGrades and ages run from 6 to 45, so the list mixes many grade
    // and category groups.
    Student s = member(QStringLiteral("Prenom%1").arg(i), QStringLiteral("Nom"), grades.at(i % grades.size()),
                       bornYearsAgo(6 + i % 40));
    s.code = QStringLiteral("VMR-%1").arg(i, 4, 10, QLatin1Char('0'));
    students.push_back(s);
  }
  const PdfFile pdf = groupOf(students);
  const int pages = pdf.pageCount();
  // The PDF must have exactly as many pages as the layout reports.
  EXPECT_EQ(pages, StudentPdfService::groupDocument(club(), students).pageCount());
  // 2000 / 60 is 33 in integer division, so more than 33 pages means fewer than 60 rows fit on a
  // page.
  EXPECT_GT(pages, 2000 / 60) << "a page holds a few dozen rows at most";
  // The count is 2000 only if every code prints exactly once, with no row lost or repeated across
  // the page breaks.
  EXPECT_EQ(pdf.text().count(QStringLiteral("VMR-")), 2000) << "every member printed once";
  // The last page's footer shows the total on both sides, for example "Page 40 / 40".
  EXPECT_EQ(pageLines(pdf, pages).last(), QStringLiteral("Page %1 / %1").arg(pages));
  EXPECT_TRUE(pageLines(pdf, pages).contains(QStringLiteral("2000 eleves")));
}

TEST(StudentPdfGroup, TitleBoxesAndHeaderRowAreFilled) {
  // A single 9-year-old member gives one group title with "Verte" in it.
  const PdfFile pdf = groupOf({member(QStringLiteral("Awa"), QStringLiteral("Sy"), QStringLiteral("Verte"), bornYearsAgo(9))});
  const QImage page = pdf.render(1, 72);
  ASSERT_FALSE(page.isNull());
  const QRectF title = pdf.wordBox(1, QStringLiteral("Verte"));
  const QRectF header = pdf.wordBox(1, QStringLiteral("Matricule"));
  ASSERT_FALSE(title.isEmpty());
  ASSERT_FALSE(header.isEmpty());
  // Left of the texts, inside their boxes but clear of the borders.
  EXPECT_EQ(page.pixelColor(QPoint(int(title.left()) - 3, int(title.center().y()))), QColor(0xEE, 0xEE, 0xEE));
  // One point past the header word "Matricule" is still inside the header row, which is filled
  // with 0xE0 grey.
  EXPECT_EQ(page.pixelColor(QPoint(int(header.right()) + 1, int(header.center().y()))), QColor(0xE0, 0xE0, 0xE0));
  // 14 pt lower lies the member row, which has no fill and stays white.
  EXPECT_EQ(page.pixelColor(QPoint(int(header.right()) + 1, int(header.center().y()) + 14)), QColor(Qt::white))
      << "member rows are not filled";
}

TEST(StudentPdfSheet, SectionTitlesAreFilled) {
  const PdfFile pdf = sheetOf(fullStudent());
  const QImage page = pdf.render(1, 72);
  const QRectF title = pdf.wordBox(1, QStringLiteral("IDENTITE"));
  ASSERT_FALSE(title.isEmpty());
  // The section title's fill, 0xEE grey, reaches at least 20 pt past the end of the title.
  EXPECT_EQ(page.pixelColor(QPoint(int(title.right()) + 20, int(title.center().y()))), QColor(0xEE, 0xEE, 0xEE));
  // 14 pt above the title the page is white, so the filled box has space above it.
  EXPECT_EQ(page.pixelColor(QPoint(int(title.right()) + 20, int(title.top()) - 14)), QColor(Qt::white))
      << "space above the title box";
}

// ---- Long lists and long texts ----

// Members of a few grades, `sizes[i]` in group i, all adults, numbered in order.
std::vector<Student> groupsOf(const QList<int>& sizes) {
  // Group g takes the grade at index g, so sizes holds at most five entries. Numbers run on across
  // groups and are padded, so the name order matches the numbering, and every member is 30 years
  // old and therefore an adult.
  const QStringList grades{QStringLiteral("Blanche"), QStringLiteral("Jaune"), QStringLiteral("Orange"),
                           QStringLiteral("Verte"), QStringLiteral("Bleue")};
  std::vector<Student> students;
  int n = 0;
  for (qsizetype g = 0; g < sizes.size(); ++g) {
    for (int i = 0; i < sizes[g]; ++i) {
      ++n;
      Student s = member(QStringLiteral("Prenom%1").arg(n, 3, 10, QLatin1Char('0')), QStringLiteral("Nom"), grades[g],
                         bornYearsAgo(30));
      s.code = QStringLiteral("VMR-%1").arg(n, 4, 10, QLatin1Char('0'));
      s.phone = QStringLiteral("77 123 45 67");
      students.push_back(s);
    }
  }
  return students;
}

TEST(StudentPdfGroup, TitleGoesWithItsFirstRowsAndStartsEveryPageItsGroupGoesOn) {
  // The title pattern captures the grade and the group size; the row pattern captures the row
  // number and the member number.
  static const QRegularExpression title(QStringLiteral(R"(^(\w+) - Adulte \((\d+)\)$)"));
  static const QRegularExpression memberRow(QStringLiteral(R"(^(\d+) Prenom(\d+) Nom )"));
  // Every title must be followed directly by this header line.
  const QString header = QStringLiteral("N Nom complet Matricule Age KUP DAN Telephone Statut");
  // Sixty members in four groups; as the first group grows, the second one starts at
  // every height near the first page's foot.
  for (int first = 18; first <= 34; ++first) {
    // The sizes always add up to 60: first + 14 + 12 + (34 − first). The last group shrinks from
    // 16 members to none as first grows.
    const QList<int> sizes{first, 14, 12, 60 - first - 26};
    const PdfFile pdf = groupOf(groupsOf(sizes));
    ASSERT_GE(pdf.pageCount(), 2);
    // Collects the row numbers printed under each grade, across all pages.
    QMap<QString, QList<int>> numbers;  // the rows printed under each title
    int member = 0;
    for (int page = 1; page <= pdf.pageCount(); ++page) {
      const QStringList lines = pageLines(pdf, page);
      ASSERT_GE(lines.size(), 5);
      // lines[3] is the first line after the club, title and count, so each page must open with a
      // group title.
      EXPECT_TRUE(title.match(lines[3]).hasMatch())
          << "first " << first << ", page " << page << " starts with a title:\n" << lines.join(u'\n').toStdString();
      QString group;
      // The bound i + 1 < size stops before the last line, which is the page footer.
      for (qsizetype i = 3; i + 1 < lines.size(); ++i) {
        if (const auto t = title.match(lines[i]); t.hasMatch()) {
          // A title is a continuation if it repeats the group just seen or a grade already met on
          // an earlier page.
          const bool continued = t.captured(1) == group || numbers.contains(t.captured(1));
          group = t.captured(1);
          ASSERT_LT(i + 2, lines.size());
          // Where a group starts, at least its first two rows (or all of them, if fewer) must
          // follow the header, so a title never stays alone at a page's foot. A continued title
          // needs one row.
          EXPECT_EQ(lines[i + 1], header) << first << " " << page;
          // Where a group starts: at least its first two rows (or the whole group).
          const int count = continued ? 1 : std::min(t.captured(2).toInt(), 2);
          for (qsizetype k = i + 2; k < i + 2 + count; ++k) {
            EXPECT_TRUE(memberRow.match(lines[k]).hasMatch())
                << "first " << first << ", page " << page << ": rows under \"" << lines[i].toStdString() << "\"\n"
                << lines.join(u'\n').toStdString();
          }
        } else if (const auto r = memberRow.match(lines[i]); r.hasMatch()) {
          numbers[group].append(r.captured(1).toInt());
          // Member numbers must rise by one across all pages, which proves each member prints once
          // and in order.
          EXPECT_EQ(r.captured(2).toInt(), ++member) << "every member once, in order";
        }
      }
      // The group list keeps its words inside a 22 pt margin.
      EXPECT_TRUE(wordsApartInside(pdf, page, 22));
    }
    EXPECT_EQ(member, 60) << first;
    // Within each group the row numbers run 1, 2, 3 and so on, without restarting at a page break.
    for (const QString& group : numbers.keys()) {
      const QList<int>& rows = numbers[group];
      for (qsizetype i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], i + 1) << group.toStdString();
    }
  }
}

TEST(StudentPdfGroup, ColumnsFitTheirTextsAndLineUpAcrossGroups) {
  std::vector<Student> students = groupsOf({3, 2});
  // A dan value gives the DAN column some text to size itself on.
  students[0].dan = QStringLiteral("2e Dan");
  const PdfFile pdf = groupOf(students);
  const QStringList headers{QStringLiteral("N"),   QStringLiteral("Nom"), QStringLiteral("Matricule"),
                            QStringLiteral("Age"), QStringLiteral("KUP"), QStringLiteral("DAN"),
                            QStringLiteral("Telephone"), QStringLiteral("Statut")};
  // The header words of each group's table, left to right.
  QList<QList<qreal>> tables;
  // A word "N" opens a new table. After that, only the next expected header word is recorded, so
  // "complet" and the member rows that follow are skipped.
  for (const auto& word : pdf.words(1)) {
    if (word.text == QStringLiteral("N")) tables.append(QList<qreal>());
    if (!tables.isEmpty() && tables.last().size() < headers.size() &&
        word.text == headers[tables.last().size()]) {
      tables.last().append(word.box.left());
    }
  }
  ASSERT_EQ(tables.size(), 2);
  ASSERT_EQ(tables[0].size(), headers.size());
  // Matching left edges show that column widths are computed once for the whole list, not per
  // group.
  EXPECT_EQ(tables[0], tables[1]) << "the two groups' columns line up";
  const QList<qreal>& x = tables[0];
  EXPECT_LT(x[1] - x[0], 25) << "the number column is narrow";
  for (qsizetype c = 2; c + 1 < x.size(); ++c) {
    // The full-name column is more than twice as wide as each column from "Matricule" to
    // "Telephone".
    EXPECT_GT(x[2] - x[1], 2 * (x[c + 1] - x[c])) << "the full name is the widest column, against " << c;
  }
  EXPECT_TRUE(wordsApartInside(pdf, 1, 22));

  // An odd long text wraps inside its column; the names keep room.
  students[1].phone = QStringLiteral("77 123 45 67 / ").repeated(40);
  // Three hundred 'K' characters with no blank in them must still wrap inside the KUP column.
  students[2].kup = QString(QStringLiteral("K")).repeated(300);
  const PdfFile odd = groupOf(students);
  EXPECT_TRUE(wordsApartInside(odd, 1, 22));
  // The other four members keep one phone each and the long one repeats it 40 times, so the count
  // must be 44. That proves the long phone wraps whole and nothing is cut.
  EXPECT_EQ(odd.text().simplified().count(QStringLiteral("77 123 45 67")), static_cast<int>(students.size()) - 1 + 40);
  const qreal nameColumn = odd.wordBox(1, QStringLiteral("Matricule")).left() - odd.wordBox(1, QStringLiteral("Nom")).left();
  // The name column must stay wider than an eighth of 841.89 − 44, about 99.7 pt, even with the
  // long texts in other columns.
  EXPECT_GT(nameColumn, (841.89 - 44) / 8);
}

TEST(StudentPdfSheet, LongAddressGoesOnOverThePagesAfter) {
  Student s = fullStudent();
  // Each part carries its own street number, counting from 0, so a lost or reordered part shows up
  // as a gap in the sequence.
  QStringList parts;
  while (parts.join(QString()).size() < 6000) parts << QStringLiteral("Rue %1, quartier Medina, Dakar; ").arg(parts.size());
  // The end marker finds the page where the address ends.
  s.address = parts.join(QString()) + QStringLiteral("FIN-ADRESSE");
  const PdfFile pdf = sheetOf(s);
  const int pages = pdf.pageCount();
  // An address of over 6000 characters must run across at least three pages.
  ASSERT_GE(pages, 3);

  // The address as it reads over the pages, their headers and footers left out.
  QString address;
  static const QRegularExpression footer(QStringLiteral(R"(Page \d+ / \d+)"));
  for (int page = 1; page <= pages; ++page) {
    QString text = pdf.text(page);
    for (const QString& header : {QStringLiteral("Club Hwarang de Dakar"), QStringLiteral("FICHE INDIVIDUELLE DE L ELEVE"),
                                  QStringLiteral("IDENTITE")}) {
      // Removes the first copy of each heading line from the page text, so only the address and
      // the other fields remain.
      text.remove(text.indexOf(header), header.size());
    }
    // Pages are joined with a space, so a word split at a page break is not merged with the next
    // one.
    address += text.remove(footer) + u' ';
  }
  QStringList streets;
  static const QRegularExpression street(QStringLiteral(R"(Rue (\d+),)"));
  // simplified() merges the wrapped lines, so each "Rue n," is matched whole.
  for (auto it = street.globalMatch(address.simplified()); it.hasNext();) streets << it.next().captured(1);
  ASSERT_EQ(streets.size(), parts.size()) << "nothing of the address is lost: " << streets.join(u' ').toStdString();
  // The street numbers must run 0, 1, 2 and so on, so no part is lost, repeated or swapped across
  // the breaks.
  for (qsizetype i = 0; i < streets.size(); ++i) ASSERT_EQ(streets[i].toInt(), i);

  const QStringList lines = allLines(pdf);
  EXPECT_TRUE(inOrder(lines, {QStringLiteral("IDENTITE"), QStringLiteral("GRADE"), QStringLiteral("PARENTS / TUTEUR"),
                              QStringLiteral("CONTACTS D URGENCE"), QStringLiteral("ENREGISTREMENT"),
                              QStringLiteral("Cree le 01/09/2025 Club ID club-42")}));
  int addressEnds = 0;
  // Stops at the first page that contains the end marker.
  for (int page = 1; page <= pages && addressEnds == 0; ++page) {
    if (pdf.text(page).contains(QStringLiteral("FIN-ADRESSE"))) addressEnds = page;
  }
  ASSERT_GE(addressEnds, 3);
  for (int page = 1; page <= pages; ++page) {
    const QStringList pageText = pageLines(pdf, page);
    // Every page repeats the club name and the sheet title.
    EXPECT_EQ(pageText.mid(0, 2), (QStringList{QStringLiteral("Club Hwarang de Dakar"),
                                                QStringLiteral("FICHE INDIVIDUELLE DE L ELEVE")}));
    EXPECT_EQ(pageText.last(), QStringLiteral("Page %1 / %2").arg(page).arg(pages));
    if (page > 1 && page <= addressEnds) {
      // Each page the address continues on starts again with the IDENTITE title under the heading.
      EXPECT_EQ(pageText.value(2), QStringLiteral("IDENTITE")) << "the section goes on under its title";
    }
    // The member sheet keeps its words inside a 28 pt margin.
    EXPECT_TRUE(wordsApartInside(pdf, page, 28));
  }
}

TEST(StudentPdfSheet, ControlCharactersInMemberTextsAreNotDrawn) {
  // The same member with control characters in its texts prints exactly as without.
  struct Field {
    // A pointer to a Student member, so one loop can set the same field on both members.
    QString Student::*field;
    QString stored;
    QString shown;
  };
  // Expected mappings: C0 controls, NUL, DEL and the C1 control U+009B are dropped, and a tab
  // becomes a space. U+0085, CRLF and a lone CR each become one line break.
  const Field fields[] = {
      {&Student::firstName, QStringLiteral("Awa\u0001\u0007"), QStringLiteral("Awa")},
      {&Student::lastName, QStringLiteral("N\u001B’Diaye\u007F"), QStringLiteral("N’Diaye")},
      {&Student::address, QStringLiteral("Rue 10\u0000\u0008, Medina\nDakar\tSenegal"),
       QStringLiteral("Rue 10, Medina\nDakar Senegal")},
      {&Student::phone, QStringLiteral("77\u0085123\u009B45"), QStringLiteral("77\n12345")},
      {&Student::fatherName, QStringLiteral("Moussa\r\nDiaye\rSr"), QStringLiteral("Moussa\nDiaye\nSr")},
  };
  Student dirty = fullStudent();
  Student clean = fullStudent();
  for (const Field& f : fields) {
    dirty.*f.field = f.stored;
    clean.*f.field = f.shown;
  }
  const PdfFile dirtySheet = sheetOf(dirty);
  const PdfFile cleanSheet = sheetOf(clean);
  EXPECT_EQ(pageLines(dirtySheet, 1), pageLines(cleanSheet, 1));
  // Only the first line of the father's name shares a row with the mother's name, which proves the
  // line breaks are kept rather than flattened.
  EXPECT_TRUE(pageLines(dirtySheet, 1).contains(QStringLiteral("Pere Moussa Mere Fatou Sow")))
      << "line breaks are kept";
  EXPECT_EQ(dirtySheet.render(1, 72), cleanSheet.render(1, 72));
  // The group list must clean the same texts in the same way.
  const PdfFile dirtyList = groupOf({dirty});
  const PdfFile cleanList = groupOf({clean});
  EXPECT_EQ(pageLines(dirtyList, 1), pageLines(cleanList, 1));
  EXPECT_EQ(dirtyList.render(1, 72), cleanList.render(1, 72));
}

// ---- Printing and saving ----

class StudentPdfOutput : public SystemFakesTest {};

TEST_F(StudentPdfOutput, FileAndJobNamesAreSafe) {
  struct Case {
    QString firstName;
    QString lastName;
    QString fileName;
  };
  const Case cases[] = {
      {QStringLiteral("Awa"), QStringLiteral("N’Diaye"), QStringLiteral("Fiche_Awa N’Diaye.pdf")},
      {QStringLiteral("Awa/Binta"), QStringLiteral("Sy:Ba"), QStringLiteral("Fiche_Awa_Binta Sy_Ba.pdf")},
      {QStringLiteral("<>:\"/\\|?*"), QString(), QStringLiteral("Fiche__________.pdf")},
      {QStringLiteral("../../etc"), QStringLiteral("passwd"), QStringLiteral("Fiche_.._.._etc passwd.pdf")},
      {QStringLiteral("Awa\tBinta\n"), QStringLiteral("Sy"), QStringLiteral("Fiche_Awa_Binta_ Sy.pdf")},
      {QStringLiteral("  "), QStringLiteral(" "), QStringLiteral("Fiche_eleves.pdf")},
      {QString(), QString(), QStringLiteral("Fiche_eleves.pdf")},
  };
  // Every save is cancelled, so only the suggested names are checked and nothing is written.
  m_dialog->setAnswer(std::nullopt);
  for (const Case& c : cases) {
    Student s = fullStudent();
    s.firstName = c.firstName;
    s.lastName = c.lastName;
    EXPECT_EQ(wait(StudentPdfService::saveIndividual(club(), s)), std::nullopt);
    wait(StudentPdfService::printIndividual(club(), s));
    ASSERT_FALSE(m_dialog->requests().isEmpty());
    EXPECT_EQ(m_dialog->requests().last().suggestedName, c.fileName);
    // The print job takes the same name that the save dialog suggests.
    EXPECT_EQ(m_printer->jobs().last().name, c.fileName);
  }

  // The club name is trimmed before its quotes, pipe and question mark become underscores, and a
  // blank name falls back to "eleves".
  const std::pair<QString, QString> clubs[] = {
      {QStringLiteral("Club Hwarang"), QStringLiteral("Liste_eleves_Club Hwarang.pdf")},
      {QStringLiteral(" Club \"A\" | B? "), QStringLiteral("Liste_eleves_Club _A_ _ B_.pdf")},
      {QStringLiteral("   "), QStringLiteral("Liste_eleves_eleves.pdf")},
  };
  for (const auto& [name, fileName] : clubs) {
    EXPECT_EQ(wait(StudentPdfService::saveGroup(club(name), {})), std::nullopt);
    wait(StudentPdfService::printGroup(club(name), {}));
    EXPECT_EQ(m_dialog->requests().last().suggestedName, fileName);
    EXPECT_EQ(m_printer->jobs().last().name, fileName);
  }
  // No write happens across all of the cancelled saves.
  EXPECT_EQ(m_writer->writeCount(), 0) << "a cancelled save writes nothing";
}

TEST_F(StudentPdfOutput, SavesWhereTheDialogSays) {
  m_dialog->setAnswer(QStringLiteral("/docs/fiche.pdf"));
  EXPECT_EQ(wait(StudentPdfService::saveIndividual(club(), fullStudent())), QStringLiteral("/docs/fiche.pdf"));
  ASSERT_EQ(m_dialog->requests().size(), 1);
  // The member service labels its filter "PDF", unlike the receipt's "Document PDF".
  EXPECT_EQ(m_dialog->requests().first().group.label, QStringLiteral("PDF"));
  EXPECT_EQ(m_dialog->requests().first().group.extension, QStringLiteral("pdf"));
  const QByteArray written = m_writer->files().value(QStringLiteral("/docs/fiche.pdf"));
  ASSERT_TRUE(written.startsWith("%PDF"));
  EXPECT_TRUE(pageLines(PdfFile(written), 1).contains(QStringLiteral("FICHE INDIVIDUELLE DE L ELEVE")));

  // The same fake dialog is reused with a new answer, and the second save goes to that path.
  m_dialog->setAnswer(QStringLiteral("/docs/liste.pdf"));
  EXPECT_EQ(wait(StudentPdfService::saveGroup(club(), {fullStudent()})), QStringLiteral("/docs/liste.pdf"));
  EXPECT_TRUE(
      pageLines(PdfFile(m_writer->files().value(QStringLiteral("/docs/liste.pdf"))), 1).contains(QStringLiteral("1 eleve")));
}

TEST_F(StudentPdfOutput, PrintsTheLaidOutDocument) {
  m_printer->setPrinted(false);  // cancelled: no difference to the caller
  wait(StudentPdfService::printGroup(club(), {fullStudent()}));
  wait(StudentPdfService::printIndividual(club(), fullStudent()));
  ASSERT_EQ(m_printer->jobs().size(), 2);
  // Jobs are recorded in call order: the group list is printed landscape and the single sheet
  // portrait, on one page.
  EXPECT_EQ(m_printer->jobs().at(0).document.pageFormat(0).orientation(), QPageLayout::Landscape);
  EXPECT_EQ(m_printer->jobs().at(1).document.pageFormat(0).orientation(), QPageLayout::Portrait);
  EXPECT_EQ(m_printer->jobs().at(1).document.pageCount(), 1);
}

TEST_F(StudentPdfOutput, WriteFailureReachesTheCaller) {
  m_dialog->setAnswer(QStringLiteral("/docs/fiche.pdf"));
  // The fake writer fails, and the FileSystemException must come out of wait to the caller.
  m_writer->setFailure(QStringLiteral("disk full"));
  EXPECT_THROW(wait(StudentPdfService::saveIndividual(club(), fullStudent())),
               platform::system::FileSystemException);
}

// This fixture installs its own services instead of the fakes, so TearDown puts the defaults back.
class StudentPdfFiles : public testsupport::TempDirTest {
 protected:
  void TearDown() override { platform::system::SystemServices::reset(); }
};

TEST_F(StudentPdfFiles, SavingReplacesAnExistingFile) {
  const QString file = path(QStringLiteral("Liste_eleves.pdf"));
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // 200000 bytes of 'x' stand in for an older list at the same path.
    old.write(QByteArray(200000, 'x'));
  }
  auto dialog = std::make_shared<platform::system::FakeSaveFileDialog>();
  dialog->setAnswer(file);
  platform::system::SystemServices::setSaveFileDialog(dialog);
  platform::system::SystemServices::setFileWriter(std::make_shared<platform::system::QtFileWriter>());

  EXPECT_EQ(wait(StudentPdfService::saveGroup(club(), {fullStudent()})), file);
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_FALSE(bytes.contains("xxxxxxxx"));
  // The saved list must contain the fixture member's group title, which shows the new content
  // replaced the old bytes on disk.
  EXPECT_TRUE(pageLines(PdfFile(bytes), 1).contains(QStringLiteral("Verte - Mineur (1)")));
}

}  // namespace
