#pragma once

#include "platform/core/errors.h"

namespace spreadsheet {

// The spreadsheet writer could not build a workbook. Reads "SpreadsheetException: <message>".
class SpreadsheetException : public platform::AppException {
 public:
  explicit SpreadsheetException(const QString& message);
};

}  // namespace spreadsheet
