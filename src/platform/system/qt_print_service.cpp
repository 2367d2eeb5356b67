#include "platform/system/qt_print_service.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <memory>

#include "platform/system/dialog_support.h"

namespace platform::system {

QCoro::Task<bool> QtPrintService::printDocument(QString jobName, pdf::LaidOutDocument document) {
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(jobName);
  printer->setPageSize(document.pageFormat(0).pageSize());
  printer->setPageOrientation(document.pageFormat(0).orientation());
  printer->setFromTo(1, std::max(1, document.pageCount()));
  QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), dialogParent());
  // The dialog is deleted later and keeps a pointer to the printer until then.
  QObject::connect(dialog, &QObject::destroyed, [printer] {});
  const DialogOwner owner(dialog);
  dialog->setMinMax(1, std::max(1, document.pageCount()));
  const int result = co_await runDialog(dialog);
  if (!dialog || result != QDialog::Accepted) co_return false;
  int first = 1;
  int last = document.pageCount();
  if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
    first = printer->fromPage();
    last = printer->toPage() > 0 ? printer->toPage() : last;
  }
  document.print(*printer, first, last);
  co_return true;
}

}  // namespace platform::system
