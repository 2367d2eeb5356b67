/*
 * Tests PreferencesStore against an SQLite file in a per-test temporary directory. Writes and
 * removals return tasks that are completed with testsupport::runTask before values are read back,
 * while getString is called directly. The tests cover exact keys and values, two stores sharing
 * one file, reopening, the shared instance managed by setDefaultFile, getInstance and
 * resetInstance, and how open failures are reported as CloudException.
 */
#include <QCoroTask>
#include <QDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/core/errors.h"
#include "platform/prefs/preferences_store.h"
#include "run_task.h"
#include "support/temp_dir.h"

namespace {

using prefs::PreferencesStore;

class PreferencesStoreTest : public testsupport::TempDirTest {
 protected:
  // Drops the shared instance and the default file so that no test inherits a store, or a file
  // path, from an earlier test.
  void TearDown() override {
    PreferencesStore::resetInstance();
    PreferencesStore::setDefaultFile({});
  }
  QString file() const { return path(QStringLiteral("prefs.sqlite")); }
};

TEST_F(PreferencesStoreTest, SetGetReplaceAndRemove) {
  PreferencesStore store(file());
  // An absent key gives std::nullopt, which these tests keep distinct from an empty string.
  EXPECT_EQ(store.getString(QStringLiteral("missing")), std::nullopt);

  testsupport::runTask(store.setString(QStringLiteral("student_photo_C3_M7"), QStringLiteral("abc")));
  EXPECT_EQ(store.getString(QStringLiteral("student_photo_C3_M7")), QStringLiteral("abc"));

  testsupport::runTask(store.setString(QStringLiteral("student_photo_C3_M7"), QStringLiteral("second")));
  EXPECT_EQ(store.getString(QStringLiteral("student_photo_C3_M7")), QStringLiteral("second"));
  EXPECT_EQ(store.getString(QStringLiteral("student_photo_C4_M7")), std::nullopt) << "keys are exact";

  testsupport::runTask(store.remove(QStringLiteral("student_photo_C3_M7")));
  EXPECT_EQ(store.getString(QStringLiteral("student_photo_C3_M7")), std::nullopt);
  // Removing a key that was never set must complete without throwing.
  testsupport::runTask(store.remove(QStringLiteral("never-set")));  // removing nothing is fine
}

TEST_F(PreferencesStoreTest, KeepsTextsExactly) {
  PreferencesStore store(file());
  const QList<QString> values = {
      QString(),                                           // empty text is a value, not absence
      QStringLiteral("  blanks kept  "),
      QStringLiteral("Élève N’Diaye — 日本語 🥋"),
      QString(200000, u'A'),                               // the size of a stored photo
  };
  // Each value gets its own key, k0 to k3, and the streamed index names the case that failed.
  for (int i = 0; i < values.size(); ++i) {
    const QString key = QStringLiteral("k%1").arg(i);
    testsupport::runTask(store.setString(key, values[i]));
    const auto read = store.getString(key);
    // ASSERT stops this test before *read would dereference an empty optional.
    ASSERT_TRUE(read.has_value()) << i;
    EXPECT_EQ(*read, values[i]) << i;
  }
}

TEST_F(PreferencesStoreTest, TwoStoresOnOneFileSeeEachOthersWrites) {
  PreferencesStore first(file());
  PreferencesStore second(file());
  testsupport::runTask(first.setString(QStringLiteral("k"), QStringLiteral("from first")));
  // Neither store may serve a stale cached value; each read must see the other store's latest
  // write or removal.
  EXPECT_EQ(second.getString(QStringLiteral("k")), QStringLiteral("from first"));
  testsupport::runTask(second.setString(QStringLiteral("k"), QStringLiteral("from second")));
  EXPECT_EQ(first.getString(QStringLiteral("k")), QStringLiteral("from second"));
  testsupport::runTask(first.remove(QStringLiteral("k")));
  EXPECT_EQ(second.getString(QStringLiteral("k")), std::nullopt);
}

TEST_F(PreferencesStoreTest, ValuesSurviveReopening) {
  {
    PreferencesStore store(file());
    testsupport::runTask(store.setString(QStringLiteral("k"), QStringLiteral("kept")));
  }
  PreferencesStore reopened(file());
  EXPECT_EQ(reopened.getString(QStringLiteral("k")), QStringLiteral("kept"));
}

TEST_F(PreferencesStoreTest, InstanceIsSharedUntilReset) {
  PreferencesStore::setDefaultFile(file());
  auto first = testsupport::runTask(PreferencesStore::getInstance());
  auto again = testsupport::runTask(PreferencesStore::getInstance());
  // Two calls with no reset in between must return the same object, compared here by raw pointer.
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(first->file(), file());
  testsupport::runTask(first->setString(QStringLiteral("k"), QStringLiteral("v")));

  // After a reset, getInstance builds a new store, but it opens the same default file, so the
  // value written through the old one is still read.
  PreferencesStore::resetInstance();
  auto fresh = testsupport::runTask(PreferencesStore::getInstance());
  EXPECT_NE(fresh.get(), first.get());
  EXPECT_EQ(fresh->getString(QStringLiteral("k")), QStringLiteral("v"));
}

TEST_F(PreferencesStoreTest, FailuresAreIoErrors) {
  // Passes only if the action throws a CloudException with service "preferences", code "io-error"
  // and text starting with "[preferences/io-error] ".
  auto expectIoError = [](auto&& action) {
    try {
      action();
      ADD_FAILURE() << "no error";
    } catch (const platform::CloudException& e) {
      EXPECT_EQ(e.service(), QStringLiteral("preferences"));
      EXPECT_EQ(e.code(), QStringLiteral("io-error"));
      EXPECT_TRUE(e.text().startsWith(QStringLiteral("[preferences/io-error] "))) << e.text().toStdString();
    }
  };
  // A folder where the file should be.
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder.sqlite"))));
  // A directory at the file's path makes opening the store fail.
  expectIoError([&] { PreferencesStore store(path(QStringLiteral("folder.sqlite"))); });

  // A file written by a newer program.
  {
    PreferencesStore store(file());
  }
  // The store creates the file first; the raw SQLite connection then sets user_version to 99,
  // which the next open must reject.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  expectIoError([&] { PreferencesStore store(file()); });

  // The shared instance is not kept when opening fails.
  PreferencesStore::setDefaultFile(path(QStringLiteral("folder.sqlite")));
  // A failed getInstance must leave no instance behind, so the next call with a usable file has to
  // succeed.
  expectIoError([] { testsupport::runTask(PreferencesStore::getInstance()); });
  PreferencesStore::setDefaultFile(path(QStringLiteral("good.sqlite")));
  EXPECT_NE(testsupport::runTask(PreferencesStore::getInstance()), nullptr);
}

}  // namespace
