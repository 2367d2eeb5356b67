// The members list and the details dialog without a window: search, grouping, lines,
// loading and the document actions.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "../records/records_fixture.h"
#include "models/belt_grades.h"
#include "model_rows.h"
#include "page_fixture.h"
#include "pages/members/student_details_state.h"
#include "pages/members/students_page_state.h"
#include "pages/members/students_rows_model.h"
#include "support/system/fake_file_writer.h"
#include "support/system/fake_print_service.h"
#include "support/system/fake_save_file_dialog.h"
#include "platform/system/system_services.h"
#include "support/wait.h"

namespace {

using models::Student;
using pages::StudentsPageState;
namespace members = pages::members;
namespace sys = platform::system;

// Builds a member of "club1" whose code is "VMR-" plus the id and whose creation time is fixed.
// The grade and birth date have defaults, so each test passes only the fields it checks.
Student member(const QString& id, const QString& first, const QString& last, const QString& grade = "Blanche",
               const QDate& born = QDate(2000, 1, 1)) {
  Student s;
  s.id = id;
  s.clubId = QStringLiteral("club1");
  s.code = QStringLiteral("VMR-") + id;
  s.firstName = first;
  s.lastName = last;
  s.grade = grade;
  s.birthDate = models::LocalDateTime(QDateTime(born, QTime(0, 0)));
  s.createdAt = models::LocalDateTime(QDateTime(QDate(2026, 1, 5), QTime(10, 0)));
  return s;
}

// Reduces members to their ids in list order, so one EXPECT_EQ checks both which members came out
// and their order, and a failure prints a readable list.
QStringList ids(const std::vector<Student>& students) {
  QStringList out;
  for (const Student& s : students) out << s.id;
  return out;
}

// Blanks are cut at both ends, no-break spaces included, and case is lowered for accented letters
// too. A query made only of blanks becomes empty, and the next test shows that an empty query
// keeps every member.
TEST(MembersSearch, QueryIsTrimmedAndLowered) {
  EXPECT_EQ(members::normalizedQuery(QStringLiteral("  MART  ")), QStringLiteral("mart"));
  EXPECT_EQ(members::normalizedQuery(QStringLiteral("\u00A0Élodie\u00A0")), QStringLiteral("élodie"));
  EXPECT_EQ(members::normalizedQuery(QStringLiteral("   ")), QString());
}

// Each case goes through normalizedQuery and then filterStudents. The expected ids show which
// fields are searched: id, code, full name, guardian phone, second contact relation, Dan and
// grade. Matching is a plain substring test on lowered text, with no other folding on either side.
TEST(MembersSearch, EverySearchedFieldMatches) {
  Student martin = member("a1", "Martin", "Diop");
  Student guardian = member("b2", "Awa", "Fall");
  guardian.guardianPhone = QStringLiteral("77 123 45 67");
  Student accented = member("c3", "Élodie", "Ndiaye");
  Student contact = member("d4", "Ibou", "Sarr");
  contact.emergencyContact2Relation = QStringLiteral("Oncle");
  Student dan = member("e5", "Fatou", "Kane", "Noire");
  dan.dan = QStringLiteral("3e Dan");
  const std::vector<Student> all{martin, guardian, accented, contact, dan};

  // The typed text is kept as UTF-8 bytes and read with fromUtf8, so accented literals reach the
  // query intact.
  struct Case {
    const char* typed;
    QStringList expected;
  };
  const Case cases[] = {
      {"", {"a1", "b2", "c3", "d4", "e5"}},
      {"  MART  ", {"a1"}},
      {"b2", {"b2"}},                  // the identifier
      {"vmr-d4", {"d4"}},              // the code
      {"martin diop", {"a1"}},         // the full name
      {"77 123", {"b2"}},              // the guardian's phone, blanks as stored
      {"77123", {}},                   // without them it does not match
      {"ÉLO", {"c3"}},                 // accents lower-cased
      {"elo", {}},                     // but not stripped
      {"oncle", {"d4"}},               // second contact's relation
      {"3e dan", {"e5"}},              // the Dan
      {"blanche", {"a1", "b2", "c3", "d4"}},
      {"10e kup", {"a1", "b2", "c3", "d4", "e5"}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    // Labels any failing expectation with the text that was typed, since every case runs through
    // the same line.
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(ids(members::filterStudents(all, members::normalizedQuery(QString::fromUtf8(c.typed)))), c.expected);
  }
}

// A fixed today makes every age exact. v1 is one day short of 16, so it is a minor. b1 turns 18 on
// today itself and counts as an adult. v3's birth date is after today and still lands among the
// minors.
TEST(MembersGrouping, GradesInBeltOrderThenOthersMinorsFirst) {
  const QDate today(2026, 6, 14);
  const std::vector<Student> listed{
      member("v1", "Zoé", "Ba", "Verte", QDate(2010, 6, 15)),           // 15: minor
      member("v2", "adama", "Sy", "Verte", QDate(1990, 1, 1)),          // adult
      member("v3", "Binta", "Ka", "Verte", QDate(2027, 1, 1)),          // future: minor
      member("b1", "Moussa", "Dia", "Blanche", QDate(2008, 6, 14)),     // 18 today: adult
      member("n1", "Ousmane", "Ly", "Noire  ", QDate(1985, 3, 3)),      // trailing blanks
      member("g1", "Khady", "Mbaye", "   ", QDate(2012, 2, 29)),        // blank grade
      member("o1", "Lamine", "Gaye", "Orange", QDate(2012, 2, 29)),     // unknown grade
      member("v4", "Éric", "Fall", "Verte", QDate(2011, 1, 1)),         // accent after plain letters
      member("v5", "Eric", "Faye", "Verte", QDate(2011, 1, 1)),
  };
  // Belts come in belt order. "Noire  " is trimmed into Noire. A blank grade gets its own "Grade
  // non renseigné" section, placed before the unknown grade "Orange".
  const std::vector<members::GradeSection> sections = members::groupStudents(listed, today);
  QStringList labels;
  for (const auto& s : sections) labels << s.label;
  EXPECT_EQ(labels, (QStringList{"Blanche", "Verte", "Noire", "Grade non renseigné", "Orange"}));

  const members::GradeSection& verte = sections[1];
  // A section's count covers all its blocks: four minors plus one adult in Verte gives 5.
  EXPECT_EQ(verte.count, 5);
  ASSERT_EQ(verte.blocks.size(), 2u);
  EXPECT_TRUE(verte.blocks[0].minors);
  // Minors are ordered by first name. "Éric" sorts after "Zoé", so the accented capital does not
  // sort as a plain E.
  EXPECT_EQ(ids(verte.blocks[0].students), (QStringList{"v3", "v5", "v1", "v4"}));  // binta, eric, zoé, éric
  EXPECT_FALSE(verte.blocks[1].minors);
  EXPECT_EQ(ids(verte.blocks[1].students), QStringList{"v2"});

  // A block without member is left out.
  ASSERT_EQ(sections[0].blocks.size(), 1u);
  // Blanche holds only b1, an adult, so its one block is the adults block.
  EXPECT_FALSE(sections[0].blocks[0].minors);
  EXPECT_EQ(members::gradeLabelOf(listed[5]), QStringLiteral("Grade non renseigné"));
}

// The lines the list would show for `students` searched with `query`, from the
// search and the grouping themselves: what the model's lines must read.
QStringList expectedLines(const std::vector<Student>& students, const QString& query, const QDate& today) {
  // Builds the same "kind|title|third" text that modelLines reads. This lets the model be checked
  // against the pure search and grouping functions instead of hard-coded strings.
  QStringList lines;
  for (const members::GradeSection& section : members::groupStudents(members::filterStudents(students, query), today)) {
    // A heading line carries the section label and its countText. A block line carries MINEURS or
    // ADULTES with its size, and a member line carries fullName and tileSubtitle.
    lines << QStringLiteral("grade|") + section.label + QStringLiteral("|") + members::countText(section.count);
    for (const members::AgeBlock& block : section.blocks) {
      lines << QStringLiteral("block|") + (block.minors ? QStringLiteral("MINEURS") : QStringLiteral("ADULTES")) +
                   QStringLiteral("|") + QString::number(block.students.size());
      for (const Student& s : block.students)
        lines << QStringLiteral("member|") + s.fullName() + QStringLiteral("|") + members::tileSubtitle(s, today);
    }
  }
  return lines;
}

// Reads every row's map through modelRows. The third field is "subtitle" for member rows and
// "count" for grade and block rows, the same layout expectedLines builds.
QStringList modelLines(const QAbstractItemModel& model) {
  QStringList lines;
  for (const QVariant& row : uitest::modelRows(model)) {
    const QVariantMap line = row.toMap();
    const QString kind = line.value("kind").toString();
    lines << kind + QStringLiteral("|") + line.value("title").toString() + QStringLiteral("|") +
                 line.value(kind == QStringLiteral("member") ? "subtitle" : "count").toString();
  }
  return lines;
}

// Seven members across Verte, Blanche and Noire. Three of them have last names containing "dio",
// spread over all three grades, so a search removes rows in every section.
TEST(MembersRowsModel, ASearchKeepsTheLinesThatStillMatch) {
  const QDate today(2026, 6, 14);
  const std::vector<Student> students{
      member("v1", "Zoé", "Ba", "Verte", QDate(2010, 6, 15)),       member("v2", "Adama", "Sy", "Verte", QDate(1990, 1, 1)),
      member("v3", "Binta", "Diop", "Verte", QDate(2012, 1, 1)),    member("b1", "Moussa", "Dia", "Blanche", QDate(2008, 6, 14)),
      member("b2", "Awa", "Diop", "Blanche", QDate(2014, 3, 1)),    member("n1", "Ousmane", "Ly", "Noire", QDate(1985, 3, 3)),
      member("n2", "Fatou", "Diouf", "Noire", QDate(1999, 3, 3)),
  };
  pages::StudentsRowsModel model;
  // In Fatal mode the tester aborts on the first inconsistent row insert, remove or data signal
  // the model emits while filtering.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.reset(&students, QString(), today);
  EXPECT_EQ(modelLines(model), expectedLines(students, QString(), today));
  EXPECT_EQ(model.listedCount(), 7);

  // Takes a persistent index and the id for each row of the full list. Qt invalidates a persistent
  // index whose row is removed, and moves it when rows are inserted or removed before it.
  std::vector<QPersistentModelIndex> before;
  QStringList beforeIds;
  for (int row = 0; row < model.rowCount(); ++row) {
    before.emplace_back(model.index(row));
    beforeIds << model.data(model.index(row), pages::StudentsRowsModel::IdRole).toString();
  }
  // The spies count resets and data changes from here on, so the keystrokes can be checked for
  // incremental updates.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

  // Each keystroke of "dio", then back to the whole list.
  for (const char* typed : {"d", "di", "dio", "di", "d", ""}) {
    SCOPED_TRACE(typed);
    const QString query = QString::fromUtf8(typed);
    model.filter(query);
    EXPECT_EQ(modelLines(model), expectedLines(students, query, today));
    // The model's listed members must equal a fresh filter of the source list, in the same order.
    EXPECT_EQ(ids(model.listed()), ids(members::filterStudents(students, query)));
    EXPECT_EQ(model.listedCount(), static_cast<int>(model.listed().size()));
    // A line still shown is the line it was: the list keeps its item.
    for (std::size_t i = 0; i < before.size(); ++i) {
      // Rows removed by a narrower query leave invalid indexes, which are skipped. Any index still
      // valid must still read the id it had at the start.
      if (before[i].isValid()) {
        EXPECT_EQ(model.data(before[i], pages::StudentsRowsModel::IdRole).toString(), beforeIds[static_cast<int>(i)]);
      }
    }
  }
  EXPECT_EQ(resets.count(), 0) << "a keystroke made the list start over";
  EXPECT_GT(changes.count(), 0) << "no heading told its new count";

  // "dio" kept Binta, Awa and Fatou Diop/Diouf; their lines were never removed.
  model.filter(QStringLiteral("dio"));
  // v3, b2 and n2 match "dio" at every step of the typing. Their indexes must have stayed valid
  // through all six filters, so the model never removed and re-added their rows.
  for (std::size_t i = 0; i < before.size(); ++i) {
    const QString id = beforeIds[static_cast<int>(i)];
    if (id == QStringLiteral("v3") || id == QStringLiteral("b2") || id == QStringLiteral("n2")) {
      EXPECT_TRUE(before[i].isValid()) << id.toStdString();
    }
  }
  // Back to the whole list: every line is where it was and the ones that left came back.
  model.filter(QString());
  EXPECT_EQ(modelLines(model), expectedLines(students, QString(), today));
  // before[i] was taken at row i of the full list. Once the full list is back, each kept row must
  // sit at its original position.
  for (std::size_t i = 0; i < before.size(); ++i) {
    const QString id = beforeIds[static_cast<int>(i)];
    if (id == QStringLiteral("v3") || id == QStringLiteral("b2") || id == QStringLiteral("n2")) {
      ASSERT_TRUE(before[i].isValid());
      EXPECT_EQ(before[i].row(), static_cast<int>(i));
    }
  }

  // Nothing matches, then everything again.
  model.filter(QStringLiteral("zzz"));
  // With no match, headings go as well and the model holds no rows at all. Coming back from zero
  // must still use row inserts, since no reset may be signalled.
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.listedCount(), 0);
  model.filter(QString());
  EXPECT_EQ(modelLines(model), expectedLines(students, QString(), today));
  EXPECT_EQ(resets.count(), 0);
}

TEST(MembersLines, CountsAgesDanAndAvatar) {
  // The singular "élève" is used for 0 and 1, and the plural from 2.
  EXPECT_EQ(members::countText(0), QStringLiteral("0 élève"));
  EXPECT_EQ(members::countText(1), QStringLiteral("1 élève"));
  EXPECT_EQ(members::countText(2), QStringLiteral("2 élèves"));

  const QDate today(2026, 6, 14);
  struct Case {
    QDate born;
    const char* age;
  };
  // Age counts whole years and completes on the birthday itself, as the case born exactly one year
  // earlier giving "1 an" shows. A birth one year and one day after today gives -2, still with the
  // singular word, so "ans" appears only from 2 upward.
  for (const Case& c : {Case{QDate(2026, 1, 1), "0 an"}, Case{QDate(2025, 6, 14), "1 an"},
                        Case{QDate(2024, 6, 14), "2 ans"}, Case{QDate(2027, 6, 15), "-2 an"}}) {
    Student s = member("x", "Awa", "Diop", "Jaune", c.born);
    s.code = QStringLiteral("VMR-0007");
    s.kup = QStringLiteral("8e KUP");
    EXPECT_EQ(members::tileSubtitle(s, today),
              QStringLiteral("Matricule : VMR-0007  •  ") + QString::fromUtf8(c.age) + QStringLiteral("\nKUP : 8e KUP"));
  }
  // With an empty KUP, a Dan is trimmed and added after " • ". A Dan of blanks adds nothing, and
  // the subtitle ends right after "KUP : ".
  Student formDan = member("x", "Awa", "Diop", "Noire", QDate(2000, 1, 1));
  formDan.code = QStringLiteral("VMR-0001");
  formDan.kup = QString();
  formDan.dan = QStringLiteral(" 3e Dan ");
  EXPECT_TRUE(members::tileSubtitle(formDan, today).endsWith(QStringLiteral("\nKUP :  • 3e Dan")));
  formDan.dan = QStringLiteral("  ");
  EXPECT_TRUE(members::tileSubtitle(formDan, today).endsWith(QStringLiteral("\nKUP : ")));

  // The initial is the upper-cased first letter of the first name, accents kept. An empty first
  // name gives "?".
  Student photo = member("p", "élodie", "Sow");
  EXPECT_EQ(members::avatarInitial(photo), QStringLiteral("É"));
  // networkPhoto keeps only a trimmed http(s) address. A local or ftp address gives an empty
  // photo, and the avatar then falls back to the initial.
  photo.photoUrl = QStringLiteral("local:///");
  EXPECT_EQ(members::networkPhoto(photo), QString());
  photo.photoUrl = QStringLiteral(" https://photos.example/a.jpg ");
  EXPECT_EQ(members::networkPhoto(photo), QStringLiteral("https://photos.example/a.jpg"));
  photo.photoUrl = QStringLiteral("ftp://photos.example/a.jpg");
  EXPECT_EQ(members::networkPhoto(photo), QString());
  photo.firstName.clear();
  EXPECT_EQ(members::avatarInitial(photo), QStringLiteral("?"));
}

TEST(MemberDetails, RowsShowNonRenseigneForBlanks) {
  // Born exactly one year before the date passed to setStudent. The details read "1 ans", unlike
  // the tile's singular "1 an".
  Student s = member("m1", "Awa", "Diop", "Noire", QDate(2025, 6, 14));
  s.kup = QString();
  s.dan = QStringLiteral("3e Dan");
  s.address = QStringLiteral("   ");
  s.active = false;
  s.photoUrl = QStringLiteral("local:///");
  pages::StudentDetailsState details;
  details.setStudent(pages::StudentValue(s), QDate(2026, 6, 14));
  EXPECT_EQ(details.title(), QStringLiteral("Awa Diop"));
  EXPECT_EQ(details.codeText(), QStringLiteral("Matricule : VMR-m1"));
  EXPECT_EQ(details.photo(), QString());
  EXPECT_EQ(details.initial(), QStringLiteral("A"));

  // Flattens every section's rows into label-to-value pairs. Labels are unique across the sections
  // checked here, so one map is enough.
  QMap<QString, QString> values;
  QStringList titles;
  for (const QVariant& section : details.sections()) {
    titles << section.toMap().value("title").toString();
    for (const QVariant& row : section.toMap().value("rows").toList())
      values.insert(row.toMap().value("label").toString(), row.toMap().value("value").toString());
  }
  EXPECT_EQ(titles, (QStringList{"Identité", "Coordonnées", "Parents / tuteur", "Grade et niveau technique"}));
  EXPECT_EQ(values.value("Âge"), QStringLiteral("1 ans"));
  EXPECT_EQ(values.value("Identifiant interne"), QStringLiteral("m1"));
  EXPECT_EQ(values.value("Date de naissance"), QStringLiteral("14/06/2025"));
  // Empty fields and the blanks-only address show "Non renseigné" rather than an empty value.
  for (const char* blank : {"Adresse", "Père", "Mère", "Tuteur", "Téléphone du tuteur", "KUP", "Téléphone"})
    EXPECT_EQ(values.value(QString::fromUtf8(blank)), QStringLiteral("Non renseigné")) << blank;
  EXPECT_EQ(values.value("DAN"), QStringLiteral("3e Dan"));
  // Both emergency contacts are listed even though the member has none filled in, and each carries
  // three rows.
  ASSERT_EQ(details.contacts().size(), 2);
  EXPECT_EQ(details.contacts()[1].toMap().value("title").toString(), QStringLiteral("Contact d’urgence 2"));
  EXPECT_EQ(details.contacts()[0].toMap().value("rows").toList().size(), 3);
  // The first status row shows inactive and the second shows the creation date as dd/MM/yyyy.
  EXPECT_EQ(details.statusRows()[0].toMap().value("value").toString(), QStringLiteral("Inactif"));
  EXPECT_EQ(details.statusRows()[1].toMap().value("value").toString(), QStringLiteral("05/01/2026"));

  s.photoUrl = QStringLiteral("http://127.0.0.1:1/none.jpg");
  // A second setStudent, without a date, replaces the shown member. An http photo address is
  // passed through unchanged.
  details.setStudent(pages::StudentValue(s));
  EXPECT_EQ(details.photo(), QStringLiteral("http://127.0.0.1:1/none.jpg"));
}

// ---- with the store

class MembersListStore : public uitest::PageTest {
 protected:
  // Installs fakes into SystemServices, so dialog answers, file writes and print jobs are scripted
  // and counted by each test.
  void SetUp() override {
    PageTest::SetUp();
    dialog = std::make_shared<sys::FakeSaveFileDialog>();
    writer = std::make_shared<sys::FakeFileWriter>();
    printer = std::make_shared<sys::FakePrintService>();
    sys::SystemServices::setSaveFileDialog(dialog);
    sys::SystemServices::setFileWriter(writer);
    sys::SystemServices::setPrintService(printer);
  }
  // The services are reset before the base teardown, so the next test starts without this test's
  // fakes.
  void TearDown() override {
    sys::SystemServices::reset();
    PageTest::TearDown();
  }

