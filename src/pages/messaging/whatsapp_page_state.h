/*
 * Declares the one-guardian page state bound from QML. Setting the student updates the name and
 * guardian texts through studentChanged, and the role and template feed a MessageChoice.
 * openWhatsApp starts an asynchronous open whose failure ends in a snackbar.
 */
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "pages/messaging/whatsapp_messages.h"
#include "pages/members/student_value.h"
#include "pages/components/session_access.h"

namespace pages {

// One member's guardian: a template, the message and the link that opens the chat.
class WhatsAppPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::StudentValue student MEMBER m_student NOTIFY studentChanged)
  Q_PROPERTY(int role READ roleIndex WRITE setRoleIndex NOTIFY roleChanged)
  Q_PROPERTY(QStringList templateLabels READ templateLabels NOTIFY roleChanged)
  Q_PROPERTY(int templateIndex READ templateIndex NOTIFY messageChanged)
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
  Q_PROPERTY(QString name READ name NOTIFY studentChanged)
  Q_PROPERTY(QString guardianText READ guardianText NOTIFY studentChanged)
  Q_PROPERTY(QString phoneText READ phoneText NOTIFY studentChanged)

 public:
  explicit WhatsAppPageState(QObject* parent = nullptr);

  // Emits even when the same student is set again.
  void setStudent(const StudentValue& student) { m_student = student; Q_EMIT studentChanged(); }
  int roleIndex() const { return static_cast<int>(m_choice.role()); }
  // An out-of-range role is ignored, with no signal.
  void setRoleIndex(int role);
  QStringList templateLabels() const { return m_choice.labels(); }
  int templateIndex() const { return m_choice.templateIndex(); }
  const QString& message() const { return m_choice.message(); }
  // Emits only when the text differs, so a binding that writes back the same text stops there.
  void setMessage(const QString& message) {
    if (m_choice.setMessage(message)) Q_EMIT messageChanged();
  }
  // The member's full name, which also goes into the greeting.
  QString name() const { return m_student.fullName(); }
  QString guardianText() const;
  QString phoneText() const;
  // The guardian's number as the link carries it.
  QString phone() const;

  // The template's text replaces the message.
  Q_INVOKABLE void chooseTemplate(int index);
  // Shows a snackbar instead of opening when the cleaned number is empty.
  Q_INVOKABLE void openWhatsApp();

 Q_SIGNALS:
  void studentChanged();
  void roleChanged();
  void messageChanged();

 private:
  // Takes the link by value, so the coroutine keeps its own copy while it waits.
  QCoro::Task<void> open(QUrl link);

  StudentValue m_student;
  messaging::MessageChoice m_choice;
};

}  // namespace pages
