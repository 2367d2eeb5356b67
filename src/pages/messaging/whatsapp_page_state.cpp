/*
 * Runs the one-guardian chat page. The shown texts come from the member held, and a MessageChoice
 * keeps the message. openWhatsApp turns the guardian's number, the member's name and the message
 * into one link, handed to the system's URL launcher.
 */
#include "pages/messaging/whatsapp_page_state.h"

#include <QPointer>

#include "models/text_rules.h"
#include "pages/components/snackbar.h"
#include "pages/messaging/whatsapp_messages.h"
#include "platform/system/system_services.h"

namespace pages {

WhatsAppPageState::WhatsAppPageState(QObject* parent) : QObject(parent) {}

void WhatsAppPageState::setRoleIndex(int role) {
  if (!m_choice.setRole(role)) return;
  Q_EMIT roleChanged();
  Q_EMIT messageChanged();
}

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
  if (m_choice.choose(index)) Q_EMIT messageChanged();
}

void WhatsAppPageState::openWhatsApp() {
  const QString number = phone();
  // A phone with no digit, or holding just one plus, cleans to an empty number and stops here.
  if (number.isEmpty()) {
    Snackbar::instance().show(QStringLiteral("Aucun numéro de tuteur renseigné."));
    return;
  }
  open(messaging::chatLink(messaging::linkEndpoint(session()), number, messaging::messageFor(name(), m_choice.message())));
}

QCoro::Task<void> WhatsAppPageState::open(QUrl link) {
  // The failure message is shown only if this state still exists when the launcher answers.
  QPointer<WhatsAppPageState> self(this);
  bool opened = false;
  try {
    opened = co_await platform::system::SystemServices::urlLauncher()->openUrl(link);
  } catch (...) {
    // A launcher that fails counts as one that could not open the link.
    opened = false;
  }
  // A false answer and a thrown exception both end in this one message.
  if (self && !opened) Snackbar::instance().show(QStringLiteral("Impossible d’ouvrir WhatsApp."));
}

}  // namespace pages
