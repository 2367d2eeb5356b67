// The backup page: its state without a window, then its buttons clicked in the
// real window with a fake save dialog.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include "pages/backup/backup_page_state.h"
#include "platform/core/errors.h"
#include "platform/prefs/preferences_store.h"
#include "platform/system/file_writer.h"
#include "support/system/fake_save_file_dialog.h"
#include "platform/system/system_services.h"
#include "support/wait.h"
#include "window_fixture.h"

// Tests the backup page's state object on its own, then its buttons in the window. The fixture
// keeps preferences in the test's folder, puts a fake save dialog in place of the system one and
// records each snackbar duration next to the messages list. Each BackupPageState gets a session
// and a club before an action runs. Actions finish later in the event loop, so the tests wait for
// idle before they read messages, dialog requests, written files or the storage folder. A cloud
// backup appears as a .vmrbackup file under the test folder's storage path for club1.
Q_IMPORT_QML_PLUGIN(VelmaronPlugin)

namespace {

using pages::BackupPageState;

// Builds a club value with the given id. The default club1 matches the signed-in profile; any
// other id is refused by the page.
pages::ClubValue clubValue(const QString& id = QStringLiteral("club1")) {
  models::Club club;
  club.id = id;
  club.name = QStringLiteral("Dojang Velmaron");
  return pages::ClubValue(club);
}

// The page's fixture: a signed-in president of club1, the preferences in the test's
// folder and a save dialog that answers what the test says.
class BackupPageFixture : public uitest::WindowTest {
 protected:
  // Preferences are reset before the default file is set, so the next getInstance opens a file in
  // this test's folder. The fake dialog is installed before any page can ask for it, and student
  // s1 gives club1 data to back up.
  void SetUp() override {
    WindowTest::SetUp();
    prefs::PreferencesStore::resetInstance();
    prefs::PreferencesStore::setDefaultFile(path(QStringLiteral("prefs.sqlite")));
    dialog = std::make_shared<platform::system::FakeSaveFileDialog>();
    platform::system::SystemServices::setSaveFileDialog(dialog);
    // The connection is kept so that TearDown can cut it: the lambda captures this, and a later
    // message from the singleton would otherwise reach a destroyed fixture.
    m_durations = QObject::connect(&pages::Snackbar::instance(), &pages::Snackbar::messageShown,
                                   [this](const QString&, const QColor&, int ms) { durations << ms; });
    createOfficer(QStringLiteral("president@club.sn"));
    signIn(QStringLiteral("president@club.sn"));
    writeDocument(QStringLiteral("clubs/club1/students/s1"), {{"firstName", "Awa"}, {"clubId", "club1"}});
  }
  // Disconnects first so that no message lands during teardown. It then restores the system
  // services and clears the preferences and their default file, so later tests do not reach this
  // folder.
  void TearDown() override {
    QObject::disconnect(m_durations);
    WindowTest::TearDown();
    platform::system::SystemServices::reset();
    prefs::PreferencesStore::resetInstance();
    prefs::PreferencesStore::setDefaultFile({});
  }

  // Runs the event loop until the state is idle again (a backup takes a moment).
  static ::testing::AssertionResult idle(const BackupPageState& state,
                                         std::source_location where = std::source_location::current()) {
    // where is passed on, so a timeout points to the calling test's line rather than to this
    // helper.
    return waitUntil([&] { return !state.busy(); }, "the backup page idle again", testsupport::defaultConditionDeadline,
                     where);
  }

  // Lists only .vmrbackup files directly in club1's backups folder; a folder that does not exist
  // gives an empty list.
  QStringList backupsInStorage() const {
    return QDir(path(QStringLiteral("storage/clubs/club1/backups")))
        .entryList({QStringLiteral("*.vmrbackup")}, QDir::Files);
  }

  // Shared with SystemServices, so setting an answer here changes what the page's dialog returns.
  std::shared_ptr<platform::system::FakeSaveFileDialog> dialog;
  // One entry in milliseconds per snackbar message, in the order shown.
  QList<int> durations;

