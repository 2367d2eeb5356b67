#pragma once

#include <QPrinter>
#include <vector>

#include "platform/system/print_service.h"

namespace platform::system {

// QPrintDialog and QPrinter; the printer starts at the document's first page format.
class QtPrintService : public PrintService {
 public:
  QCoro::Task<bool> printDocument(QString jobName, pdf::LaidOutDocument document) override;

  // The pages (from 1) to paint for the choice held by `printer` once its dialog was
  // accepted: every page, the from-to span, or the pages of a list; every page when
  // the print system selects the pages itself (`printSystemSelects`).
  static std::vector<int> pagesToSend(const QPrinter& printer, int pageCount, bool printSystemSelects);
  // Whether the print queue was handed the page choice to apply itself (CUPS does so
  // for a page list typed in the dialog).
  static bool printSystemSelectsPages(QPrinter& printer);
};

}  // namespace platform::system
