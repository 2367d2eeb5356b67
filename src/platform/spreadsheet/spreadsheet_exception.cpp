/*
 * Builds the spreadsheet writer's exception, its message prefixed with the class name.
 */
#include "platform/spreadsheet/spreadsheet_exception.h"

namespace spreadsheet {

SpreadsheetException::SpreadsheetException(const QString& message)
    : platform::AppException(QStringLiteral("SpreadsheetException: ") + message) {}

}  // namespace spreadsheet
