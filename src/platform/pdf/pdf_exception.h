#pragma once

#include "platform/core/errors.h"

namespace pdf {

// The layer could not write or paint a document. Reads "PdfException: <message>".
class PdfException : public platform::AppException {
 public:
  explicit PdfException(const QString& message);
};

}  // namespace pdf
