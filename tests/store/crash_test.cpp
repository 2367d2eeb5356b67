// A writer killed in the middle of a batch leaves every document and the field
// index exactly as one whole batch wrote them.
#include <QCoroTask>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/store/document_store.h"
#include "platform/store/embedded/embedded_store.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

class CrashTest : public testsupport::TempDirTest {};

TEST_F(CrashTest, KilledWriterLeavesWholeBatchesOnly) {
  const QString file = path(QStringLiteral("club.db"));
  for (int kill = 0; kill < 3; ++kill) {
    QProcess writer;
    writer.start(QStringLiteral(VELMARON_STORE_WRITER), {file});
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(writer.waitForReadyRead(20000)) << "the writer never committed";
    QThread::msleep(30 + 40 * kill);
    writer.kill();
    writer.waitForFinished();

    store::DocumentStore db(std::make_shared<store::embedded::EmbeddedStore>(store::embedded::EmbeddedDatabase::open(file)));
    auto docs = testsupport::wait(db.collection(QStringLiteral("rounds")).get());
    ASSERT_EQ(docs.size(), 500u);
    const store::Value round = docs.front().get(QStringLiteral("round"));
    for (const auto& d : docs) ASSERT_EQ(d.get(QStringLiteral("round")), round) << d.id().toStdString();
    // The index agrees with the documents.
    auto indexed = testsupport::wait(db.collection(QStringLiteral("rounds")).whereEqualTo(QStringLiteral("round"), round).get());
    EXPECT_EQ(indexed.size(), 500u);
  }
}

}  // namespace
