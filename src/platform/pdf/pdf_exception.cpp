/*
 * Builds the layer's exception with its message prefixed by the class name.
 */
#include "platform/pdf/pdf_exception.h"

namespace pdf {

PdfException::PdfException(const QString& message) : platform::AppException(QStringLiteral("PdfException: ") + message) {}

}  // namespace pdf
