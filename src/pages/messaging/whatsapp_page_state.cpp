#include "pages/messaging/whatsapp_page_state.h"

#include <QPointer>

#include "models/text_rules.h"
#include "pages/components/snackbar.h"
#include "pages/messaging/whatsapp_messages.h"
#include "platform/system/system_services.h"

namespace pages {

WhatsAppPageState::WhatsAppPageState(QObject* parent) : QObject(parent) {
  m_message = messaging::templatesFor(m_role).front().text;
}

void WhatsAppPageState::setRoleIndex(int role) {
  if (role < 0 || role >= static_cast<int>(models::kUserRoles.size())) return;
  m_role = static_cast<models::UserRole>(role);
  // The page opens on the first template of the role.
  m_templateIndex = 0;
  m_message = messaging::templatesFor(m_role).front().text;
  Q_EMIT roleChanged();
  Q_EMIT messageChanged();
}

QStringList WhatsAppPageState::templateLabels() const { return messaging::templateLabels(m_role); }

QString WhatsAppPageState::guardianText() const {
  const QString name = m_student.student().guardianName;
  return QStringLiteral("Tuteur : ") + (name.isEmpty() ? QStringLiteral("Non renseigné") : name);
}

QString WhatsAppPageState::phoneText() const {
  const QString phone = m_student.student().guardianPhone;
  return QStringLiteral("Téléphone : ") + (phone.isEmpty() ? QStringLiteral("Non renseigné") : phone);
}

QString WhatsAppPageState::phone() const { return messaging::guardianNumber(m_student.student().guardianPhone); }

void WhatsAppPageState::chooseTemplate(int index) {
  const auto templates = messaging::templatesFor(m_role);
  if (index < 0 || index >= static_cast<int>(templates.size())) return;
  m_templateIndex = index;
  m_message = templates[static_cast<std::size_t>(index)].text;
  Q_EMIT messageChanged();
}

void WhatsAppPageState::openWhatsApp() {
  const QString number = phone();
  if (number.isEmpty()) {
    Snackbar::instance().show(QStringLiteral("Aucun numéro de tuteur renseigné."));
    return;
  }
  open(messaging::chatLink(messaging::linkEndpoint(), number, messaging::messageFor(name(), m_message)));
}

QCoro::Task<void> WhatsAppPageState::open(QUrl link) {
  QPointer<WhatsAppPageState> self(this);
  bool opened = false;
  try {
    opened = co_await platform::system::SystemServices::urlLauncher()->openUrl(link);
  } catch (...) {
    // A launcher that fails counts as one that could not open the link.
    opened = false;
  }
  if (self && !opened) Snackbar::instance().show(QStringLiteral("Impossible d’ouvrir WhatsApp."));
}

}  // namespace pages
