#include "pages/grades/grades_rows_model.h"

#include "pages/grades/grades_page_state.h"
#include "pages/members/students_page_state.h"

namespace pages {

int GradesRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_students.size());
}

QVariant GradesRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const models::Student& s = m_students[static_cast<std::size_t>(index.row())];
  switch (role) {
    case IdRole:
      return s.id;
    case TitleRole:
      return s.fullName();
    case SubtitleRole:
      return grades::cardSubtitle(s);
    case InitialRole:
      return members::avatarInitial(s);
    default:
      return {};
  }
}

QHash<int, QByteArray> GradesRowsModel::roleNames() const {
  return {{IdRole, "studentId"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {InitialRole, "initial"}};
}

void GradesRowsModel::setStudents(std::vector<models::Student> students) {
  beginResetModel();
  m_students = std::move(students);
  endResetModel();
}

}  // namespace pages