  void store(const Student& s) {
    // Writes the member at clubs/<clubId>/students/<id> and waits, so the document exists before
    // any load starts.
    testsupport::wait(firestore().doc(QStringLiteral("clubs/") + s.clubId + QStringLiteral("/students/") + s.id).set(s.toMap()));
  }

  static pages::ClubValue club(const QString& id) {
    // Only the id and a name built from it are set, which is all setClub needs in these tests.
    models::Club c;
    c.id = id;
    c.name = QStringLiteral("Dojang ") + id;
    return pages::ClubValue(c);
  }

  std::shared_ptr<sys::FakeSaveFileDialog> dialog;
  std::shared_ptr<sys::FakeFileWriter> writer;
  std::shared_ptr<sys::FakePrintService> printer;
};

TEST_F(MembersListStore, LoadsCountsAndFilters) {
  store(member("a1", "Awa", "Diop", "Jaune", QDate(2015, 3, 1)));
  store(member("b2", "Moussa", "Fall", "Jaune", QDate(1990, 3, 1)));
  StudentsPageState state;
  state.setSession(session());
  // The page reports loading as soon as it has a session, before any club is set or read.
  EXPECT_TRUE(state.loading());
  state.setClub(club("club1"));
  state.load();
  ASSERT_TRUE(waitUntil([&] { return !state.loading(); }));
  EXPECT_EQ(state.headerCountText(), QStringLiteral("2 élèves"));
  const QVariantList rows = uitest::modelRows(*state.rows());
  // Both members are Jaune, one minor and one adult, so the list has a single grade section
  // holding two blocks.
  ASSERT_EQ(rows.size(), 5);  // grade, minors, member, adults, member
  EXPECT_EQ(rows[0].toMap().value("count").toString(), QStringLiteral("2 élèves"));
  EXPECT_EQ(rows[1].toMap().value("title").toString(), QStringLiteral("MINEURS"));
  EXPECT_EQ(rows[2].toMap().value("title").toString(), QStringLiteral("Awa Diop"));
  EXPECT_EQ(rows[3].toMap().value("title").toString(), QStringLiteral("ADULTES"));

  // The search text is normalized the same way as the pure tests. listedCount follows the filter.
  state.setSearchText(QStringLiteral("  FALL "));
  EXPECT_EQ(state.query(), QStringLiteral("fall"));
  EXPECT_EQ(state.listedCount(), 1);
  EXPECT_EQ(state.headerCountText(), QStringLiteral("2 élèves"));  // the header counts every member
  state.setSearchText(QStringLiteral("personne"));
  EXPECT_EQ(state.listedCount(), 0);
  EXPECT_EQ(state.emptyTitle(), QStringLiteral("Aucun élève correspondant"));
  // With nothing listed, printing and saving only post a message: no dialog answer is used and no
  // print job is queued.
  state.printGroup();
  state.saveGroupPdf();
  EXPECT_EQ(messages, (QStringList{"Aucun élève à imprimer.", "Aucun élève à enregistrer en PDF."}));
  EXPECT_TRUE(printer->jobs().isEmpty());
  state.setSearchText(QString());
  // The empty title tells "no match" apart from "no member" by whether a query is set.
  EXPECT_EQ(state.emptyTitle(), QStringLiteral("Aucun élève enregistré"));
}

// The real store behind a switch that makes every query fail, as an unreachable
// cloud store does.
class UnreachableQueries : public recordstest::ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;
  bool down = true;
  // While down is set, every query throws the store's unavailable error. Otherwise the call is
  // forwarded to the scripted backend.
  QCoro::Task<std::vector<store::DocumentSnapshot>> runQuery(store::QuerySpec query) override {
    if (down) throw store::storeError(store::codes::unavailable, QStringLiteral("injoignable"));
    co_return co_await ScriptedBackend::runQuery(std::move(query));
  }
};

