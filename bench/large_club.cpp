/*
 * Builds one synthetic club on first use and writes the same data twice: as documents in the
 * embedded store, sent by Writer in commits of up to 5,000 writes, and as rows in plain SQLite
 * tables inside one write transaction, so the two reads can be compared. The generator has a fixed
 * seed and every value is drawn in a fixed order, so a given member count gives the same club on
 * every run. setMembers, setFolder and takeMembersArgument must run before the first get(), since
 * the constructor reads what they set. openWithSignedInOfficer is separate: it starts the cloud
 * app on a folder, signs up an officer and writes the club and the officer's profile.
 */
#include "large_club.h"

#include <QDate>
#include <QDir>
#include <random>
#include <stdexcept>
#include <string>

#include "models/attendance_record.h"
#include "platform/cloud/cloud_app.h"
#include "models/belt_grades.h"
#include "models/belt_payment.h"
#include "models/financial_settings.h"
#include "models/financial_transaction.h"
#include "models/grade_payment.h"
#include "models/insurance_payment.h"
#include "models/registration_payment.h"
#include "models/student.h"
#include "models/training_payment.h"
#include "platform/store/embedded/embedded_database.h"

namespace bench {

namespace {

using models::FinancialTransactionType;
using models::LocalDateTime;

// Season s is named from this year: s = 0 gives "2021-2022", s = 1 gives "2022-2023". Attendance
// days also start in this year.
constexpr int kFirstSeasonYear = 2021;
// Writer commits once this many writes are pending; the rest go in the final flush.
constexpr int kChunk = 5000;

// Store-like identifiers (20 letters and digits), the same on every run.
class Ids {
 public:
  // Each character comes from one draw of the shared generator, modulo the 62-letter alphabet. Ids
  // and the build's picks use the same stream, so adding or moving any draw changes every id and
  // value after it.
  QString next() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id(20, Qt::Uninitialized);
    for (QChar& c : id) c = QLatin1Char(alphabet[m_random() % 62]);
    return id;
  }
  // Exposes the same generator so that build's pick draws and the ids advance one shared stream.
  std::mt19937_64& random() { return m_random; }

 private:
  // A fixed seed, so two builds with the same member count give identical ids, names, amounts and
  // dates.
  std::mt19937_64 m_random{20260305};
};

// Seconds and milliseconds are always zero, so stamps differ only by date, hour and minute.
LocalDateTime at(const QDate& date, int hour, int minute) {
  return LocalDateTime(QDateTime(date, QTime(hour, minute, 0, 0)));
}

// Collects writes and commits them in chunks.
class Writer {
 public:
  // Keeps a reference only: the engine must outlive the Writer.
  explicit Writer(store::embedded::EmbeddedStore& engine) : m_engine(engine) {}
  // Writes still pending when the Writer goes out of scope are committed here, even if build did
  // not flush them.
  ~Writer() { flush(); }
  void set(const QString& path, store::Map data) {
    m_writes.push_back({store::Write::Op::Set, path, std::move(data)});
    // With a chunk of 5,000, the 5,000th set commits at once and the next set starts a new batch.
    if (m_writes.size() >= kChunk) flush();
  }
  void flush() {
    // Skips commitNow when nothing is pending, so repeated flushes are harmless.
    if (m_writes.empty()) return;
    m_engine.commitNow(m_writes);
    m_writes.clear();
  }

