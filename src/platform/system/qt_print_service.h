#pragma once

#include "platform/system/print_service.h"

namespace platform::system {

// QPrintDialog and QPrinter; the printer starts at the document's first page format.
class QtPrintService : public PrintService {
 public:
  QCoro::Task<bool> printDocument(QString jobName, pdf::LaidOutDocument document) override;
};

}  // namespace platform::system
