// The exports made from the club as the backup reads it, page by page, against the
// same exports made from the backup data map of the same club.
#include <gtest/gtest.h>

#include "office_reader.h"
#include "platform/prefs/preferences_store.h"
#include "support/system/fake_file_writer.h"
#include "support/system/fake_save_file_dialog.h"
#include "platform/system/system_services.h"
#include "services/backup_rest_service.h"
#include "services/export_service.h"
#include "support/cloud_fixture.h"
#include "support/wait.h"

using services::BackupRestService;
using services::ExportService;
using testsupport::wait;

namespace {

// Fixture for export tests against one club: a president of club1 with a student and 1205
// attendance records, a preferences file under the test's path, and a fake save dialog and file
// writer installed as system services, so that each export asks m_dialog for a path and leaves its
// bytes in m_writer.
class StreamedExports : public testsupport::CloudTest {
 protected:
  // The base setup runs before anything here uses path(), authClient() or firestore().
  void SetUp() override {
    CloudTest::SetUp();
    // The store is reset and pointed at a file under this test's path so that no preferences carry
    // over between tests; TearDown undoes both steps.
    prefs::PreferencesStore::resetInstance();
    prefs::PreferencesStore::setDefaultFile(path(QStringLiteral("prefs.sqlite")));
    m_dialog = std::make_shared<platform::system::FakeSaveFileDialog>();
    m_writer = std::make_shared<platform::system::FakeFileWriter>();
    // From here on the exports ask m_dialog for a path and write through m_writer, whose files()
    // the tests read back by path.
    platform::system::SystemServices::setSaveFileDialog(m_dialog);
    platform::system::SystemServices::setFileWriter(m_writer);

    // This uid is linked to club1 twice, in the user profile and as the club's presidentId.
    const QString uid =
        wait(authClient().createUserWithEmailAndPassword(QStringLiteral("p@club.test"), QStringLiteral("secret1"))).user->uid;
    // An active president profile attached to club1; ARefusedReadWritesNothing rewrites this
    // document with another clubId.
    write(QStringLiteral("users/") + uid, {{"uid", uid}, {"clubId", "club1"}, {"role", "president"}, {"active", true}});
    write(QStringLiteral("clubs/club1"), {{"name", "Dojang"}, {"presidentId", uid}, {"active", true}});
    // The student mixes value kinds (an array of text, integer and double, a timestamp, a nested
    // map holding an empty map, a null), so both export paths must render each kind the same way.
    write(QStringLiteral("clubs/club1/students/s1"),
          {{"firstName", "Awa"}, {"tags", store::Array{"a", 2, 2.5}}, {"seen", store::Timestamp{1767607200, 0}},
           {"emergency", store::Map{{"phone", "77"}, {"empty", store::Map{}}}}, {"photoUrl", store::Value()}});
    // All attendance documents go in one batch. Ids are zero-padded to four digits (i = 7 gives
    // "d0007"), so their text order is their numeric order, and "present" alternates between true
    // and false.
    store::WriteBatch batch = firestore().batch();
    // More than one page and more than the report keeps.
    for (int i = 0; i < 1205; ++i) {
      batch.set(firestore().doc(QStringLiteral("clubs/club1/attendance/d%1").arg(i, 4, 10, QChar(u'0'))),
                {{"studentId", "s1"}, {"n", i}, {"present", i % 2 == 0}});
    }
    wait(batch.commit());
  }
  // Undoes SetUp in reverse order, leaving the base teardown for last.
  void TearDown() override {
    platform::system::SystemServices::reset();
    prefs::PreferencesStore::resetInstance();
    prefs::PreferencesStore::setDefaultFile({});
    CloudTest::TearDown();
  }

  // Writes a whole document and waits until the write is done.
  void write(const QString& docPath, store::Map data) { wait(firestore().doc(docPath).set(data)); }