 private:
  store::embedded::EmbeddedStore& m_engine;
  std::vector<store::Write> m_writes;
};

// WAL mode is set first, so later writes go to the log. Each table's columns follow the matching
// document's fields, in the order build binds them: students has 25 columns, the 17 texts, then
// active, createdAt and the six emergency contacts.
void createPlainTables(platform::sqlite::Database& db) {
  db.exec(R"sql(
    PRAGMA journal_mode=WAL;
    CREATE TABLE students (id TEXT PRIMARY KEY, clubId TEXT, code TEXT, firstName TEXT, lastName TEXT,
      gender TEXT, birthDate TEXT, phone TEXT, address TEXT, fatherName TEXT, motherName TEXT,
      guardianName TEXT, guardianPhone TEXT, grade TEXT, kup TEXT, dan TEXT, photoUrl TEXT, active INTEGER,
      createdAt TEXT, emergencyContact1Name TEXT, emergencyContact1Relation TEXT, emergencyContact1Phone TEXT,
      emergencyContact2Name TEXT, emergencyContact2Relation TEXT, emergencyContact2Phone TEXT);
    CREATE TABLE attendance (id TEXT PRIMARY KEY, clubId TEXT, studentId TEXT, date TEXT, status TEXT,
      createdAt TEXT, updatedAt TEXT);
    CREATE INDEX attendance_student ON attendance(studentId);
    CREATE INDEX attendance_date ON attendance(date);
    CREATE TABLE financial_transactions (id TEXT PRIMARY KEY, clubId TEXT, studentId TEXT, season TEXT,
      type TEXT, reference TEXT, amount INTEGER, transactionDate TEXT, recordedBy TEXT);
    CREATE INDEX transactions_season ON financial_transactions(season);
    CREATE TABLE insurance_payments (id TEXT PRIMARY KEY, clubId TEXT, studentId TEXT, season TEXT,
      amount INTEGER, paidAt TEXT, recordedBy TEXT, paid INTEGER);
    CREATE INDEX insurance_key ON insurance_payments(studentId, season);
    CREATE INDEX insurance_season ON insurance_payments(season);
    CREATE TABLE registration_payments (id TEXT PRIMARY KEY, clubId TEXT, studentId TEXT, season TEXT,
      amount INTEGER, paidAt TEXT, recordedBy TEXT, paid INTEGER);
    CREATE INDEX registration_key ON registration_payments(studentId, season);
    CREATE INDEX registration_season ON registration_payments(season);
    CREATE TABLE training_payments (id TEXT PRIMARY KEY, clubId TEXT, studentId TEXT, season TEXT,
      month INTEGER, year INTEGER, amount INTEGER, paidAt TEXT, recordedBy TEXT, paid INTEGER);
    CREATE INDEX training_student ON training_payments(studentId);
    CREATE INDEX training_year ON training_payments(year);
    CREATE TABLE grade_payments (id TEXT PRIMARY KEY, clubId TEXT, studentId TEXT, season TEXT, grade TEXT,
      amount INTEGER, paidAt TEXT, recordedBy TEXT, paid INTEGER);
    CREATE TABLE belt_payments (id TEXT PRIMARY KEY, clubId TEXT, studentId TEXT, season TEXT, belt TEXT,
      amount INTEGER, paidAt TEXT, recordedBy TEXT, paid INTEGER);
    CREATE TABLE financial_settings (id TEXT PRIMARY KEY, clubId TEXT, assuranceAnnualAmount INTEGER,
      trainingMonthlyAmount INTEGER, registrationAmount INTEGER, updatedAt TEXT);
  )sql");
}

// Read only by the constructor, so later changes do not reach a club that is already built.
int membersToBuild = LargeClub::kDefaultMembers;
QString configuredFolder;

}  // namespace

// A function-local static: the first call constructs and builds the whole club, and every later
// call returns that same club.
LargeClub& LargeClub::get() {
  static LargeClub club;
  return club;
}

void LargeClub::setMembers(int members) {
  // Any count outside 250 to 2,000 throws and leaves the current count as it was.
  if (members < 250 || members > 2000) throw std::invalid_argument("a large club has 250 to 2,000 members");
  membersToBuild = members;
}

int LargeClub::configuredMembers() { return membersToBuild; }

// A non-empty folder makes the constructor use it instead of a temporary one, with the store file
// named velmaron.db.
void LargeClub::setFolder(const QString& folder) { configuredFolder = folder; }

// VACUUM INTO, on a second connection, writes a compacted copy of the store. The name is the one
// the constructor opens when a folder is set, so setFolder can later open the copy. As SQLite
// requires, the target file must not exist yet or must be empty.
void LargeClub::copyStoreTo(const QString& folder) {
  platform::sqlite::Database source(m_storeFile);
  source.prepare("VACUUM INTO ?").bind(1, QDir(folder).filePath(QStringLiteral("velmaron.db"))).run();
}