TEST_F(MembersListStore, AFailedReadShowsTheFailureAndNoEmptyClub) {
  store(member("a1", "Awa", "Diop"));
  // The no-op deleter stops this shared_ptr from deleting the fixture's own backend when the test
  // ends.
  std::shared_ptr<store::StoreBackend> inner(&firestore().backend(),
                                             [](store::StoreBackend*) {});
  auto backend = std::make_shared<UnreachableQueries>(inner);
  StudentsPageState state;
  // The page reads through the failing wrapper, while store() still writes to the real store
  // underneath.
  state.setSession(localBackend().session(store::DocumentStore(backend)));
  state.setClub(club("club1"));
  state.load();
  ASSERT_TRUE(waitUntil([&] { return !state.loading(); }));
  // The message joins a fixed prefix, the code tag and the platform's text for that code.
  EXPECT_EQ(state.loadError(), QStringLiteral("Impossible de charger les élèves : [firestore/unavailable] ") +
                                  platform::storeErrorMessage(QStringLiteral("unavailable")));
  EXPECT_EQ(state.headerCountText(), QString()) << "a count for members never read";
  EXPECT_EQ(state.rows()->rowCount(), 0);
  EXPECT_EQ(state.listedCount(), 0);

  // "Réessayer" once the store answers again.
  backend->down = false;
  // A second load() acts as the retry. It clears the error and reads the member written before the
  // failure.
  state.load();
  ASSERT_TRUE(waitUntil([&] { return !state.loading(); }));
  EXPECT_EQ(state.loadError(), QString());
  EXPECT_EQ(state.headerCountText(), QStringLiteral("1 élève"));
  EXPECT_EQ(ids(state.students()), QStringList{"a1"});

  // A reload that fails again drops what an earlier read showed.
  backend->down = true;
  // A failed reload empties both the student list and the rows instead of keeping the earlier
  // read.
  state.load();
  ASSERT_TRUE(waitUntil([&] { return !state.loading(); }));
  EXPECT_FALSE(state.loadError().isEmpty());
  EXPECT_TRUE(state.students().empty());
  EXPECT_EQ(state.rows()->rowCount(), 0);
}

