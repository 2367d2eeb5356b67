// Opening the embedded database: a missing file becomes a new club's database, a
// file that is there but holds no database is refused and left exactly as it was,
// and a file-size limit fails a write instead of ending the program.
#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "platform/sqlite/sqlite_db.h"
#include "platform/store/document_store.h"
#include "platform/store/embedded/embedded_store.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

using store::embedded::EmbeddedDatabase;

class DatabaseOpening : public testsupport::TempDirTest {
 protected:
  QString file() const { return path(QStringLiteral("velmaron.db")); }

  static QByteArray read(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The files of the folder other than the database.
  QStringList others() const {
    QStringList names = QDir(path()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("velmaron.db"));
    return names;
  }
};

TEST_F(DatabaseOpening, AFileThatHoldsNoDatabaseIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const QString& file)> make;
    QString detail;  // part of the refusal
  };
  const auto write = [](const QByteArray& bytes) {
    return [bytes](const QString& name) {
      QFile f(name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    };
  };
  const Case cases[] = {
      {"emptied (0 bytes)", write({}), QStringLiteral("vide")},
      {"overwritten with other bytes", write(QByteArray(8192, 'x')), QStringLiteral("pas de base de données")},
      {"a few bytes", write("SQLite"), QStringLiteral("pas de base de données")},
      {"an SQLite file never given a schema",
       [](const QString& name) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(name.toUtf8().constData(), &db), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE notes (x)", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       },
       QStringLiteral("base SQLite vide")},
  };
  const QDateTime past = QDateTime::fromSecsSinceEpoch(1577880000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(file());
    ASSERT_NO_FATAL_FAILURE(c.make(file()));
    {
      QFile f(file());
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    const QByteArray before = read(file());
    try {
      EmbeddedDatabase::open(file());
      ADD_FAILURE() << "opened";
    } catch (const platform::sqlite::SqliteError& e) {
      EXPECT_EQ(e.code(), SQLITE_NOTADB) << e.what();
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.detail)) << e.what();
    }
    EXPECT_EQ(read(file()), before) << "the file is left byte for byte";
    EXPECT_EQ(QFileInfo(file()).lastModified(), past);
    EXPECT_EQ(others(), QStringList()) << "nothing written beside it";
  }
}

TEST_F(DatabaseOpening, AMissingFileBecomesANewDatabaseInOneStep) {
  // What a crash in the middle of an earlier creation left beside the database.
  {
    QFile f(file() + QStringLiteral(".new"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("half made");
  }
  {
    store::DocumentStore db(std::make_shared<store::embedded::EmbeddedStore>(EmbeddedDatabase::open(file())));
    testsupport::wait(db.doc(QStringLiteral("clubs/c1")).set({{QStringLiteral("name"), QStringLiteral("Dojang")}}));
  }
  EXPECT_FALSE(QFileInfo::exists(file() + QStringLiteral(".new")));
  EXPECT_TRUE(read(file()).startsWith(QByteArray("SQLite format 3", 16)));
  store::DocumentStore db(std::make_shared<store::embedded::EmbeddedStore>(EmbeddedDatabase::open(file())));
  EXPECT_TRUE(testsupport::wait(db.doc(QStringLiteral("clubs/c1")).get()).exists());
}

#ifdef Q_OS_UNIX
// A writer under a file-size limit: each save it reports is still there afterwards,
// and the save past the limit fails with the store's error instead of killing it.
TEST_F(DatabaseOpening, AFileSizeLimitFailsTheWriteAndKeepsWhatWasSaved) {
  QProcess writer;
  writer.start(QStringLiteral(VELMARON_LIMITED_WRITER), {file(), QStringLiteral("1048576")});
  ASSERT_TRUE(writer.waitForStarted());
  ASSERT_TRUE(writer.waitForFinished(120000)) << "the writer never stopped";
  const QStringList lines = QString::fromUtf8(writer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  const QString errors = QString::fromUtf8(writer.readAllStandardError());
  ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit) << "ended by a signal\n" << errors.toStdString();
  ASSERT_EQ(writer.exitCode(), 0) << errors.toStdString();
  ASSERT_GE(lines.size(), 2) << errors.toStdString();

  QStringList saved;
  for (const QString& line : lines.first(lines.size() - 1)) {
    ASSERT_TRUE(line.startsWith(QStringLiteral("saved "))) << line.toStdString();
    saved << line.mid(6);
  }
  ASSERT_FALSE(saved.isEmpty());
  // The store's own error, in the user's words.
  const QString failure = lines.last();
  EXPECT_TRUE(failure.startsWith(QStringLiteral("failed [firestore/"))) << failure.toStdString();
  EXPECT_TRUE(failure.contains(QStringLiteral("base de données"))) << failure.toStdString();

  store::DocumentStore db(std::make_shared<store::embedded::EmbeddedStore>(EmbeddedDatabase::open(file())));
  for (const QString& id : saved) {
    const auto snapshot = testsupport::wait(db.doc(QStringLiteral("rounds/") + id).get());
    EXPECT_TRUE(snapshot.exists()) << id.toStdString();
  }
}
#endif

}  // namespace