// Sign-up comes first because its uid is needed both as the club's presidentId and as the key of
// the profile document.
QCoro::Task<void> openWithSignedInOfficer(QString folder, QString clubId, Officer officer) {
  co_await cloud::CloudApp::initializeDefault(cloud::DeploymentSettings::embeddedDefaults(folder));
  cloud::CloudApp& app = cloud::CloudApp::instance();
  const auth::UserCredential credential =
      co_await app.auth().createUserWithEmailAndPassword(officer.email, QStringLiteral("velmaron-large"));
  const QString uid = credential.user->uid;
  // Built apart from the co_await lines: GCC mis-compiles braced lists inside them.
  store::Map club;
  club.insert(QStringLiteral("name"), QStringLiteral("Grand Dojang Velmaron"));
  club.insert(QStringLiteral("presidentId"), uid);
  club.insert(QStringLiteral("createdAt"), QStringLiteral("2021-09-01T10:00:00.000"));
  club.insert(QStringLiteral("active"), true);
  store::Map profile;
  profile.insert(QStringLiteral("uid"), uid);
  profile.insert(QStringLiteral("clubId"), clubId);
  profile.insert(QStringLiteral("email"), officer.email);
  profile.insert(QStringLiteral("displayName"), officer.displayName);
  profile.insert(QStringLiteral("phone"), QStringLiteral("770000000"));
  profile.insert(QStringLiteral("role"), officer.role);
  profile.insert(QStringLiteral("active"), true);
  store::DocumentStore db = app.firestore();
  // The club document is written before the profile that points to it by clubId.
  co_await db.doc(QStringLiteral("clubs/") + clubId).set(club);
  co_await db.doc(QStringLiteral("users/") + uid).set(profile);
}

