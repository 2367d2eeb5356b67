/*
 * Turns the page's members into one flat list of grade headings, age-block headings and member
 * rows for a QML list view, and filters that list without regrouping. reset builds m_lines once
 * from groupIndices, with each line pointing to its heading by position. shownFor then picks the
 * positions to show and the heading counts for a query. filter recomputes that pick and applies it
 * to the shown rows, and value reads each row back through m_shown. The model holds only a pointer
 * to the member vector, so it must be reset after that vector changes.
 */
#include "pages/members/students_rows_model.h"

#include <utility>

#include "pages/members/students_page_state.h"

namespace pages {

StudentsRowsModel::StudentsRowsModel(QObject* parent)
    : RoleListModel({{KindRole, "kind"},
                     {IdRole, "studentId"},
                     {TitleRole, "title"},
                     {SubtitleRole, "subtitle"},
                     {CountRole, "count"},
                     {IconRole, "icon"},
                     {InitialRole, "initial"},
                     {PhotoRole, "photo"}},
                    parent) {}

// A null pointer gives a model with no lines.
void StudentsRowsModel::reset(const std::vector<models::Student>* students, const QString& query, const QDate& today) {
  beginResetModel();
  m_students = students;
  m_today = today;
  m_searchKeys.clear();
  m_labels.clear();
  m_lines.clear();
  if (m_students) {
    for (const members::IndexSection& section : members::groupIndices(*m_students, today)) {
      const int grade = static_cast<int>(m_lines.size());
      // A grade line carries its label's position in m_labels and has no heading. A block line
      // points to its grade line, and a member line points to its block line and to its member's
      // position.
      m_lines.push_back({Kind::Grade, false, static_cast<int>(m_labels.size()), -1, -1});
      m_labels.append(section.label);
      for (const auto& [minors, block] : section.blocks) {
        const int heading = static_cast<int>(m_lines.size());
        m_lines.push_back({Kind::Block, minors, -1, -1, grade});
        for (std::size_t i : block) m_lines.push_back({Kind::Member, minors, -1, static_cast<int>(i), heading});
      }
    }
  }
  // The search keys were cleared above and are lowered again only when the query is non-empty.
  lowerSearchKeys(query);
  Shown shown = shownFor(query);
  m_shown = std::move(shown.lines);
  m_counts = std::move(shown.counts);
  m_listedCount = shown.members;
  endResetModel();
}

StudentsRowsModel::Shown StudentsRowsModel::shownFor(const QString& query) const {
  Shown shown;
  // counts runs parallel to m_lines, and only heading entries are ever raised.
  shown.counts.assign(m_lines.size(), 0);
  std::vector<char> matched;
  // With no query, matched stays empty and every member counts as matched.
  if (!query.isEmpty() && m_students) {
    matched.assign(m_students->size(), 0);
    for (std::size_t i = 0; i < m_students->size(); ++i) matched[i] = members::matches(m_searchKeys[i], query);
  }
  for (const Line& line : m_lines) {
    if (line.kind != Kind::Member || (!matched.empty() && !matched[static_cast<std::size_t>(line.student)])) continue;
    ++shown.counts[static_cast<std::size_t>(line.heading)];
    ++shown.counts[static_cast<std::size_t>(m_lines[static_cast<std::size_t>(line.heading)].heading)];
    ++shown.members;
  }
  // A heading shows with a member below it; a member when it matched.
  for (std::size_t at = 0; at < m_lines.size(); ++at) {
    const Line& line = m_lines[at];
    const bool show = line.kind == Kind::Member ? matched.empty() || matched[static_cast<std::size_t>(line.student)]
                                                : shown.counts[at] > 0;
    if (show) shown.lines.push_back(static_cast<int>(at));
  }
  return shown;
}

void StudentsRowsModel::lowerSearchKeys(const QString& query) {
  // Lowered once, at the first search after a read.
  if (query.isEmpty() || !m_searchKeys.empty() || !m_students) return;
  m_searchKeys.reserve(m_students->size());
  for (const models::Student& s : *m_students) m_searchKeys.push_back(members::searchKeys(s));
}

void StudentsRowsModel::filter(const QString& query) {
  lowerSearchKeys(query);
  Shown next = shownFor(query);
  // New lines read the new counts; the headings that stay say theirs changed below.
  const std::vector<int> before = std::exchange(m_counts, std::move(next.counts));
  // Both lists are in the grouping's order.
  showLines(m_shown, next.lines);
  // The headings that stayed (a heading shows while it counts a member) tell their
  // new count.
  for (std::size_t at = 0; at < m_shown.size(); ++at) {
    const auto line = static_cast<std::size_t>(m_shown[at]);
    // A heading whose earlier count was zero was hidden and has just been inserted. So only
    // headings shown both before and now get dataChanged, and only when their count moved.
    if (m_lines[line].kind != Kind::Member && before[line] > 0 && before[line] != m_counts[line]) {
      const QModelIndex changed = index(static_cast<int>(at));
      Q_EMIT dataChanged(changed, changed, {CountRole});
    }
  }
  m_listedCount = next.members;
}

std::vector<models::Student> StudentsRowsModel::listed() const {
  std::vector<models::Student> out;
  if (!m_students) return out;
  // In the order of the members read, not the grouping's.
  std::vector<char> shown(m_students->size(), 0);
  for (int at : m_shown) {
    const Line& line = m_lines[static_cast<std::size_t>(at)];
    if (line.kind == Kind::Member) shown[static_cast<std::size_t>(line.student)] = 1;
  }
  out.reserve(static_cast<std::size_t>(m_listedCount));
  for (std::size_t i = 0; i < m_students->size(); ++i)
    if (shown[i]) out.push_back((*m_students)[i]);
  return out;
}

QVariant StudentsRowsModel::value(int row, int role) const {
  // row is a position in m_shown, which maps it to its line in m_lines; counts are read by that
  // line position.
  const auto at = static_cast<std::size_t>(m_shown[static_cast<std::size_t>(row)]);
  const Line& line = m_lines[at];
  switch (line.kind) {
    case Kind::Grade:
      switch (role) {
        case KindRole:
          return QStringLiteral("grade");
        case TitleRole:
          return m_labels[line.label];
        case CountRole:
          // A grade heading shows its count as "n élève(s)", while a block heading shows a bare
          // number.
          return members::countText(m_counts[at]);
        default:
          return QString();
      }
    case Kind::Block:
      switch (role) {
        case KindRole:
          return QStringLiteral("block");
        case TitleRole:
          return line.minors ? QStringLiteral("MINEURS") : QStringLiteral("ADULTES");
        case SubtitleRole:
          return line.minors ? QStringLiteral("Moins de 18 ans") : QStringLiteral("18 ans et plus");
        case IconRole:
          return line.minors ? QStringLiteral("child_care") : QStringLiteral("person");
        case CountRole:
          return QString::number(m_counts[at]);
        default:
          return QString();
      }
    case Kind::Member:
      break;
  }
  const models::Student& s = (*m_students)[static_cast<std::size_t>(line.student)];
  switch (role) {
    case KindRole:
      return QStringLiteral("member");
    case IdRole:
      return s.id;
    case TitleRole:
      return s.fullName();
    case SubtitleRole:
      return members::tileSubtitle(s, m_today);
    case InitialRole:
      return members::avatarInitial(s);
    case PhotoRole:
      return members::networkPhoto(s);
    default:
      return QString();
  }
}

}  // namespace pages
