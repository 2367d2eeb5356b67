#include "platform/system/qt_print_service.h"

#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPointer>
#include <algorithm>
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
  document.print(*printer, pagesToSend(*printer, document.pageCount(), printSystemSelectsPages(*printer)));
  co_return true;
}

bool QtPrintService::printSystemSelectsPages(QPrinter& printer) {
  // The options the dialog hands to a CUPS queue, as name and value pairs, under the
  // print engine's key for them (Qt's own, not public); other engines have none.
  constexpr auto cupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
  if (!printer.printEngine()) return false;
  const QStringList options = printer.printEngine()->property(cupsOptions).toStringList();
  for (qsizetype i = 0; i + 1 < options.size(); i += 2)
    if (options[i] == QStringLiteral("page-ranges") && !options[i + 1].isEmpty()) return true;
  return false;
}

std::vector<int> QtPrintService::pagesToSend(const QPrinter& printer, int pageCount, bool printSystemSelects) {
  std::vector<int> pages;
  const auto all = [&] {
    for (int page = 1; page <= pageCount; ++page) pages.push_back(page);
    return pages;
  };
  // A page list goes to the print system whole when it selects the pages itself:
  // cutting it here first would make it select from pages already selected.
  if (printer.printRange() != QPrinter::PageRange || printSystemSelects) return all();
  const QPageRanges ranges = printer.pageRanges();
  if (ranges.isEmpty()) {
    if (printer.fromPage() <= 0) return all();
    const int last = printer.toPage() > 0 ? std::min(printer.toPage(), pageCount) : pageCount;
    for (int page = printer.fromPage(); page <= last; ++page) pages.push_back(page);
    return pages;
  }
  // The from and to fields give one span; a list the print system leaves to us, each
  // of its pages.
  for (const QPageRanges::Range& range : ranges.toRangeList())
    for (int page = std::max(1, range.from); page <= std::min(range.to, pageCount); ++page) pages.push_back(page);
  return pages;
}

}  // namespace platform::system
