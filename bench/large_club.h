#pragma once

// The large club of the performance targets, written straight into an embedded store
// in a temporary folder: by default 1,000 members, 5 seasons, 200,000 attendance
// records, 30,000 journal entries and their payment records; the records per member
// stay the same for another number of members (setMembers, 250 to 2,000). The same rows also go into plain SQLite
// tables (one table per collection, indexed on what the services filter by), against
// which benchmarks measure their floor. Built once per process; takes a few seconds.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "platform/sqlite/background_checkpoints.h"
#include "platform/sqlite/sqlite_db.h"
#include "platform/store/document_store.h"
#include "platform/store/embedded/embedded_store.h"

namespace bench {

class LargeClub {
 public:
  static constexpr int kDefaultMembers = 1000;
  static constexpr int kSeasons = 5;
  static constexpr int kAttendanceDays = 200;           // x 1,000 members = 200,000 records
  static constexpr int kEntriesPerMemberAndSeason = 6;  // x 1,000 x 5 = 30,000 entries

  // The club, built on first use.
  static LargeClub& get();
  // The number of members of the club get() builds; before its first call.
  static void setMembers(int members);
  // The number of members set (by setMembers or the command line), without building the club.
  static int configuredMembers();
  // Takes "--members=N" out of the command line (before the benchmark library reads
  // it) and sets the number of members; refuses a number outside 250 to 2,000.
  static void takeMembersArgument(int& argc, char** argv);
  // Builds the club into `folder` (its store as the program's velmaron.db) instead of
  // a temporary folder; before the first call of get(). For the tools that open the
  // program on the large club.
  static void setFolder(const QString& folder);

  int members() const { return static_cast<int>(m_studentIds.size()); }

  // The club's store copied into `folder` as the program's database (velmaron.db),
  // for a program or an app opened on that folder.
  void copyStoreTo(const QString& folder);

  store::DocumentStore& db() { return *m_db; }
  store::embedded::EmbeddedStore& engine() { return *m_engine; }
  // The embedded store's SQLite file, for a second connection to the same club (a
  // benchmark that opens it as the program would).
  const QString& databaseFile() const { return m_storeFile; }
  // The same rows in plain tables: students, attendance, financial_transactions,
  // insurance_payments, registration_payments, training_payments, grade_payments,
  // belt_payments, financial_settings (columns named as the stored keys).
  platform::sqlite::Database& plain() { return *m_plain; }

  const QString& clubId() const { return m_clubId; }
  const std::vector<QString>& studentIds() const { return m_studentIds; }
  // Oldest first; the last one is the current season ("2025-2026").
  const QStringList& seasons() const { return m_seasons; }
  // The attendance day keys, in order.
  const QStringList& attendanceDays() const { return m_days; }

 private:
  LargeClub();
  void build();

  QTemporaryDir m_dir;
  QString m_folder;
  QString m_storeFile;
  std::shared_ptr<store::embedded::EmbeddedStore> m_engine;
  std::unique_ptr<store::DocumentStore> m_db;
  std::unique_ptr<platform::sqlite::Database> m_plain;
  // The plain tables checkpoint as the store's writer does: off its commits.
  std::unique_ptr<platform::sqlite::BackgroundCheckpoints> m_plainCheckpoints;
  QString m_clubId;
  std::vector<QString> m_studentIds;
  QStringList m_seasons;
  QStringList m_days;
};

// The officer a data folder on the large club opens with.
struct Officer {
  QString email;
  QString displayName;
  QString role;  // as stored: president, secretaire, tresorier
};

// Opens the default app on the data folder `folder` (which holds the club's store),
// creates `officer`'s account there (which leaves it signed in), then the club's
// document naming it president and its profile in the club `clubId`: the folder is
// then as an earlier run of the program leaves it.
QCoro::Task<void> openWithSignedInOfficer(QString folder, QString clubId, Officer officer);

}  // namespace bench
