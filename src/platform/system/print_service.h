#pragma once

#include <QCoroTask>
#include <QString>

#include "platform/pdf/laid_out_document.h"

namespace platform::system {

class PrintService {
 public:
  virtual ~PrintService() = default;
  // Shows the system print dialog for the job `jobName` and prints `document` on the
  // printer chosen, each page fitted to the printer's page. True when it printed,
  // false when the user cancelled. Throws pdf::PdfException when the printer cannot
  // be painted on.
  virtual QCoro::Task<bool> printDocument(QString jobName, pdf::LaidOutDocument document) = 0;
};

}  // namespace platform::system