// Removes every --members= argument and shifts the others down, so a later argument parser never
// sees it; argv[0] is kept. For "prog --members=500 --benchmark_filter=X", argc becomes 2 and
// argv[1] is the filter. When the flag appears twice, the last value wins.
void LargeClub::takeMembersArgument(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--members=", 0) == 0) {
      // Skips the 10 characters of "--members=". A value that is not a number gives 0 from atoi,
      // which setMembers rejects.
      setMembers(std::atoi(arg.c_str() + 10));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

LargeClub::LargeClub() : m_folder(configuredFolder) {
  // With no folder set, the club lives in the temporary folder m_dir, which must have been
  // created.
  if (m_folder.isEmpty()) {
    if (!m_dir.isValid()) throw std::runtime_error("no temporary folder for the large club");
    m_folder = m_dir.path();
  }
  const QDir folder(m_folder);
  m_storeFile = folder.filePath(configuredFolder.isEmpty() ? QStringLiteral("club.sqlite") : QStringLiteral("velmaron.db"));
  // Writer and the document store share one engine, so documents the build writes are the ones the
  // benchmarks read.
  m_engine = std::make_shared<store::embedded::EmbeddedStore>(store::embedded::EmbeddedDatabase::open(m_storeFile));
  m_db = std::make_unique<store::DocumentStore>(m_engine);
  m_plain = std::make_unique<platform::sqlite::Database>(folder.filePath(QStringLiteral("plain.sqlite")));
  m_plainCheckpoints = std::make_unique<platform::sqlite::BackgroundCheckpoints>(*m_plain);
  // The tables must exist before build inserts into them.
  createPlainTables(*m_plain);
  build();
  // The benchmarks start on settled files: each log copied back and emptied, so that
  // no checkpoint of the build runs beside the first of them.
  for (const QString& file : {m_storeFile, m_plain->path()})
    platform::sqlite::Database(file).exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// All plain inserts run in one SQLite transaction, while documents go through Writer in chunks.
// Generation follows a fixed order (settings, members, attendance, journal), and the draws depend
// on that order.
void LargeClub::build() {
  Ids ids;
  std::mt19937_64& random = ids.random();
  // pick(n) returns a value from 0 to n - 1; pick(5) gives 0 to 4.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // The club id is the first id drawn, so it is the same on every run.
  m_clubId = ids.next();
  // The prefix is "clubs/<id>/", followed by a collection name, a slash and a document id.
  const QString club = QStringLiteral("clubs/") + m_clubId + u'/';
  for (int s = 0; s < kSeasons; ++s) {
    m_seasons << QStringLiteral("%1-%2").arg(kFirstSeasonYear + s).arg(kFirstSeasonYear + s + 1);
  }
  const QString officer = ids.next();
  // Added to each journal entry's microsecond stamp. Licence and registration share the same
  // September time, and this keeps their ids apart: serial k gives student_(t+k), then
  // student_(t+k+1).
  std::int64_t serial = 0;
  Writer writer(*m_engine);
  platform::sqlite::Database& plain = *m_plain;

  plain.writeTransaction([&] {
    models::FinancialSettings settings = models::FinancialSettings::initial(m_clubId);
    // These three amounts are also the constants in the plain INSERT below, so both stores hold
    // the same settings.
    settings.assuranceAnnualAmount = 15000;
    settings.trainingMonthlyAmount = 5000;
    settings.registrationAmount = 40000;
    // The Jaune and 8e KUP fees are the amounts the grade and belt journal entries charge later.
    settings.gradeFees = models::OrderedIntMap{{QStringLiteral("Jaune"), 5000}, {QStringLiteral("Verte"), 6000}};
    settings.beltFees = models::OrderedIntMap{{QStringLiteral("8e KUP"), 3000}};
    writer.set(club + QStringLiteral("financial_settings/general"), settings.toMap());
    plain.prepare("INSERT INTO financial_settings VALUES ('general', ?, 15000, 5000, 40000, ?)")
        .bind(1, m_clubId)
        .bind(2, settings.updatedAt.toIsoText())
        .run();

    // Members.
    static const char* firstNames[] = {"Awa", "Moussa", "Fatou", "Ibrahima", "Aïcha", "Éric", "Mariam", "Ousmane"};
    static const char* lastNames[] = {"Diallo", "Traoré", "Koné", "Ouédraogo", "Sawadogo", "Camara", "Bamba", "Zongo"};
    static const char* genders[] = {"Masculin", "Féminin", "masculin", "FÉMININ", "Feminin"};
    const QStringList& grades = models::colourGrades();
    for (int m = 0; m < membersToBuild; ++m) {
      models::Student s;
      s.id = ids.next();
      s.clubId = m_clubId;
      // Codes are zero-padded to four digits: member 0 gets "VMR-0001" and member 41 gets
      // "VMR-0042".
      s.code = QStringLiteral("VMR-%1").arg(m + 1, 4, 10, QLatin1Char('0'));
      s.firstName = QString::fromUtf8(firstNames[pick(8)]);
      // The member index as a suffix makes every last name unique, for example "Camara12".
      s.lastName = QString::fromUtf8(lastNames[pick(8)]) + QString::number(m);
      // Gender values vary in case and accents on purpose, so readers of this field meet mixed
      // spellings.
      s.gender = QString::fromUtf8(genders[pick(5)]);
      s.birthDate = at(QDate(1990 + pick(30), 1 + pick(12), 1 + pick(28)), 0, 0);
      s.phone = QStringLiteral("+226 70 %1").arg(m, 6, 10, QLatin1Char('0'));
      s.grade = grades[pick(static_cast<int>(grades.size()))];
      s.kup = models::keupForGrade(s.grade);
      // Only black belts get a dan, from 1 to 3; other members keep an empty optional, stored as
      // an empty text in plain.
      if (s.grade == models::kBlackBelt) s.dan = QStringLiteral("%1").arg(1 + pick(3));
      // Each member has a one-in-20 chance of being inactive.
      s.active = pick(20) != 0;
      s.createdAt = at(QDate(kFirstSeasonYear, 1, 1).addDays(pick(5 * 365)), 10, 0);
      // Build order is kept here, and the attendance and journal loops follow it.
      m_studentIds.push_back(s.id);
      writer.set(club + QStringLiteral("students/") + s.id, s.toMap());
      auto insert = plain.prepare(
          "INSERT INTO students VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      const QString texts[] = {s.id,
                               s.clubId,
                               s.code,
                               s.firstName,
                               s.lastName,
                               s.gender,
                               s.birthDate.toIsoText(),
                               s.phone,
                               s.address,
                               s.fatherName,
                               s.motherName,
                               s.guardianName,
                               s.guardianPhone,
                               s.grade,
                               s.kup,
                               s.dan.value_or(QString()),
                               s.photoUrl};
      // Columns are numbered from 1: the 17 texts take 1 to 17, active 18, createdAt 19 and the
      // contacts 20 to 25.
      int column = 0;
      for (const QString& text : texts) insert.bind(++column, text);
      insert.bind(++column, s.active ? 1 : 0);
      insert.bind(++column, s.createdAt.toIsoText());
      for (const QString& text : {s.emergencyContact1Name, s.emergencyContact1Relation, s.emergencyContact1Phone,
                                  s.emergencyContact2Name, s.emergencyContact2Relation, s.emergencyContact2Phone})
        insert.bind(++column, text);
      insert.run();
    }

    // Attendance: 40 training days a year over the five seasons' years, every member each day.
    static const char* statuses[] = {"present", "present", "present", "absent", "late"};
    // Day d falls in year 2021 + d / 40, nine days apart from January 6. For d = 41 that is 2022,
    // January 15. The 40th day of a year is 351 days after January 6, so it stays in the same
    // year.
    for (int d = 0; d < kAttendanceDays; ++d) {
      const QDate day = QDate(kFirstSeasonYear + d / 40, 1, 6).addDays((d % 40) * 9);
      m_days << day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    for (int d = 0; d < kAttendanceDays; ++d) {
      // Each day's date is read back from m_days, and every member gets one record on it with the
      // same 19:30 stamp for created and updated.
      const QDate day = QDate::fromString(m_days[d], QStringLiteral("yyyy-MM-dd"));
      const LocalDateTime stamp = at(day, 19, 30);
      for (const QString& student : m_studentIds) {
        models::AttendanceRecord r;
        r.clubId = m_clubId;
        r.studentId = student;
        r.date = m_days[d];
        r.status = QString::fromLatin1(statuses[pick(5)]);
        r.createdAt = stamp;
        r.updatedAt = stamp;
        // The id is drawn after the status, so the stream order is status, id for each record.
        const QString id = ids.next();
        writer.set(club + QStringLiteral("attendance/") + id, r.toMap());
        plain.prepare("INSERT INTO attendance VALUES (?, ?, ?, ?, ?, ?, ?)")
            .bind(1, id)
            .bind(2, r.clubId)
            .bind(3, r.studentId)
            .bind(4, r.date)
            .bind(5, r.status)
            .bind(6, stamp.toIsoText())
            .bind(7, stamp.toIsoText())
            .run();
      }
    }

    // Journal: six entries per member and season, as the payment page stamps them
    // (the season of the calendar year they are recorded in), with the payment records
    // of the kinds that have one. Some fees are paid in two parts.
    static const char* monthNames[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                                       "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};
    // Every entry of season s is dated in year 2021 + s: September, the three monthly fees and
    // November.
    for (int s = 0; s < kSeasons; ++s) {
      const int year = kFirstSeasonYear + s;
      const QString& season = m_seasons[s];
      for (const QString& student : m_studentIds) {
        const auto journal = [&](FinancialTransactionType type, const QString& reference, std::int64_t amount,
                                 const LocalDateTime& when) {
          models::FinancialTransaction t;
          t.id = student + u'_' + QString::number(when.toMicrosecondsSinceEpoch() + serial++);
          t.clubId = m_clubId;
          t.studentId = student;
          t.season = season;
          t.type = type;
          t.reference = reference;
          t.amount = amount;
          t.transactionDate = when;
          t.recordedBy = officer;
          writer.set(club + QStringLiteral("financial_transactions/") + t.id, t.toMap());
          // OR REPLACE makes a plain row with an id already present overwrite it instead of
          // failing the transaction.
          plain.prepare("INSERT OR REPLACE INTO financial_transactions VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
              .bind(1, t.id)
              .bind(2, t.clubId)
              .bind(3, t.studentId)
              .bind(4, t.season)
              .bind(5, models::financialTransactionTypeName(type))
              .bind(6, t.reference)
              .bind(7, t.amount)
              .bind(8, when.toIsoText())
              .bind(9, officer)
              .run();
        };
        // Used for both registration_payments and insurance_payments. The collection name is both
        // the document path segment and the table name.
        const auto seasonRecord = [&](const char* collection, std::int64_t amount, const LocalDateTime& when) {
          models::InsurancePayment p;  // registration records have the same stored form
          p.id = ids.next();
          p.clubId = m_clubId;
          p.studentId = student;
          p.season = season;
          p.amount = amount;
          p.paidAt = when;
          p.recordedBy = officer;
          p.paid = true;
          writer.set(club + QString::fromLatin1(collection) + u'/' + p.id, p.toMap());
          plain.prepare(std::string("INSERT INTO ") + collection + " VALUES (?, ?, ?, ?, ?, ?, ?, 1)")
              .bind(1, p.id)
              .bind(2, p.clubId)
              .bind(3, student)
              .bind(4, season)
              .bind(5, amount)
              .bind(6, when.toIsoText())
              .bind(7, officer)
              .run();
        };

        // Licence and insurance, paid whole or in two parts.
        const LocalDateTime september = at(QDate(year, 9, 1 + pick(28)), 18, pick(60));
        // In one case in four only half the licence, 7,500, is paid in September.
        const std::int64_t insurance = pick(4) == 0 ? 7500 : 15000;
        journal(FinancialTransactionType::licenseInsurance, season, insurance, september);
        // Registration, or a re-registration (no record) for older members.
        const bool registering = s == 0 || pick(3) == 0;
        if (registering) {
          journal(FinancialTransactionType::registration, season, 40000, september);
          seasonRecord("registration_payments", 40000, september);
        } else {
          journal(FinancialTransactionType::reRegistration, season, 8000, september);
        }
        // Three monthly fees of the year; one of them in two parts.
        std::int64_t paidInsurance = insurance;
        // The first month is 1 to 10, so the three months never pass December: first month 10
        // gives October, November and December.
        const int firstMonth = 1 + pick(10);
        for (int i = 0; i < 3; ++i) {
          const int month = firstMonth + i;
          const LocalDateTime when = at(QDate(year, month, 5), 18, 0);
          const QString reference = QString::fromUtf8(monthNames[month - 1]) + u' ' + QString::number(year);
          // Only the third month can be half paid, one time in three.
          const std::int64_t amount = (i == 2 && pick(3) == 0) ? 2500 : 5000;
          journal(FinancialTransactionType::training, reference, amount, when);
          models::TrainingPayment p;
          p.id = ids.next();
          p.clubId = m_clubId;
          p.studentId = student;
          p.season = season;
          p.month = month;
          p.year = year;
          p.amount = amount;
          p.paidAt = when;
          p.recordedBy = officer;
          p.paid = true;
          writer.set(club + QStringLiteral("training_payments/") + p.id, p.toMap());
          plain.prepare("INSERT INTO training_payments VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)")
              .bind(1, p.id)
              .bind(2, p.clubId)
              .bind(3, student)
              .bind(4, season)
              .bind(5, month)
              .bind(6, year)
              .bind(7, amount)
              .bind(8, when.toIsoText())
              .bind(9, officer)
              .run();
        }
        // One more: a uniform, a passport, a reinsurance, a grade or a belt examination.
        const LocalDateTime later = at(QDate(year, 11, 1 + pick(28)), 17, 0);
        // Draws 0 to 4: cases 0 to 3 are listed, and 4 falls to default, the belt.
        switch (pick(5)) {
          case 0:
            journal(FinancialTransactionType::dobok, QStringLiteral("M"), 12000, later);
            break;
          case 1:
            journal(FinancialTransactionType::passport, season, 6000, later);
            break;
          case 2:
            // The second part of a licence paid in two parts stands in for a reinsurance.
            if (paidInsurance < 15000) {
              // The second 7,500 brings the paid total to 15,000, which the insurance record then
              // shows.
              journal(FinancialTransactionType::licenseInsurance, season, 7500, later);
              paidInsurance = 15000;
            } else {
              journal(FinancialTransactionType::reinsurance, season, 5000, later);
            }
            break;
          case 3: {
            journal(FinancialTransactionType::grade, QStringLiteral("Jaune"), 5000, later);
            models::GradePayment g;
            g.id = ids.next();
            g.clubId = m_clubId;
            g.studentId = student;
            g.season = season;
            g.grade = QStringLiteral("Jaune");
            g.amount = 5000;
            g.paidAt = later;
            g.recordedBy = officer;
            g.paid = true;
            writer.set(club + QStringLiteral("grade_payments/") + g.id, g.toMap());
            // The grade and amount are literals in the SQL that match the document's fields.
            plain.prepare("INSERT INTO grade_payments VALUES (?, ?, ?, ?, 'Jaune', 5000, ?, ?, 1)")
                .bind(1, g.id)
                .bind(2, m_clubId)
                .bind(3, student)
                .bind(4, season)
                .bind(5, later.toIsoText())
                .bind(6, officer)
                .run();
            break;
          }
          default: {
            journal(FinancialTransactionType::belt, QStringLiteral("8e KUP"), 3000, later);
            models::BeltPayment b;
            b.id = ids.next();
            b.clubId = m_clubId;
            b.studentId = student;
            b.season = season;
            b.belt = QStringLiteral("8e KUP");
            b.amount = 3000;
            b.paidAt = later;
            b.recordedBy = officer;
            b.paid = true;
            writer.set(club + QStringLiteral("belt_payments/") + b.id, b.toMap());
            plain.prepare("INSERT INTO belt_payments VALUES (?, ?, ?, ?, '8e KUP', 3000, ?, ?, 1)")
                .bind(1, b.id)
                .bind(2, m_clubId)
                .bind(3, student)
                .bind(4, season)
                .bind(5, later.toIsoText())
                .bind(6, officer)
                .run();
            break;
          }
        }
        // Written last with the total paid, but dated in September: 15,000 when paid whole or
        // completed in November, otherwise 7,500.
        seasonRecord("insurance_payments", paidInsurance, september);
      }
    }
  });
  // Commits the last partial chunk of documents after the plain transaction has ended.
  writer.flush();
}

}  // namespace bench
