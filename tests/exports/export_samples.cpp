// Writes the small club's workbook and report into a folder, through the real file
// writer, for opening them in an office suite (tools/docx_check.sh). Its attendance
// holds 250 records, so the report shows the note after the first 200.
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <memory>

#include "export_fixtures.h"
#include "support/system/fake_save_file_dialog.h"
#include "platform/system/qt_file_writer.h"
#include "platform/system/system_services.h"
#include "services/export_service.h"
#include "support/wait.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: export_samples <output folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(".")) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
    return 1;
  }
  auto dialog = std::make_shared<platform::system::FakeSaveFileDialog>();
  platform::system::SystemServices::setSaveFileDialog(dialog);
  platform::system::SystemServices::setFileWriter(std::make_shared<platform::system::QtFileWriter>());
  try {
    services::ExportService service;
    dialog->setAnswer(folder.filePath("small_club.xlsx"));
    std::printf("%s\n", qPrintable(testsupport::wait(service.exportExcel(exports_test::smallClub(250), "velmaron_club-1"))));
    dialog->setAnswer(folder.filePath("small_club.docx"));
    std::printf("%s\n", qPrintable(testsupport::wait(service.exportWord(exports_test::smallClub(250), "velmaron_club-1"))));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
