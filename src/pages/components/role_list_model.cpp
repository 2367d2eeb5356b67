/*
 * Implements the shared list model. data and rowMap ask the subclass's value only for a row within
 * count and a role from the name table. showLines compares two ascending line lists and applies
 * the difference as grouped row removals and insertions.
 */
#include "pages/components/role_list_model.h"

namespace pages {

QVariant RoleListModel::data(const QModelIndex& index, int role) const {
  // Roles outside the table give an empty variant, so value never receives an unknown role.
  if (!index.isValid() || index.row() < 0 || index.row() >= count() || !m_names.contains(role)) return {};
  return value(index.row(), role);
}

QVariantMap RoleListModel::rowMap(int row) const {
  QVariantMap line;
  if (row < 0 || row >= count()) return line;
  for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
    line.insert(QString::fromLatin1(it.value()), value(row, it.key()));
  return line;
}

void RoleListModel::showLines(std::vector<int>& shown, const std::vector<int>& next) {
  // Both lists ascend: walk them together.
  std::size_t row = 0;
  std::size_t from = 0;
  while (from < next.size() || row < shown.size()) {
    if (row < shown.size() && (from >= next.size() || shown[row] < next[from])) {
      std::size_t end = row;
      while (end < shown.size() && (from >= next.size() || shown[end] < next[from])) ++end;
      beginRemoveRows({}, static_cast<int>(row), static_cast<int>(end) - 1);
      // row stays put after a removal because the following entries shift down into it.
      shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(row), shown.begin() + static_cast<std::ptrdiff_t>(end));
      endRemoveRows();
    } else if (row >= shown.size() || next[from] < shown[row]) {
      std::size_t end = from;
      while (end < next.size() && (row >= shown.size() || next[end] < shown[row])) ++end;
      beginInsertRows({}, static_cast<int>(row), static_cast<int>(row + end - from) - 1);
      shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(row), next.begin() + static_cast<std::ptrdiff_t>(from),
                   next.begin() + static_cast<std::ptrdiff_t>(end));
      endInsertRows();
      // Skips the inserted entries so they are not compared again.
      row += end - from;
      from = end;
    } else {
      ++row;
      ++from;
    }
  }
}

QVariantList RoleListModel::rowMaps() const {
  QVariantList rows;
  rows.reserve(count());
  for (int row = 0; row < count(); ++row) rows.append(rowMap(row));
  return rows;
}

}  // namespace pages
