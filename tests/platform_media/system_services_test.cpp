/*
 * Exercises the platform system services through real Qt dialogs, a real file writer, the fakes,
 * and the SystemServices registry that hands one or the other out. Each dialog test starts an
 * asynchronous call whose dialog is already showing when the call returns. It then finds that
 * dialog among the top-level widgets with openDialog, drives its widgets by object name and closes
 * it. Only after that does it run the returned task to its end with runTask. Print tests that find
 * a real printer instead of Qt's PDF output skip themselves. Every file the tests write goes under
 * the fixture's path().
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPageRanges>
#include <QPrinter>
#include <QStandardPaths>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "pdf_tools.h"
#include "platform/pdf/document.h"
#include "platform/system/dialog_support.h"
#include "support/system/fake_file_writer.h"
#include "support/system/fake_image_picker.h"
#include "support/system/fake_print_service.h"
#include "support/system/fake_save_file_dialog.h"
#include "support/system/fake_url_launcher.h"
#include "platform/system/file_system_exception.h"
#include "platform/system/qt_file_writer.h"
#include "platform/system/qt_image_picker.h"
#include "platform/system/qt_print_service.h"
#include "platform/system/qt_save_file_dialog.h"
#include "platform/system/qt_url_launcher.h"
#include "platform/system/system_services.h"
#include "run_task.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::system;
using testsupport::runTask;

// Returns an empty array when the file cannot be opened, so a missing output reads the same as an
// empty one; tests that need to tell them apart also check QFile::exists.
QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Gives the first visible top-level widget of the asked type, or null. The visibility check passes
// over dialogs an earlier step closed that are still alive.
template <typename Dialog>
Dialog* openDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

class FileWriterTest : public testsupport::TempDirTest {};

// Writes three times to one name. The second, shorter text must leave nothing of the first one's
// tail. The third, empty write must still leave a zero-length file. The last check shows that no
// side file is left in the folder.
TEST_F(FileWriterTest, WritesAndReplacesFiles) {
  QtFileWriter writer;
  const QString file = path(QStringLiteral("recu.pdf"));
  writer.writeFile(file, QByteArray("first version, longer than the second"));
  EXPECT_EQ(readAll(file), QByteArray("first version, longer than the second"));
  writer.writeFile(file, QByteArray("second"));
  EXPECT_EQ(readAll(file), QByteArray("second"));
  writer.writeFile(file, QByteArray());
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(QFile(file).size(), 0);
  EXPECT_EQ(QDir(path()).entryList(QDir::Files), QStringList{QStringLiteral("recu.pdf")}) << "no temporary file left";
}

// 250 letters plus .pdf make a 254-character name. The write must throw an exception that names
// the target path and whose text starts with the FileSystemException prefix, and the old content
// must survive.
TEST_F(FileWriterTest, FailedWriteKeepsTheFileThatWasThere) {
  QtFileWriter writer;
  // The longest name the file system takes: the temporary file beside it cannot be named.
  const QString file = path(QString(250, u'n') + QStringLiteral(".pdf"));
  {
    QFile old(file);
    // Skips rather than fails where even the first file cannot be created under that name.
    if (!old.open(QIODevice::WriteOnly)) GTEST_SKIP() << "this file system refuses such long names";
    old.write("old content");
  }
  try {
    writer.writeFile(file, QByteArray("new content"));
    ADD_FAILURE() << "the write did not fail";
  } catch (const FileSystemException& e) {
    EXPECT_EQ(e.path(), file);
    EXPECT_TRUE(e.text().startsWith(QStringLiteral("FileSystemException: "))) << e.text().toStdString();
  }
  EXPECT_EQ(readAll(file), QByteArray("old content"));

  // A write into folders that do not exist must throw and must not create them.
  EXPECT_THROW(writer.writeFile(path(QStringLiteral("missing/folder/x.pdf")), "x"), FileSystemException);
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing"))));
}

// Each case keeps only the last component, whether the separators are forward or back slashes;
// "../../etc/evil.pdf" gives "evil.pdf", and an empty name stays empty.
TEST(BareFileName, KeepsOnlyTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Fiche_Awa.pdf", "Fiche_Awa.pdf"},
      {"../../etc/evil.pdf", "evil.pdf"},
      {"..\\..\\Windows\\evil.pdf", "evil.pdf"},
      {"/absolute/path.pdf", "path.pdf"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(bareFileName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

class QtDialogTest : public testsupport::TempDirTest {};

// The suggested name carries a relative folder part, and the dialog must propose only its bare
// name with one filter, built from the group as label plus "(*.pdf)". When "rapport" is chosen in
// the temporary folder, the task gives back that path with .pdf added.
TEST_F(QtDialogTest, SaveDialogReturnsTheChosenPathWithItsExtension) {
  QtSaveFileDialog dialogs;
  auto chosen = dialogs.getSavePath({QStringLiteral("Document PDF"), QStringLiteral("pdf")},
                                    QStringLiteral("../../elsewhere/REC-2026-123456.pdf"));
  auto* dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Document PDF (*.pdf)")});
  ASSERT_FALSE(dialog->selectedFiles().isEmpty());
  const QString proposed = dialog->selectedFiles().first();
  EXPECT_TRUE(proposed.endsWith(QStringLiteral("/REC-2026-123456.pdf"))) << proposed.toStdString();
  EXPECT_FALSE(proposed.contains(QStringLiteral("elsewhere")));

  dialog->setDirectory(path());
  dialog->selectFile(QStringLiteral("rapport"));
  // The cast only gets past QFileDialog's protected accept; accept is virtual, so QFileDialog's
  // own version still runs.
  static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
  // The task is run only after the dialog has closed, and it then resumes with the chosen path.
  EXPECT_EQ(runTask(std::move(chosen)), path(QStringLiteral("rapport.pdf")));
}

// Each service's dialog is rejected in turn. A rejected save dialog gives nullopt, a rejected
// image picker gives an empty optional, and a rejected print dialog gives false. Along the way the
// picker's dialog must accept one existing file and list webp in its first filter, and the print
// job must carry the given name as its document name.
TEST_F(QtDialogTest, CancelledDialogsGiveNothing) {
  QtSaveFileDialog saveDialog;
  auto saved = saveDialog.getSavePath({QStringLiteral("PDF"), QStringLiteral("pdf")}, QStringLiteral("x.pdf"));
  ASSERT_NE(openDialog<QFileDialog>(), nullptr);
  openDialog<QFileDialog>()->reject();
  EXPECT_EQ(runTask(std::move(saved)), std::nullopt);

  QtImagePicker picker;
  auto picked = picker.pickImage();
  auto* open = openDialog<QFileDialog>();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
  EXPECT_TRUE(open->nameFilters().first().contains(QStringLiteral("*.webp")));
  open->reject();
  EXPECT_FALSE(runTask(std::move(picked)).has_value());

  pdf::Document document;
  document.addPage({.content = pdf::text(QStringLiteral("Reçu"))});
  QtPrintService printing;
  auto printed = printing.printDocument(QStringLiteral("REC-2026-123456.pdf"), document.layout());
  auto* print = openDialog<QPrintDialog>();
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->printer()->docName(), QStringLiteral("REC-2026-123456.pdf"));
  print->reject();
  EXPECT_FALSE(runTask(std::move(printed)));
}

// A real 4x4 PNG is saved first so the picker has a file to read; the result must carry both the
// chosen path and exactly the bytes on disk.
TEST_F(QtDialogTest, ImagePickerReadsTheChosenFile) {
  const QString file = path(QStringLiteral("photo.png"));
  QImage(4, 4, QImage::Format_RGB32).save(file);
  QtImagePicker picker;
  auto picked = picker.pickImage();
  auto* dialog = openDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->setDirectory(path());
  dialog->selectFile(QStringLiteral("photo.png"));
  static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
  const auto image = runTask(std::move(picked));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->path, file);
  EXPECT_EQ(image->bytes, readAll(file));
}

// Lays out text, a space of 900 and more text, which is expected to make two pages, then prints
// them to a PDF file and checks that each text lands on its own page.
TEST_F(QtDialogTest, PrintDialogPrintsTheLaidOutPages) {
  pdf::Document document;
  document.addMultiPage({.body = {pdf::text(QStringLiteral("Reçu de paiement")), pdf::space(900), pdf::text(QStringLiteral("Suite"))}});
  QtPrintService printing;
  auto printed = printing.printDocument(QStringLiteral("REC-1.pdf"), document.layout());
  auto* dialog = openDialog<QPrintDialog>();
  ASSERT_NE(dialog, nullptr);
  // Without a print server the only printer is Qt's PDF file output.
  auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
  // On the skip path the dialog is still rejected and the task still run, so neither outlives the
  // test.
  if (!fileName || dialog->printer()->outputFormat() != QPrinter::PdfFormat) {
    dialog->reject();
    runTask(std::move(printed));
    GTEST_SKIP() << "this machine has a real printer";
  }
  const QString output = path(QStringLiteral("printed.pdf"));
  // The text put in the dialog's file field is where Qt's PDF output writes.
  fileName->setText(output);
  dialog->accept();
  EXPECT_TRUE(runTask(std::move(printed)));
  const testsupport::PdfFile file(readAll(output));
  EXPECT_EQ(file.pageCount(), 2);
  EXPECT_TRUE(file.text(1).contains(QStringLiteral("Reçu de paiement")));
  EXPECT_TRUE(file.text(2).contains(QStringLiteral("Suite")));
}

// Points HOME and XDG_CONFIG_HOME into the temporary folder so the pictures location is computed
// inside it. The picker must open in that folder when it exists and in the home folder when it
// does not, with the name field left empty.
TEST_F(QtDialogTest, ImagePickerOpensInAFolderThatExistsWithNoNameTyped) {
  // A home folder of this test's own, with or without its pictures folder.
  struct Restore {
    // Restore puts the variables back when the test leaves, even through an early ASSERT return; a
    // variable that was unset before is unset again instead of being set to empty.
    QByteArray home = qgetenv("HOME");
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    ~Restore() {
      qputenv("HOME", home);
      if (config.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
      } else {
        qputenv("XDG_CONFIG_HOME", config);
      }
    }
  } restore;
  qputenv("HOME", path().toUtf8());
  qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
  struct Case {
    const char* name;
    bool picturesExist;
  };
  for (const Case c : {Case{"no pictures folder", false}, Case{"a pictures folder", true}}) {
    SCOPED_TRACE(c.name);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A pictures location outside the fake home would make the existence cases meaningless.
    ASSERT_TRUE(pictures.startsWith(path())) << pictures.toStdString();
    if (c.picturesExist) {
      ASSERT_TRUE(QDir().mkpath(pictures));
    }
    // The folder-less case runs first because a pictures folder, once made, is never removed, so
    // the order of the cases matters.
    const QString expected = c.picturesExist ? pictures : QDir::homePath();
    EXPECT_EQ(QtImagePicker::startFolder(pictures, QDir::homePath()), expected);

    QtImagePicker picker;
    auto picked = picker.pickImage();
    auto* dialog = openDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(expected).absolutePath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString()) << "a name was typed for the user";
    dialog->reject();
    EXPECT_FALSE(runTask(std::move(picked)).has_value());
  }
  // An empty pictures location falls back to the given home folder.
  EXPECT_EQ(QtImagePicker::startFolder(QString(), QStringLiteral("/home/x")), QStringLiteral("/home/x"));
}

// Each choice of the print dialog's page fields against the pages that come out.
TEST_F(QtDialogTest, PrintDialogSendsThePagesChosen) {
  struct Case {
    const char* name;
    const char* button;  // the dialog's range choice
    int from, to;        // its from-to fields
    const char* list;    // its page-list field
    std::vector<int> printed;
  };
  // The button and field names are object names inside Qt's print dialog. from and to are set only
  // when from is positive, and the list only when it is not empty.
  const Case cases[] = {
      {"every page", "printAll", 0, 0, "", {1, 2, 3, 4, 5, 6}},
      {"from 3 to 5", "printRange", 3, 5, "", {3, 4, 5}},
      {"list 2,4", "pagesRadioButton", 0, 0, "2,4", {2, 4}},
      {"list 3-5", "pagesRadioButton", 0, 0, "3-5", {3, 4, 5}},
      {"list 1,5-6", "pagesRadioButton", 0, 0, "1,5-6", {1, 5, 6}},
  };
  // Each of the six pages carries its own number, so every output sheet can be matched to its
  // page; "1,5-6", for instance, must give three sheets holding pages 1, 5 and 6.
  pdf::Document document;
  for (int page = 1; page <= 6; ++page)
    document.addPage({.content = pdf::text(QStringLiteral("Feuille numéro %1").arg(page))});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QtPrintService printing;
    auto printed = printing.printDocument(QStringLiteral("Liste.pdf"), document.layout());
    auto* dialog = openDialog<QPrintDialog>();
    ASSERT_NE(dialog, nullptr);
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!fileName || dialog->printer()->outputFormat() != QPrinter::PdfFormat) {
      dialog->reject();
      runTask(std::move(printed));
      GTEST_SKIP() << "this machine has a real printer";
    }
    auto* button = dialog->findChild<QRadioButton*>(QString::fromUtf8(c.button));
    ASSERT_NE(button, nullptr);
    button->setChecked(true);
    if (c.from > 0) {
      dialog->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(c.from);
      dialog->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(c.to);
    }
    if (*c.list) dialog->findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"))->setText(QString::fromUtf8(c.list));
    // Spaces in the case name become underscores to name each output; "from 3 to 5" writes
    // from_3_to_5.pdf.
    const QString output = path(QString::fromUtf8(c.name).replace(u' ', u'_') + QStringLiteral(".pdf"));
    fileName->setText(output);
    dialog->accept();
    EXPECT_TRUE(runTask(std::move(printed)));
    const testsupport::PdfFile file(readAll(output));
    // ASSERT ends the case when the count is wrong, before sheets are indexed through the expected
    // list.
    ASSERT_EQ(file.pageCount(), static_cast<int>(c.printed.size()));
    for (std::size_t i = 0; i < c.printed.size(); ++i)
      EXPECT_TRUE(file.text(static_cast<int>(i) + 1).contains(QStringLiteral("numéro %1").arg(c.printed[i])))
          << "sheet " << i + 1 << ": " << file.text(static_cast<int>(i) + 1).toStdString();
  }
}

// pagesToSend turns the printer's range into 1-based page numbers out of the given count, and a
// span past the end is clipped: 5-9 of 6 gives 5 and 6. When the print system selects the pages
// itself, every page is sent whatever range was asked.
TEST(QtPrintServicePages, APrintSystemThatSelectsGetsEveryPage) {
  struct Case {
    const char* name;
    QPrinter::PrintRange range;
    const char* pages;  // the printer's page ranges
    bool systemSelects;
    std::vector<int> sent;
  };
  const Case cases[] = {
      {"all", QPrinter::AllPages, "", false, {1, 2, 3, 4, 5, 6}},
      {"span", QPrinter::PageRange, "3-5", false, {3, 4, 5}},
      {"list kept here", QPrinter::PageRange, "2,4", false, {2, 4}},
      {"list selected by the queue", QPrinter::PageRange, "2,4", true, {1, 2, 3, 4, 5, 6}},
      {"span selected by the queue", QPrinter::PageRange, "3-5", true, {1, 2, 3, 4, 5, 6}},
      {"past the end", QPrinter::PageRange, "5-9", false, {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPrinter printer;
    printer.setPrintRange(c.range);
    if (*c.pages) printer.setPageRanges(QPageRanges::fromString(QString::fromUtf8(c.pages)));
    EXPECT_EQ(QtPrintService::pagesToSend(printer, 6, c.systemSelects), c.sent);
  }
  // A printer set to PDF output must not count as a system that selects pages.
  QPrinter plain;
  plain.setOutputFormat(QPrinter::PdfFormat);
  EXPECT_FALSE(QtPrintService::printSystemSelectsPages(plain));
}

// A dialog that finishes inside open(), as some native dialogs do.
class InstantDialog : public QDialog {
 public:
  // done() inside open() ends the dialog before runDialog starts to wait, and runDialog must still
  // finish in that case.
  void open() override { done(QDialog::Accepted); }
};

// runDialog must finish both when the dialog ends at once and when it is destroyed while open, and
// destruction counts as Rejected.
TEST(RunDialog, EndsWhicheverWayTheDialogCloses) {
  InstantDialog instant;
  EXPECT_EQ(runTask(runDialog(&instant)), QDialog::Accepted);

  auto* parent = new QWidget;
  auto* orphan = new QDialog(parent);
  auto waiting = runDialog(orphan);
  delete parent;  // takes the open dialog with it
  EXPECT_EQ(runTask(std::move(waiting)), QDialog::Rejected);
}

TEST(QtUrlLauncher, OpensOnlyWebLinks) {
  QtUrlLauncher launcher;
  // Each of these schemes, and a string that is not a URL, must give false.
  for (const char* url : {"file:///bin/sh", "javascript:alert(1)", "smb://server/share", "calc:", "not a url"}) {
    EXPECT_FALSE(runTask(launcher.openUrl(QUrl(QString::fromUtf8(url))))) << url;
  }
}

// Each fake gives a default answer until told otherwise and records every call, failed ones
// included; the writer counts the failed write but does not store its file.
TEST(Fakes, RecordWhatTheyAreAskedAndAnswerAsSet) {
  FakeSaveFileDialog dialog;
  EXPECT_EQ(runTask(dialog.getSavePath({QStringLiteral("PDF"), QStringLiteral("pdf")}, QStringLiteral("a.pdf"))),
            std::nullopt);
  dialog.setAnswer(QStringLiteral("/tmp/b.pdf"));
  EXPECT_EQ(runTask(dialog.getSavePath({QStringLiteral("Document PDF"), QStringLiteral("pdf")}, QStringLiteral("b.pdf"))),
            QStringLiteral("/tmp/b.pdf"));
  // Both requests are kept in call order, including the first one made before any answer was set.
  ASSERT_EQ(dialog.requests().size(), 2);
  EXPECT_EQ(dialog.requests()[1].group.label, QStringLiteral("Document PDF"));
  EXPECT_EQ(dialog.requests()[1].suggestedName, QStringLiteral("b.pdf"));

  FakeFileWriter writer;
  writer.writeFile(QStringLiteral("/x/a.pdf"), "bytes");
  EXPECT_EQ(writer.files().value(QStringLiteral("/x/a.pdf")), QByteArray("bytes"));
  writer.setFailure(QStringLiteral("disk full"));
  EXPECT_THROW(writer.writeFile(QStringLiteral("/x/b.pdf"), "more"), FileSystemException);
  EXPECT_FALSE(writer.files().contains(QStringLiteral("/x/b.pdf")));
  EXPECT_EQ(writer.writeCount(), 2);

  FakePrintService printer;
  pdf::Document document;
  document.addPage({.content = pdf::text(QStringLiteral("Page"))});
  EXPECT_TRUE(runTask(printer.printDocument(QStringLiteral("job.pdf"), document.layout())));
  printer.setPrinted(false);
  EXPECT_FALSE(runTask(printer.printDocument(QStringLiteral("other.pdf"), document.layout())));
  ASSERT_EQ(printer.jobs().size(), 2);
  EXPECT_EQ(printer.jobs()[0].name, QStringLiteral("job.pdf"));
  EXPECT_EQ(printer.jobs()[0].document.pageCount(), 1);

  FakeImagePicker picker;
  EXPECT_FALSE(runTask(picker.pickImage()).has_value());
  picker.setAnswer(PickedImage{QStringLiteral("/p.png"), "png"});
  EXPECT_EQ(runTask(picker.pickImage())->bytes, QByteArray("png"));
  EXPECT_EQ(picker.callCount(), 2);

  FakeUrlLauncher launcher;
  EXPECT_TRUE(runTask(launcher.openUrl(QUrl(QStringLiteral("https://wa.me/221770000000?text=Bonjour")))));
  launcher.setResult(false);
  EXPECT_FALSE(runTask(launcher.openUrl(QUrl(QStringLiteral("https://wa.me/1")))));
  ASSERT_EQ(launcher.opened().size(), 2);
  // The launcher keeps each URL as given, so its parts can be read back.
  EXPECT_EQ(launcher.opened()[0].path(), QStringLiteral("/221770000000"));
}

TEST(SystemServices, HandsOutQtImplementationsUntilFakesAreInstalled) {
  // Resetting first keeps fakes left by other tests from changing the outcome.
  SystemServices::reset();
  EXPECT_NE(dynamic_cast<QtSaveFileDialog*>(SystemServices::saveFileDialog().get()), nullptr);
  EXPECT_NE(dynamic_cast<QtFileWriter*>(SystemServices::fileWriter().get()), nullptr);
  EXPECT_NE(dynamic_cast<QtPrintService*>(SystemServices::printService().get()), nullptr);
  EXPECT_NE(dynamic_cast<QtImagePicker*>(SystemServices::imagePicker().get()), nullptr);
  EXPECT_NE(dynamic_cast<QtUrlLauncher*>(SystemServices::urlLauncher().get()), nullptr);
  EXPECT_EQ(SystemServices::fileWriter(), SystemServices::fileWriter()) << "one instance per process";

  auto dialog = std::make_shared<FakeSaveFileDialog>();
  auto writer = std::make_shared<FakeFileWriter>();
  auto printer = std::make_shared<FakePrintService>();
  auto picker = std::make_shared<FakeImagePicker>();
  auto launcher = std::make_shared<FakeUrlLauncher>();
  SystemServices::setSaveFileDialog(dialog);
  SystemServices::setFileWriter(writer);
  SystemServices::setPrintService(printer);
  SystemServices::setImagePicker(picker);
  SystemServices::setUrlLauncher(launcher);
  EXPECT_EQ(SystemServices::saveFileDialog(), dialog);
  EXPECT_EQ(SystemServices::fileWriter(), writer);
  EXPECT_EQ(SystemServices::printService(), printer);
  EXPECT_EQ(SystemServices::imagePicker(), picker);
  EXPECT_EQ(SystemServices::urlLauncher(), launcher);

  SystemServices::reset();
  // After reset the writer is a fresh instance, no longer the installed fake.
  EXPECT_NE(SystemServices::fileWriter(), writer);
}

}  // namespace
