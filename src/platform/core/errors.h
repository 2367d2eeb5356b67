#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace platform {

// Every error the program raises or passes on derives from this. `text()` is the
// error's whole description, the one a page appends after its own prefix.
class AppException : public std::exception {
 public:
  explicit AppException(QString text);
  const QString& text() const noexcept { return m_text; }
  const char* what() const noexcept override { return m_utf8.constData(); }

 private:
  QString m_text;
  QByteArray m_utf8;
};

// A service's own refusal: reads "Exception: " and the French message.
class GeneralException : public AppException {
 public:
  explicit GeneralException(const QString& message);
  const QString& message() const noexcept { return m_message; }

 private:
  QString m_message;
};

// A value that does not have the expected form: "FormatException: " and the message.
class FormatException : public AppException {
 public:
  explicit FormatException(const QString& message);
  const QString& message() const noexcept { return m_message; }

 private:
  QString m_message;
};

// An operation called in a state that does not allow it: "Bad state: " and the message.
class StateError : public AppException {
 public:
  explicit StateError(const QString& message);
  const QString& message() const noexcept { return m_message; }

 private:
  QString m_message;
};

// A stored value of another kind than the reader expects.
class TypeError : public AppException {
 public:
  TypeError(const QString& actualKind, const QString& expectedKind, const QString& key = {});
};

// An error of a cloud client (document store, authentication, file storage), with its
// code. Reads "[<service>/<code>] <message>".
class CloudException : public AppException {
 public:
  CloudException(QString service, QString code, QString message);
  const QString& service() const noexcept { return m_service; }
  const QString& code() const noexcept { return m_code; }
  const QString& message() const noexcept { return m_message; }

 private:
  QString m_service;
  QString m_code;
  QString m_message;
};

}  // namespace platform