 private:
  QMetaObject::Connection m_durations;
};

using BackupPageStateTest = BackupPageFixture;

// saveNoticeFor takes the system's name, while saveNotice uses the running system, so its
// expectation is chosen per platform at compile time.
TEST(BackupPageTexts, TheNoticeNamesTheDialogOfTheSystemItRunsOn) {
  EXPECT_EQ(pages::BackupPageState::saveNoticeFor(QStringLiteral("Windows")),
            QStringLiteral("La sauvegarde n’efface et ne modifie aucune donnée existante. Une fenêtre Windows vous "
                           "permettra de choisir où enregistrer le fichier."));
#if defined(Q_OS_WIN)
  EXPECT_TRUE(pages::BackupPageState::saveNotice().contains(QStringLiteral("Une fenêtre Windows")));
#else
  EXPECT_FALSE(pages::BackupPageState::saveNotice().contains(QStringLiteral("Windows")));
#endif
#if defined(Q_OS_LINUX)
  EXPECT_EQ(pages::BackupPageState::saveNotice(), pages::BackupPageState::saveNoticeFor(QStringLiteral("Linux")));
#endif
}

// Table-driven test: each action has the dialog's answer, its message and its duration, 5000 ms
// for both backups and 4000 ms for the exports. A fresh state per case keeps one case's busy flag
// from blocking the next.
TEST_F(BackupPageStateTest, EachActionEndsWithItsMessageAndFreesTheButtons) {
  struct Case {
    void (BackupPageState::*action)();
    QString file;  // what the save dialog answers; none for the cloud backup
    QString message;
    int duration;
  };
  const QString backupFile = path(QStringLiteral("club.vmrbackup"));
  const std::vector<Case> cases{
      {&BackupPageState::saveBackup, backupFile, QStringLiteral("Sauvegarde enregistrée avec succès.\n") + backupFile,
       5000},
      {&BackupPageState::uploadCloudBackup, {}, QStringLiteral("Sauvegarde Cloud terminée avec succès."), 5000},
      {&BackupPageState::exportWord, path(QStringLiteral("club.docx")), QStringLiteral("Export Word terminé avec succès."),
       4000},
      {&BackupPageState::exportExcel, path(QStringLiteral("club.xlsx")),
       QStringLiteral("Export Excel terminé avec succès."), 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    // The cloud case neither sets nor uses an answer, so only the three file actions make the
    // dialog requests counted below.
    if (!c.file.isEmpty()) dialog->setAnswer(c.file);
    BackupPageState state;
    state.setSession(session());
    state.setClub(clubValue());
    messages.clear();
    durations.clear();
    (state.*c.action)();
    // busy is already true on return, so the work ends later in the event loop.
    EXPECT_TRUE(state.busy());
    ASSERT_TRUE(idle(state));
    EXPECT_EQ(messages, QStringList{c.message});
    EXPECT_EQ(durations, QList<int>{c.duration});
    if (!c.file.isEmpty()) {
      EXPECT_GT(QFileInfo(c.file).size(), 0);
    }
  }
  // The exports suggest the club's name for their files.
  ASSERT_GE(dialog->requests().size(), 3);
  // The last request comes from the Excel export; its suggested name starts with the club's id.
  EXPECT_TRUE(dialog->requests().last().suggestedName.startsWith(QStringLiteral("velmaron_club1")));
  // Of the four cases only the cloud backup writes to storage, hence exactly one file.
  EXPECT_EQ(backupsInStorage().size(), 1);
}

// While the first save runs, the three later calls are ignored. The result is one message and one
// dialog request, and nothing in storage because the cloud upload never ran.
TEST_F(BackupPageStateTest, ASecondActionWhileOneRunsDoesNothing) {
  dialog->setAnswer(path(QStringLiteral("a.vmrbackup")));
  BackupPageState state;
  state.setSession(session());
  state.setClub(clubValue());
  state.saveBackup();
  state.uploadCloudBackup();
  state.exportWord();
  state.saveBackup();
  ASSERT_TRUE(idle(state));
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(dialog->requests().size(), 1);
  EXPECT_TRUE(backupsInStorage().isEmpty());
}

// Each refusal message is the action's prefix, then "Exception: " and the text. The dialog never
// opens, because the club check comes before the read.
TEST_F(BackupPageStateTest, RefusalsShowThePrefixAndACancelShowsNothing) {
  // The profile belongs to club1: a backup of club2 is refused before any read.
  BackupPageState other;
  other.setSession(session());
  other.setClub(clubValue(QStringLiteral("club2")));
  other.exportExcel();
  ASSERT_TRUE(idle(other));
  other.saveBackup();
  ASSERT_TRUE(idle(other));
  EXPECT_EQ(messages, (QStringList{QStringLiteral("Échec de l’export Excel : Exception: Le profil utilisateur n’est pas "
                                                  "rattaché au club à sauvegarder."),
                                   QStringLiteral("Échec de la sauvegarde : Exception: Le profil utilisateur n’est pas "
                                                  "rattaché au club à sauvegarder.")}));
  EXPECT_TRUE(dialog->requests().isEmpty()) << "the dialog opens only after the read";

  messages.clear();
  // A nullopt answer acts as a cancel: all three actions ask the dialog once, then end with no
  // message and no file.
  dialog->setAnswer(std::nullopt);
  BackupPageState state;
  state.setSession(session());
  state.setClub(clubValue());
  for (void (BackupPageState::*action)() :
       {&BackupPageState::saveBackup, &BackupPageState::exportWord, &BackupPageState::exportExcel}) {
    (state.*action)();
    ASSERT_TRUE(idle(state));
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_EQ(dialog->requests().size(), 3);
  EXPECT_TRUE(QDir(path(QStringLiteral("."))).entryList({QStringLiteral("*.docx"), QStringLiteral("*.xlsx")}).isEmpty());
}

// The photo is kept as text under a key made of the club and student ids. A value that cannot be
// read is skipped, and the count adds a line to the success message.
TEST_F(BackupPageStateTest, UnreadablePhotoIsLeftOutAndCounted) {
  auto preferences = testsupport::wait(prefs::PreferencesStore::getInstance());
  testsupport::wait(preferences->setString(QStringLiteral("student_photo_club1_s1"), QStringLiteral("@@ not base64")));
  BackupPageState state;
  state.setSession(session());
  state.setClub(clubValue());
  state.uploadCloudBackup();
  ASSERT_TRUE(idle(state));
  EXPECT_EQ(messages, QStringList{QStringLiteral("Sauvegarde Cloud terminée avec succès.\n1 photo illisible a été "
                                                 "laissée de côté.")});
  // A count of 3 gives the plural wording; the count of 1 above gives the singular.
  EXPECT_EQ(BackupPageState::successMessage(BackupPageState::Action::ExportWord, {}, 3),
            QStringLiteral("Export Word terminé avec succès.\n3 photos illisibles ont été laissées de côté."));
}

// The photos' reads and the files' writes run off the window's thread; what fails
// there still ends the action with the page's message, as it did in place.
TEST_F(BackupPageStateTest, FailuresOffTheWindowThreadShowThePageMessage) {
  BackupPageState state;
  state.setSession(session());
  state.setClub(clubValue());

  // The file's write: the folder chosen does not exist.
  const QString missing = path(QStringLiteral("absent/club.vmrbackup"));
  // The expected text is taken from the real file writer first, so the messages below are compared
  // without writing the text out.
  QString writeError;
  try {
    platform::system::SystemServices::fileWriter()->writeFile(missing, QByteArray("x"));
  } catch (const platform::AppException& e) {
    writeError = e.text();
  }
  ASSERT_FALSE(writeError.isEmpty());
  dialog->setAnswer(missing);
  state.saveBackup();
  ASSERT_TRUE(idle(state));
  state.exportExcel();
  ASSERT_TRUE(idle(state));
  // Save and the Excel export fail with the same writer text, each behind its own prefix.
  EXPECT_EQ(messages, (QStringList{QStringLiteral("Échec de la sauvegarde : ") + writeError,
                                   QStringLiteral("Échec de l’export Excel : ") + writeError}));

  // The storage's write: a file stands where the backups' folder would be.
  messages.clear();
  // A plain file at the backups folder's path means storage cannot create that folder; its message
  // starts with a code in brackets.
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("storage/clubs/club1"))));
  QFile blocking(path(QStringLiteral("storage/clubs/club1/backups")));
  ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
  blocking.close();
  state.uploadCloudBackup();
  ASSERT_TRUE(idle(state));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Échec de la sauvegarde Cloud : [storage/unknown] Cannot create "
                                                    "the folder of ")))
      << messages[0].toStdString();
  // Removed so that the next failure comes only from the preferences.
  ASSERT_TRUE(QFile::remove(blocking.fileName()));

  // The photos' read: a folder stands where the preferences file was.
  messages.clear();
  auto preferences = testsupport::wait(prefs::PreferencesStore::getInstance());
  const QString file = preferences->file();
  // The database and its -wal and -shm companion files are removed, then a folder is made at the
  // database's path, so the photos' read fails with io-error.
  for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(file + suffix);
  ASSERT_TRUE(QDir().mkpath(file));
  state.uploadCloudBackup();
  ASSERT_TRUE(idle(state));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Échec de la sauvegarde Cloud : [preferences/io-error] ")))
      << messages[0].toStdString();
  // Neither failed cloud backup left a file in storage.
  EXPECT_TRUE(backupsInStorage().isEmpty());
}

