/*
 * Lists members from a vector held by pointer, not a copy; reset points it at another vector.
 * value gives the id for IdRole and m_textOf's text for any other role.
 */
#include "pages/members/student_choices_model.h"

namespace pages {

StudentChoicesModel::StudentChoicesModel(TextOf textOf, QObject* parent)
    : RoleListModel({{IdRole, "studentId"}, {TextRole, "text"}}, parent), m_textOf(std::move(textOf)) {}

void StudentChoicesModel::reset(const std::vector<models::Student>* students) {
  beginResetModel();
  m_students = students;
  endResetModel();
}

QVariant StudentChoicesModel::value(int row, int role) const {
  const models::Student& s = (*m_students)[static_cast<std::size_t>(row)];
  return role == IdRole ? s.id : m_textOf(s);
}

}  // namespace pages