// Two reads are started back to back for different clubs. Only the second club's member c3 may
// remain.
TEST_F(MembersListStore, LastStartedReadWins) {
  store(member("a1", "Awa", "Diop"));
  store(member("b2", "Moussa", "Fall"));
  Student other = member("c3", "Ibou", "Sarr");
  other.clubId = QStringLiteral("club2");
  store(other);
  StudentsPageState state;
  state.setSession(session());
  state.setClub(club("club1"));
  state.load();
  state.setClub(club("club2"));
  state.load();
  ASSERT_TRUE(waitUntil([&] { return !state.loading(); }));
  // Waits a while after loading ends, so a late answer from the first read would have time to
  // overwrite the result.
  testsupport::expectNothingFor(std::chrono::milliseconds(300), "the overtaken read coming back over the last one");
  EXPECT_EQ(ids(state.students()), QStringList{"c3"});
  EXPECT_FALSE(state.loading());
}

TEST_F(MembersListStore, GroupPdfSaysSavedOnlyWhenAFileWasWritten) {
  store(member("a1", "Awa", "Diop"));
  StudentsPageState state;
  state.setSession(session());
  state.setClub(club("club1"));
  state.load();
  ASSERT_TRUE(waitUntil([&] { return !state.loading() && state.listedCount() == 1; }));

  // A cancelled dialog must post no message, so the test waits and then checks that nothing
  // arrived.
  dialog->setAnswer(std::nullopt);
  state.saveGroupPdf();
  ASSERT_TRUE(waitUntil([&] { return dialog->requests().size() == 1; }));
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a message after the dialog was cancelled");
  EXPECT_TRUE(messages.isEmpty());

  // A chosen path leads to exactly one write and the success message.
  dialog->setAnswer(QStringLiteral("/tmp/liste.pdf"));
  state.saveGroupPdf();
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{"Liste des élèves enregistrée en PDF."});
  EXPECT_EQ(writer->writeCount(), 1);

  // When the writer fails, the message starts with the fixed prefix followed by the writer's
  // reason.
  writer->setFailure(QStringLiteral("disque plein"));
  state.saveGroupPdf();
  ASSERT_TRUE(waitUntil([&] { return messages.size() == 2; }));
  EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Impossible d’enregistrer le PDF : "))) << messages[1].toStdString();

  // Printing goes to the print service without a dialog and queues one job.
  state.printGroup();
  ASSERT_TRUE(waitUntil([&] { return printer->jobs().size() == 1; }));
}

