/*
 * Runs the several-chats page. setStudents keeps the members whose guardian number holds a digit.
 * The selection holds their ids, and WhatsAppRowsModel shows them, asking isSelected for each
 * line. sendMessages builds one link per selected listed member and opens the links in turn. The
 * rows model reads m_listed through a pointer, so the list is refilled before the model's reset,
 * and each selection change is followed by a refresh of the lines it touched.
 */
#include "pages/messaging/whatsapp_multiple_page_state.h"

#include <QPointer>

#include "pages/components/snackbar.h"
#include "pages/members/student_value.h"
#include "pages/messaging/whatsapp_messages.h"
#include "platform/system/system_services.h"

namespace pages {

namespace {

// A number without a digit would open a chat with nobody.
bool hasUsableNumber(const models::Student& s) {
  // Example: "n/a" cleans to an empty number and "+" loses its only sign, so neither member is
  // listed.
  for (const QChar c : messaging::guardianNumber(s.guardianPhone))
    if (c.isDigit()) return true;
  return false;
}

}  // namespace

WhatsAppMultiplePageState::WhatsAppMultiplePageState(QObject* parent)
    : QObject(parent), m_rows(new WhatsAppRowsModel([this](const QString& id) { return isSelected(id); }, this)) {}

QVariantList WhatsAppMultiplePageState::studentList() const { return StudentValue::toList(m_students); }

void WhatsAppMultiplePageState::setStudentList(const QVariantList& students) {
  setStudents(StudentValue::fromList(students));
}

void WhatsAppMultiplePageState::setStudents(std::vector<models::Student> students) {
  m_students = std::move(students);
  m_listed.clear();
  for (const models::Student& s : m_students)
    if (hasUsableNumber(s)) m_listed.push_back(s);
  // Ids chosen among the previous members are dropped with them.
  m_selection.clear();
  m_rows->reset(&m_listed);
  Q_EMIT studentsChanged();
  Q_EMIT selectionChanged();
}

void WhatsAppMultiplePageState::setRoleIndex(int role) {
  if (!m_choice.setRole(role)) return;
  // A role change also replaces the message, hence both signals.
  Q_EMIT roleChanged();
  Q_EMIT messageChanged();
}

void WhatsAppMultiplePageState::chooseTemplate(int index) {
  if (m_choice.choose(index)) Q_EMIT messageChanged();
}

QString WhatsAppMultiplePageState::headerText() const {
  return QString::number(selectedCount()) + QStringLiteral(" élève(s) sélectionné(s)");
}

QString WhatsAppMultiplePageState::sendText() const {
  return QStringLiteral("OUVRIR ") + QString::number(selectedCount()) + QStringLiteral(" CONVERSATION(S) WHATSAPP");
}

void WhatsAppMultiplePageState::toggleStudent(const QString& id) {
  // QSet::remove returns false when the id was absent, so this one line both unselects and
  // selects.
  if (!m_selection.remove(id)) m_selection.insert(id);
  m_rows->refresh(id);
  Q_EMIT selectionChanged();
}

void WhatsAppMultiplePageState::selectAll() {
  m_selection.clear();
  for (const models::Student& s : m_listed) m_selection.insert(s.id);
  m_rows->refreshAll();
  Q_EMIT selectionChanged();
}

void WhatsAppMultiplePageState::clearSelection() {
  m_selection.clear();
  m_rows->refreshAll();
  Q_EMIT selectionChanged();
}

void WhatsAppMultiplePageState::sendMessages() {
  std::vector<QUrl> links;
  const QString endpoint = messaging::linkEndpoint(session());
  // Links follow the listed order, not the order of selection, and each member's full name goes
  // into that member's own copy of the common message.
  for (const models::Student& s : m_listed)
    if (m_selection.contains(s.id))
      links.push_back(messaging::chatLink(endpoint, messaging::guardianNumber(s.guardianPhone),
                                          messaging::messageFor(s.fullName(), m_choice.message())));
  if (links.empty()) {
    Snackbar::instance().show(QStringLiteral("Sélectionnez au moins un parent avec un numéro."));
    return;
  }
  // The task is not awaited: sendMessages returns while the chats are still opening.
  openAll(std::move(links));
}

QCoro::Task<void> WhatsAppMultiplePageState::openAll(std::vector<QUrl> links) {
  // One chat after the other; answers are not shown, and a failing launcher does not
  // stop the next guardians.
  const auto launcher = platform::system::SystemServices::urlLauncher();
  for (const QUrl& link : links) {
    try {
      co_await launcher->openUrl(link);
    } catch (...) {
    }
  }
}

}  // namespace pages
