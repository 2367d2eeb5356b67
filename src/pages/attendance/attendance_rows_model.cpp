/*
 * Presents the attendance sheet's lines to QML. Each line's id and name are held here, while its
 * status label, colour and choice are asked of the page's state through m_statusOf every time a
 * view reads them. Lines are built with lines(), possibly off the window's thread, and installed
 * by setLines. Nothing here notices a status change, so the page must call refresh or refreshAll
 * after each one.
 */
#include "pages/attendance/attendance_rows_model.h"

#include <utility>

#include "pages/attendance/attendance_status.h"

namespace pages {

// The role names given here are the ones QML delegates read.
AttendanceRowsModel::AttendanceRowsModel(StatusOf statusOf, QObject* parent)
    : RoleListModel({{IdRole, "studentId"},
                     {NameRole, "name"},
                     {StatusLabelRole, "statusLabel"},
                     {StatusColorRole, "statusColor"},
                     {ChoiceRole, "choice"}},
                    parent),
      m_statusOf(std::move(statusOf)) {}

// Only the three status roles consult m_statusOf; id and name come from the stored row.
QVariant AttendanceRowsModel::value(int at, int role) const {
  const Row& row = m_rows[static_cast<std::size_t>(at)];
  switch (role) {
    case IdRole:
      return row.id;
    case NameRole:
      return row.name;
    case StatusLabelRole:
      return attendance::statusLabel(m_statusOf(row.id));
    case ChoiceRole:
      return attendance::choiceOf(m_statusOf(row.id));
    case StatusColorRole:
      return attendance::statusColor(m_statusOf(row.id));
    default:
      return {};
  }
}

AttendanceRowsModel::Lines AttendanceRowsModel::lines(std::vector<Row> rows) {
  Lines made{std::move(rows), {}};
  made.index.reserve(static_cast<qsizetype>(made.rows.size()));
  // A member id listed twice keeps its later position in the index, so indexOf finds only that
  // line.
  for (std::size_t i = 0; i < made.rows.size(); ++i) made.index.insert(made.rows[i].id, static_cast<int>(i));
  return made;
}

AttendanceRowsModel::Lines AttendanceRowsModel::setLines(Lines lines) {
  beginResetModel();
  // The old rows and index are handed back, so the caller decides where they are freed.
  Lines replaced{std::exchange(m_rows, std::move(lines.rows)), std::exchange(m_index, std::move(lines.index))};
  endResetModel();
  return replaced;
}

int AttendanceRowsModel::indexOf(const QString& id) const { return m_index.value(id, -1); }

void AttendanceRowsModel::refresh(int row) {
  // Rows outside the sheet are ignored; only the status roles are redrawn.
  if (row < 0 || row >= rowCount()) return;
  const QModelIndex at = index(row);
  Q_EMIT dataChanged(at, at, {StatusLabelRole, StatusColorRole, ChoiceRole});
}

void AttendanceRowsModel::refreshAll() {
  // An empty sheet is skipped, since index(-1) would not be a valid index.
  if (m_rows.empty()) return;
  Q_EMIT dataChanged(index(0), index(rowCount() - 1), {StatusLabelRole, StatusColorRole, ChoiceRole});
}

}  // namespace pages
