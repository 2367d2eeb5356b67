#pragma once

#include <QtQml/qqmlregistration.h>

#include <QString>
#include <functional>
#include <vector>

#include "models/student.h"
#include "pages/components/role_list_model.h"

namespace pages {

// A choice of the club's members, as a drop-down lists them: the member and the text
// that names them, made when the list asks for it.
class StudentChoicesModel : public RoleListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by a page")

 public:
  enum Role { IdRole = Qt::UserRole + 1, TextRole };

  using TextOf = std::function<QString(const models::Student&)>;

  explicit StudentChoicesModel(TextOf textOf, QObject* parent = nullptr);

  // Offers `students`, which outlive this model or the next reset.
  void reset(const std::vector<models::Student>* students);

 protected:
  int count() const override { return m_students ? static_cast<int>(m_students->size()) : 0; }
  QVariant value(int row, int role) const override;

 private:
  TextOf m_textOf;
  const std::vector<models::Student>* m_students = nullptr;
};

}  // namespace pages