TEST_F(MembersListStore, FormReloadsTheListOnlyAfterASave) {
  StudentsPageState state;
  state.setSession(session());
  state.setClub(club("club1"));
  state.load();
  ASSERT_TRUE(waitUntil([&] { return !state.loading(); }));
  EXPECT_EQ(state.headerCountText(), QStringLiteral("0 élève"));

  // addStudent pushes the form page. A member is then written behind the page's back to reveal any
  // reload.
  state.addStudent();
  ASSERT_EQ(pushes.size(), 1);
  store(member("a1", "Awa", "Diop"));
  // Popping without a result must not reload, so the header still counts zero.
  pages::Navigator::instance().pop();  // back arrow: no result
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a reload after the form closed without a save");
  EXPECT_FALSE(state.loading());
  EXPECT_EQ(state.headerCountText(), QStringLiteral("0 élève"));

  // Edit also pushes a page, even for an id that is not in the list. Popping with true is what
  // triggers the reload that finds the stored member.
  state.editStudent(state.student(QStringLiteral("none")));
  pages::Navigator::instance().pop(true);
  EXPECT_EQ(pushes.size(), 2);
  ASSERT_TRUE(waitUntil([&] { return !state.loading(); }));
  EXPECT_EQ(state.headerCountText(), QStringLiteral("1 élève"));

  // Group messaging pushes its own page, named by pageOf.
  state.openMultipleMessaging();
  EXPECT_EQ(pageOf(pushes.last()), QStringLiteral("WhatsAppMultiplePage"));
}

