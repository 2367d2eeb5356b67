#pragma once

#include <QtQml/qqmlregistration.h>

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

#include "models/student.h"
#include "pages/components/role_list_model.h"

namespace pages {

// The guardians' lines of the several-chats page, one per listed member. Whether a
// line is selected stays with the page's state, which this model asks; a toggle
// redraws that line alone.
class WhatsAppRowsModel : public RoleListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the several-chats page")

 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, DetailRole, SelectedRole };

  using SelectedOf = std::function<bool(const QString& id)>;

  explicit WhatsAppRowsModel(SelectedOf selectedOf, QObject* parent = nullptr);

  // Shows `students`, which outlive this model or the next reset.
  void reset(const std::vector<models::Student>* students);
  // The selection of that member moved.
  void refresh(const QString& id);
  // The whole selection moved.
  void refreshAll();

 protected:
  int count() const override { return m_students ? static_cast<int>(m_students->size()) : 0; }
  QVariant value(int row, int role) const override;

 private:
  SelectedOf m_selectedOf;
  const std::vector<models::Student>* m_students = nullptr;
  QHash<QString, int> m_index;
};

}  // namespace pages