  // Kept by the fixture so tests can set the dialog's answer and inspect its requests and the
  // writer's files.
  std::shared_ptr<platform::system::FakeSaveFileDialog> m_dialog;
  std::shared_ptr<platform::system::FakeFileWriter> m_writer;
};

// The summary's "Date de génération" is the time of each read's end.
void dropGenerationTime(QList<office::Sheet>& sheets) {
  // The ASSERTs return from this helper only. Row 3 of the summary is blanked so that two reads
  // made at different times can compare equal.
  ASSERT_FALSE(sheets.isEmpty());
  ASSERT_GE(sheets.first().rows.size(), 3);
  EXPECT_EQ(sheets.first().rows[2].value(0), QStringLiteral("Date de génération"));
  sheets.first().rows[2] = {};
}

// The same workbook is exported twice, once read from the backup reader page by page and once from
// the map built by buildBackupData, and the two are compared sheet by sheet.
TEST_F(StreamedExports, WorkbookFromTheStreamIsTheWorkbookOfTheMap) {
  BackupRestService reader = testsupport::defaultAppSession()->backups();
  // The dialog's answer is set before each export, so the streamed path returned here shows that
  // the export used the dialog.
  m_dialog->setAnswer(QStringLiteral("/streamed.xlsx"));
  const services::SavedExport streamed =
      wait(ExportService().exportExcel(reader, QStringLiteral("club1"), QStringLiteral("velmaron_club1")));
  EXPECT_EQ(streamed.path, QStringLiteral("/streamed.xlsx"));
  m_dialog->setAnswer(QStringLiteral("/map.xlsx"));
  const nlohmann::ordered_json map = wait(reader.buildBackupData(QStringLiteral("club1")));
  wait(ExportService().exportExcel(map, QStringLiteral("velmaron_club1")));

  QList<office::Sheet> fromStream = office::readWorkbook(m_writer->files().value(QStringLiteral("/streamed.xlsx")));
  QList<office::Sheet> fromMap = office::readWorkbook(m_writer->files().value(QStringLiteral("/map.xlsx")));
  dropGenerationTime(fromStream);
  dropGenerationTime(fromMap);
  // 13 sheets are expected; every one must match in name, rows and column widths.
  ASSERT_EQ(fromStream.size(), 13);
  ASSERT_EQ(fromStream.size(), fromMap.size());
  for (qsizetype i = 0; i < fromStream.size(); ++i) {
    EXPECT_EQ(fromStream[i].name, fromMap[i].name);
    EXPECT_EQ(fromStream[i].rows, fromMap[i].rows) << fromStream[i].name.toStdString();
    EXPECT_EQ(fromStream[i].columnWidths, fromMap[i].columnWidths) << fromStream[i].name.toStdString();
  }
  // 1205 records plus the header give 1206 rows, more than one page, so the pages must have been
  // joined whole.
  EXPECT_EQ(fromStream[2].rows.size(), 1206) << "the attendance's header and every record";
  // Each export asked for a path exactly once and offered the base name it was given.
  EXPECT_EQ(m_dialog->requests().size(), 2);
  EXPECT_EQ(m_dialog->requests().first().suggestedName, QStringLiteral("velmaron_club1"));
}

// Word report, compared block by block from index 2. Block 1 is only checked for its prefix,
// because it carries the generation time.
TEST_F(StreamedExports, ReportFromTheStreamIsTheReportOfTheMap) {
  BackupRestService reader = testsupport::defaultAppSession()->backups();
  m_dialog->setAnswer(QStringLiteral("/streamed.docx"));
  wait(ExportService().exportWord(reader, QStringLiteral("club1"), QStringLiteral("velmaron_club1")));
  m_dialog->setAnswer(QStringLiteral("/map.docx"));
  const nlohmann::ordered_json map = wait(reader.buildBackupData(QStringLiteral("club1")));
  wait(ExportService().exportWord(map, QStringLiteral("velmaron_club1")));

  office::Document fromStream = office::readDocument(m_writer->files().value(QStringLiteral("/streamed.docx")));
  office::Document fromMap = office::readDocument(m_writer->files().value(QStringLiteral("/map.docx")));
  ASSERT_EQ(fromStream.blocks.size(), fromMap.blocks.size());
  ASSERT_GE(fromStream.blocks.size(), 2);
  EXPECT_TRUE(fromStream.blocks[1].text.startsWith(QStringLiteral("Date de génération : ")));
  for (qsizetype i = 2; i < fromStream.blocks.size(); ++i) {
    EXPECT_EQ(fromStream.blocks[i].table, fromMap.blocks[i].table) << i;
    EXPECT_EQ(fromStream.blocks[i].text, fromMap.blocks[i].text) << i;
    EXPECT_EQ(fromStream.blocks[i].style, fromMap.blocks[i].style) << i;
    EXPECT_EQ(fromStream.blocks[i].pageBreakBefore, fromMap.blocks[i].pageBreakBefore) << i;
    EXPECT_EQ(fromStream.blocks[i].rows, fromMap.blocks[i].rows) << i;
  }
}

// A profile attached to another club must make the streamed export fail before anything is saved.
TEST_F(StreamedExports, ARefusedReadWritesNothing) {
  // Points the current user's profile at club "other" while club1 stays as it was.
  write(QStringLiteral("users/") + authClient().currentUser()->uid, {{"clubId", "other"}, {"active", true}});
  m_dialog->setAnswer(QStringLiteral("/refused.xlsx"));
  BackupRestService reader = testsupport::defaultAppSession()->backups();
  try {
    wait(ExportService().exportExcel(reader, QStringLiteral("club1"), QStringLiteral("velmaron_club1")));
    ADD_FAILURE() << "no error";
  } catch (const platform::AppException& e) {
    EXPECT_EQ(e.text(), QStringLiteral("Exception: Le profil utilisateur n’est pas rattaché au club à sauvegarder."));
  }
  // The refusal comes before the save dialog: no path was asked for and no file was written.
  EXPECT_TRUE(m_dialog->requests().isEmpty());
  EXPECT_TRUE(m_writer->files().isEmpty());
}

}  // namespace