// The page is deleted while its save runs. The file is still written, but no message follows, even
// after a further 150 ms of waiting.
TEST_F(BackupPageStateTest, ClosedPageLetsTheActionFinishSilently) {
  dialog->setAnswer(path(QStringLiteral("late.vmrbackup")));
  auto* state = new BackupPageState;
  state->setSession(session());
  state->setClub(clubValue());
  state->saveBackup();
  delete state;
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(path(QStringLiteral("late.vmrbackup"))); },
                        "the backup of the closed page"));
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a message from the closed page");
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("late.vmrbackup"))));
  EXPECT_TRUE(messages.isEmpty());
}

using BackupWindow = BackupPageFixture;

TEST_F(BackupWindow, PresidentClicksEachButtonOfTheBackupPage) {
  const QString target = path(QStringLiteral("clicked.vmrbackup"));
  dialog->setAnswer(target);
  openWindow(1280, 800);
  ASSERT_TRUE(waitFor([&] { return shellReady(); }));
  QQuickItem* entry = railEntry(QStringLiteral("Sauvegarde"));
  ASSERT_NE(entry, nullptr);
  click(entry);
  ASSERT_TRUE(waitFor([&] { return isA(shellPage(), "BackupPage") && settled(); }));
  ASSERT_NE(text(QStringLiteral("Sauvegarde des données")), nullptr);

  auto button = [&](const QString& label) {
    return find([&](QQuickItem* item) { return isA(item, "BackupActionButton") && item->property("text") == label; });
  };
  auto buttons = [&] { return findAll([](QQuickItem* item) { return isA(item, "BackupActionButton"); }); };
  // The page has exactly four action buttons.
  ASSERT_EQ(buttons().size(), 4u);

  QQuickItem* save = button(QStringLiteral("Sauvegarder maintenant"));
  ASSERT_NE(save, nullptr);
  click(save);
  // Running: every button off, the last one with its progress label.
  ASSERT_TRUE(waitFor([&] { return button(QStringLiteral("Création de la sauvegarde...")) != nullptr; }));
  for (QQuickItem* b : buttons()) EXPECT_FALSE(b->isEnabled());
  ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages.last(), QStringLiteral("Sauvegarde enregistrée avec succès.\n") + target);
  EXPECT_TRUE(QFile::exists(target));
  // The label returning is the sign that the page is idle again, and only then are the buttons
  // expected to be enabled.
  ASSERT_TRUE(waitFor([&] { return button(QStringLiteral("Sauvegarder maintenant")) != nullptr; }));
  for (QQuickItem* b : buttons()) EXPECT_TRUE(b->isEnabled());

  const std::vector<std::pair<QString, QString>> others{
      {QStringLiteral("Sauvegarde Cloud"), QStringLiteral("Sauvegarde Cloud terminée avec succès.")},
      {QStringLiteral("Exporter Word"), QStringLiteral("Export Word terminé avec succès.")},
      {QStringLiteral("Exporter Excel"), QStringLiteral("Export Excel terminé avec succès.")},
  };
  for (const auto& [label, message] : others) {
    messages.clear();
    // Each file action gets its own answer in the test folder; the cloud backup ignores it.
    dialog->setAnswer(path(label + QStringLiteral(".out")));
    QQuickItem* b = button(label);
    ASSERT_NE(b, nullptr) << label.toStdString();
    click(b);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); })) << label.toStdString();
    EXPECT_EQ(messages.last(), message);
    ASSERT_TRUE(waitFor([&] { return button(QStringLiteral("Sauvegarder maintenant")) != nullptr; }));
  }
  // Only the cloud button wrote into storage, hence one backup file.
  EXPECT_EQ(backupsInStorage().size(), 1);
}

}  // namespace
