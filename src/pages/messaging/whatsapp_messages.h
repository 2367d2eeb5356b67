#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

#include "models/user_role.h"

// The messaging pages' rules: the templates of each role, the guardian's number, the
// text for one member and the click-to-chat link.
namespace services {
class Session;
}

namespace pages::messaging {

struct MessageTemplate {
  QString label;
  QString text;
};

// Every officer has the first three; only the president writes a free message.
std::vector<MessageTemplate> templatesFor(models::UserRole role);
QStringList templateLabels(models::UserRole role);

// The sender's role, the template chosen and the message as written, which both
// messaging pages keep alike. A page opens on the first template of its role.
class MessageChoice {
 public:
  MessageChoice();
  models::UserRole role() const { return m_role; }
  int templateIndex() const { return m_templateIndex; }
  const QString& message() const { return m_message; }
  QStringList labels() const { return templateLabels(m_role); }
  // False, and nothing changes, for an index out of range.
  bool setRole(int role);
  bool choose(int index);
  // False when the text is the same.
  bool setMessage(const QString& message);

 private:
  models::UserRole m_role = models::UserRole::president;
  int m_templateIndex = 0;
  QString m_message;
};
// Digits and "+" kept, then the first remaining "+" taken out.
QString guardianNumber(const QString& guardianPhone);
// "Bonjour, concernant <name>." or "Bonjour, concernant <name>. <message>", the
// message trimmed.
QString messageFor(const QString& fullName, const QString& message);
// The UTF-8 bytes, each one but a letter, a digit or - _ . ! ~ * ' ( ) as %XX.
QByteArray encodeComponent(const QString& text);
// <endpoint>/<number>?text=<encoded text>.
QUrl chatLink(const QString& endpoint, const QString& number, const QString& text);
// The deployment's click-to-chat endpoint.
QString linkEndpoint(const services::Session& session);

}  // namespace pages::messaging