TEST_F(MembersListStore, DetailsSheetPrintsSavesAndReportsFailures) {
  const Student s = member("a1", "Awa", "Diop");
  // The club is set through a dynamic property rather than a setter, before the student is given.
  auto details = std::make_unique<pages::StudentDetailsState>();
  details->setProperty("club", QVariant::fromValue(club("club1")));
  details->setStudent(pages::StudentValue(s));

  // Printing needs no dialog and queues one job.
  details->printSheet();
  ASSERT_TRUE(waitUntil([&] { return printer->jobs().size() == 1; }));
  dialog->setAnswer(QStringLiteral("/tmp/fiche.pdf"));
  // A successful save writes once and posts nothing.
  details->savePdf();
  ASSERT_TRUE(waitUntil([&] { return writer->writeCount() == 1; }));
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a message after a saved sheet");
  EXPECT_TRUE(messages.isEmpty());  // nothing on success

  // A failing writer makes savePdf post the prefixed error.
  writer->setFailure(QStringLiteral("disque plein"));
  details->savePdf();
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Impossible d’enregistrer le PDF : "))) << messages[0].toStdString();

  // WHATSAPP opens the member's messaging page with the role.
  pages::StudentDetailsState again;
  again.setStudent(pages::StudentValue(s));
  again.openWhatsApp();
  EXPECT_EQ(pageOf(pushes.last()), QStringLiteral("WhatsAppPage"));
}

}  // namespace
