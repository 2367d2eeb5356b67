/*
 * Each exception's full text, with its kind's prefix, is built once when it is constructed, and a
 * UTF-8 copy is kept beside it so that what() returns a pointer that lives as long as the
 * exception. Subclasses also keep the bare message without the prefix. storeErrorMessage turns a
 * store error code into a French sentence by looking it up in a fixed table, falling back to the
 * generic sentence. It then appends the first web link found in the store's own description.
 */
#include "platform/core/errors.h"

#include <QRegularExpression>

namespace platform {

// m_utf8 is built from m_text, which works only because m_text is declared before m_utf8 in the
// class; swapping the two declarations would encode an empty string.
AppException::AppException(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

GeneralException::GeneralException(const QString& message)
    : AppException(QStringLiteral("Exception: ") + message), m_message(message) {}

FormatException::FormatException(const QString& message)
    : AppException(QStringLiteral("FormatException: ") + message), m_message(message) {}

StateError::StateError(const QString& message)
    : AppException(QStringLiteral("Bad state: ") + message), m_message(message) {}

static QString typeErrorText(const QString& actual, const QString& expected, const QString& key) {
  // For instance ("int", "String", "age") gives "type 'int' is not a subtype of type 'String' of
  // 'age'".
  QString text = QStringLiteral("type '%1' is not a subtype of type '%2'").arg(actual, expected);
  // An empty key leaves the " of '…'" suffix out.
  if (!key.isEmpty()) text += QStringLiteral(" of '%1'").arg(key);
  return text;
}

TypeError::TypeError(const QString& actualKind, const QString& expectedKind, const QString& key)
    : AppException(typeErrorText(actualKind, expectedKind, key)) {}

// The base is built before any member, so the text is formatted from the parameters before they
// are moved from; m_detail is declared after m_message and so copies the message already stored
// there.
CloudException::CloudException(QString service, QString code, QString message)
    : AppException(QStringLiteral("[%1/%2] %3").arg(service, code, message)),
      m_service(std::move(service)),
      m_code(std::move(code)),
      m_message(std::move(message)),
      m_detail(m_message) {}

CloudException::CloudException(QString service, QString code, QString message, QString detail)
    : AppException(QStringLiteral("[%1/%2] %3").arg(service, code, message)),
      m_service(std::move(service)),
      m_code(std::move(code)),
      m_message(std::move(message)),
      m_detail(std::move(detail)) {}

QString storeErrorMessage(const QString& code, const QString& detail) {
  struct Entry {
    const char16_t* code;
    const char16_t* message;
  };
  // The codes of the document store (those of the cloud store's interface, which the
  // embedded store uses too).
  static constexpr Entry kMessages[] = {
      {u"aborted",
       u"L’opération a été interrompue par une autre modification des mêmes données, faite au même moment. "
       u"Réessayez."},
      {u"already-exists", u"Cet enregistrement existe déjà."},
      {u"cancelled", u"L’opération a été annulée."},
      {u"data-loss", u"Des données enregistrées sont illisibles ou ont été perdues."},
      {u"deadline-exceeded", u"La base de données n’a pas répondu à temps. Vérifiez la connexion, puis réessayez."},
      {u"failed-precondition", u"L’opération n’est pas possible dans l’état actuel de la base de données."},
      {u"internal", u"Une erreur interne de la base de données a empêché l’opération."},
      {u"invalid-argument", u"La demande adressée à la base de données n’est pas valide."},
      {u"not-found", u"L’enregistrement demandé est introuvable."},
      {u"out-of-range", u"La demande sort des limites admises par la base de données."},
      {u"permission-denied", u"Vous n’avez pas les droits nécessaires pour cette opération."},
      {u"resource-exhausted",
       u"La base de données a atteint une limite (quota ou espace disque). Réessayez plus tard."},
      {u"unauthenticated", u"La session n’est plus valide : reconnectez-vous."},
      {u"unavailable", u"La base de données est momentanément indisponible. Réessayez dans un instant."},
      {u"unimplemented", u"Cette opération n’est pas prise en charge par la base de données."},
      {u"unknown", u"Une erreur inconnue de la base de données a empêché l’opération."},
  };
  // Same sentence as the "unknown" entry, so a code missing from the table reads exactly like
  // "unknown".
  QString message = QStringLiteral("Une erreur inconnue de la base de données a empêché l’opération.");
  for (const Entry& entry : kMessages) {
    // Exact, case-sensitive comparison; the table has no duplicates, so stopping at the first
    // match is enough.
    if (code == QStringView(entry.code)) {
      message = QString::fromUtf16(entry.message);
      break;
    }
  }
  // A query that needs an index of the cloud store is refused with the link that
  // creates it: whoever administers the project needs that link.
  static const QRegularExpression link(QStringLiteral(R"(https://\S+)"));
  // Only the first link counts, and \S+ takes everything up to the next whitespace, including any
  // punctuation stuck to it; an empty or link-free detail leaves the sentence alone.
  const QRegularExpressionMatch found = link.match(detail);
  if (found.hasMatch()) message += QStringLiteral(" Lien : ") + found.captured(0);
  return message;
}

}  // namespace platform
