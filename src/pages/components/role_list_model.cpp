#include "pages/components/role_list_model.h"

namespace pages {

QVariant RoleListModel::data(const QModelIndex& index, int role) const {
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

QVariantList RoleListModel::rowMaps() const {
  QVariantList rows;
  rows.reserve(count());
  for (int row = 0; row < count(); ++row) rows.append(rowMap(row));
  return rows;
}

}  // namespace pages
