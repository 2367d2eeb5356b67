/*
 * Serves the grades list's cards from a held copy of the members and a list of shown positions
 * into it. reset swaps in both in one model reset and hands back the old members. show changes
 * only the positions, through showLines. value builds each card's text from the row's member when
 * the view asks for it.
 */
#include "pages/grades/grades_rows_model.h"

#include <utility>

#include "pages/grades/grades_page_state.h"
#include "pages/members/students_page_state.h"

namespace pages {

GradesRowsModel::GradesRowsModel(QObject* parent)
    : RoleListModel({{IdRole, "studentId"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {InitialRole, "initial"}},
                    parent) {}

QVariant GradesRowsModel::value(int row, int role) const {
  // The row goes through m_shown to reach a member: with m_shown {0, 3}, row 1 reads m_members[3].
  const models::Student& s = m_members[static_cast<std::size_t>(m_shown[static_cast<std::size_t>(row)])];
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

std::vector<models::Student> GradesRowsModel::reset(std::vector<models::Student> members, std::vector<int> shown) {
  beginResetModel();
  std::vector<models::Student> replaced = std::exchange(m_members, std::move(members));
  m_shown = std::move(shown);
  endResetModel();
  return replaced;
}

void GradesRowsModel::show(const std::vector<int>& shown) { showLines(m_shown, shown); }

std::vector<models::Student> GradesRowsModel::students() const {
  std::vector<models::Student> out;
  out.reserve(m_shown.size());
  for (int at : m_shown) out.push_back(m_members[static_cast<std::size_t>(at)]);
  return out;
}

}  // namespace pages
