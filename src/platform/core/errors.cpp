#include "platform/core/errors.h"

namespace platform {

AppException::AppException(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

GeneralException::GeneralException(const QString& message)
    : AppException(QStringLiteral("Exception: ") + message), m_message(message) {}

FormatException::FormatException(const QString& message)
    : AppException(QStringLiteral("FormatException: ") + message), m_message(message) {}

StateError::StateError(const QString& message)
    : AppException(QStringLiteral("Bad state: ") + message), m_message(message) {}

static QString typeErrorText(const QString& actual, const QString& expected, const QString& key) {
  QString text = QStringLiteral("type '%1' is not a subtype of type '%2'").arg(actual, expected);
  if (!key.isEmpty()) text += QStringLiteral(" of '%1'").arg(key);
  return text;
}

TypeError::TypeError(const QString& actualKind, const QString& expectedKind, const QString& key)
    : AppException(typeErrorText(actualKind, expectedKind, key)) {}

CloudException::CloudException(QString service, QString code, QString message)
    : AppException(QStringLiteral("[%1/%2] %3").arg(service, code, message)),
      m_service(std::move(service)),
      m_code(std::move(code)),
      m_message(std::move(message)) {}

}  // namespace platform
