/*
 * Builds what both messaging pages send. templatesFor and MessageChoice hold the message being
 * written. guardianNumber and messageFor turn one member into a number and a greeting. chatLink
 * joins the endpoint, the number and the percent-encoded text. MessageChoice keeps its template
 * index and message in step with the role, so the pages only pass its answers on as signals.
 */
#include "pages/messaging/whatsapp_messages.h"

#include "models/text_rules.h"
#include "services/session.h"

namespace pages::messaging {

std::vector<MessageTemplate> templatesFor(models::UserRole role) {
  // The list is rebuilt on every call, so choose sees the fourth, free entry only while the
  // president role is set.
  std::vector<MessageTemplate> templates{
      {QStringLiteral("Information générale"), QStringLiteral("Bonjour, nous vous informons que ")},
      {QStringLiteral("Réunion"), QStringLiteral("Bonjour, nous vous informons qu’une réunion est prévue. ")},
      {QStringLiteral("Créance"),
       QStringLiteral("Bonjour, nous vous informons qu’une somme reste à régler concernant votre enfant. ")},
  };
  // The free message's text is empty, so choosing it clears the message.
  if (role == models::UserRole::president) templates.push_back({QStringLiteral("Message personnalisé"), QString()});
  return templates;
}

QStringList templateLabels(models::UserRole role) {
  QStringList labels;
  for (const MessageTemplate& t : templatesFor(role)) labels << t.label;
  return labels;
}

QString guardianNumber(const QString& guardianPhone) {
  QString number;
  for (const QChar c : guardianPhone)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+')) number += c;
  // Example: "+33 6-12" keeps "+33612", then loses its plus to give "33612"; "+" alone gives an
  // empty text.
  const qsizetype plus = number.indexOf(QLatin1Char('+'));
  if (plus >= 0) number.remove(plus, 1);
  return number;
}

QString messageFor(const QString& fullName, const QString& message) {
  const QString trimmed = models::text::trimmed(message);
  // Example: name "A B" with message "hi" gives "Bonjour, concernant A B. hi"; an empty message
  // gives "Bonjour, concernant A B.".
  return trimmed.isEmpty() ? QStringLiteral("Bonjour, concernant ") + fullName + QStringLiteral(".")
                           : QStringLiteral("Bonjour, concernant ") + fullName + QStringLiteral(". ") + trimmed;
}

QByteArray encodeComponent(const QString& text) {
  return text.toUtf8().toPercentEncoding(QByteArrayLiteral("!~*'()"));
}

QUrl chatLink(const QString& endpoint, const QString& number, const QString& text) {
  QString base = endpoint;
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return QUrl::fromEncoded(base.toUtf8() + '/' + number.toUtf8() + "?text=" + encodeComponent(text), QUrl::StrictMode);
}

QString linkEndpoint(const services::Session& session) { return session.settings().messagingLinkEndpoint; }

// m_role is declared before m_message, so it already holds president when this initialiser runs.
MessageChoice::MessageChoice() : m_message(templatesFor(m_role).front().text) {}

bool MessageChoice::setRole(int role) {
  if (role < 0 || role >= static_cast<int>(models::kUserRoles.size())) return false;
  m_role = static_cast<models::UserRole>(role);
  m_templateIndex = 0;
  // Any accepted role, even the current one, starts over on the first template.
  m_message = templatesFor(m_role).front().text;
  return true;
}

bool MessageChoice::choose(int index) {
  const auto templates = templatesFor(m_role);
  if (index < 0 || index >= static_cast<int>(templates.size())) return false;
  m_templateIndex = index;
  m_message = templates[static_cast<std::size_t>(index)].text;
  return true;
}

bool MessageChoice::setMessage(const QString& message) {
  if (message == m_message) return false;
  m_message = message;
  return true;
}

}  // namespace pages::messaging
