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
  // `detail`: what went wrong in the client's own technical terms, kept for logs
  // and support when `message` is the sentence meant for the user.
  CloudException(QString service, QString code, QString message, QString detail);
  const QString& service() const noexcept { return m_service; }
  const QString& code() const noexcept { return m_code; }
  const QString& message() const noexcept { return m_message; }
  // The technical description; the message itself when none was given.
  const QString& detail() const noexcept { return m_detail; }

 private:
  QString m_service;
  QString m_code;
  QString m_message;
  QString m_detail;
};

// The French sentence shown for a document store error of `code` (every code of the
// store, and one sentence for codes it does not know). `detail` is the store's own
// description: only a link it holds (the one creating a missing index) is kept.
QString storeErrorMessage(const QString& code, const QString& detail = {});

}  // namespace platform
