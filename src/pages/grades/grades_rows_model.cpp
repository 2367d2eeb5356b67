#include "pages/grades/grades_rows_model.h"

#include "pages/grades/grades_page_state.h"
#include "pages/members/students_page_state.h"

namespace pages {

GradesRowsModel::GradesRowsModel(QObject* parent)
    : RoleListModel({{IdRole, "studentId"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {InitialRole, "initial"}},
                    parent) {}

QVariant GradesRowsModel::value(int row, int role) const {
  const models::Student& s = m_students[static_cast<std::size_t>(row)];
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

void GradesRowsModel::setStudents(std::vector<models::Student> students) {
  beginResetModel();
  m_students = std::move(students);
  endResetModel();
}

}  // namespace pages
