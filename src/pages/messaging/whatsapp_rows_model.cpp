/*
 * Lists the members a page hands over, with an id-to-row index so that a selection change can
 * redraw a single line. The selected role is asked of the page on every read.
 */
#include "pages/messaging/whatsapp_rows_model.h"

namespace pages {

WhatsAppRowsModel::WhatsAppRowsModel(SelectedOf selectedOf, QObject* parent)
    : RoleListModel({{IdRole, "studentId"}, {NameRole, "name"}, {DetailRole, "detail"}, {SelectedRole, "selected"}},
                    parent),
      m_selectedOf(std::move(selectedOf)) {}

void WhatsAppRowsModel::reset(const std::vector<models::Student>* students) {
  beginResetModel();
  m_students = students;
  m_index.clear();
  if (m_students) {
    m_index.reserve(static_cast<qsizetype>(m_students->size()));
    // With duplicate ids the later row wins, so refresh redraws that row alone.
    for (std::size_t i = 0; i < m_students->size(); ++i) m_index.insert((*m_students)[i].id, static_cast<int>(i));
  }
  endResetModel();
}

void WhatsAppRowsModel::refresh(const QString& id) {
  const int row = m_index.value(id, -1);
  // An id not in the list redraws nothing.
  if (row < 0) return;
  const QModelIndex at = index(row);
  Q_EMIT dataChanged(at, at, {SelectedRole});
}

void WhatsAppRowsModel::refreshAll() {
  // An empty list has no index(0), so nothing is sent.
  if (count() > 0) Q_EMIT dataChanged(index(0), index(count() - 1), {SelectedRole});
}

QVariant WhatsAppRowsModel::value(int row, int role) const {
  const models::Student& s = (*m_students)[static_cast<std::size_t>(row)];
  switch (role) {
    case IdRole:
      return s.id;
    case NameRole:
      return s.fullName();
    case DetailRole:
      // Example: no guardian name and phone P shows "Tuteur non renseigné • P".
      return (s.guardianName.isEmpty() ? QStringLiteral("Tuteur non renseigné") : s.guardianName) +
             QStringLiteral(" • ") + s.guardianPhone;
    case SelectedRole:
      return m_selectedOf(s.id);
    default:
      return {};
  }
}

}  // namespace pages
