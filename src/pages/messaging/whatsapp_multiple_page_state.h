/*
 * Declares the several-chats page state that QML binds to. Members come in through the students
 * property, and the role and template pick a message held by a MessageChoice. The selection lives
 * here as a set of ids that the rows model reads back through isSelected. selectionChanged drives
 * the count, the header and the button texts together.
 */
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "models/student.h"
#include "pages/messaging/whatsapp_messages.h"
#include "pages/messaging/whatsapp_rows_model.h"
#include "pages/components/session_access.h"

namespace pages {

// Several guardians at once: the members with a usable number, the selection, one
// common message and one link per selected guardian.
class WhatsAppMultiplePageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList students READ studentList WRITE setStudentList NOTIFY studentsChanged)
  Q_PROPERTY(int role READ roleIndex WRITE setRoleIndex NOTIFY roleChanged)
  Q_PROPERTY(QStringList templateLabels READ templateLabels NOTIFY roleChanged)
  Q_PROPERTY(int templateIndex READ templateIndex NOTIFY messageChanged)
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
  Q_PROPERTY(pages::WhatsAppRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
  Q_PROPERTY(QString headerText READ headerText NOTIFY selectionChanged)
  Q_PROPERTY(QString sendText READ sendText NOTIFY selectionChanged)

 public:
  explicit WhatsAppMultiplePageState(QObject* parent = nullptr);

  // Returns every member given, including those not listed.
  QVariantList studentList() const;
  void setStudentList(const QVariantList& students);
  // Refilters, empties the selection and resets the rows; both the students and selection signals
  // follow.
  void setStudents(std::vector<models::Student> students);
  // The members listed: those whose guardian number holds a digit, in their order.
  const std::vector<models::Student>& listed() const { return m_listed; }
  // The role's enum value, which setRoleIndex checks against kUserRoles.
  int roleIndex() const { return static_cast<int>(m_choice.role()); }
  void setRoleIndex(int role);
  QStringList templateLabels() const { return m_choice.labels(); }
  int templateIndex() const { return m_choice.templateIndex(); }
  const QString& message() const { return m_choice.message(); }
  void setMessage(const QString& message) {
    if (m_choice.setMessage(message)) Q_EMIT messageChanged();
  }
  // { studentId, name, detail, selected } per listed member.
  WhatsAppRowsModel* rows() const { return m_rows; }
  int selectedCount() const { return static_cast<int>(m_selection.size()); }
  QString headerText() const;
  QString sendText() const;
  // The rows model calls this for each line's selected role.
  bool isSelected(const QString& id) const { return m_selection.contains(id); }

  Q_INVOKABLE void chooseTemplate(int index);
  Q_INVOKABLE void toggleStudent(const QString& id);
  Q_INVOKABLE void selectAll();
  Q_INVOKABLE void clearSelection();
  Q_INVOKABLE void sendMessages();

 Q_SIGNALS:
  void studentsChanged();
  // Also makes templateLabels be read again.
  void roleChanged();
  // Carries templateIndex as well as message.
  void messageChanged();
  void selectionChanged();

 private:
  QCoro::Task<void> openAll(std::vector<QUrl> links);

  std::vector<models::Student> m_students;
  // Its address is handed to m_rows, which reads it until the next reset.
  std::vector<models::Student> m_listed;
  messaging::MessageChoice m_choice;
  // Member ids; emptied whenever the members are replaced.
  QSet<QString> m_selection;
  // Owned by this state as its Qt child.
  WhatsAppRowsModel* m_rows;
};

}  // namespace pages
