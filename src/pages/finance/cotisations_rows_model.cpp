/*
 * Serves the dues list's lines on demand: row 0 is the fixed top line, and rows 1 to n are the
 * members in the borrowed student vector, each paired with the flag at the same place in a vector
 * of booleans. reset replaces the whole source under a model reset, while setPaid swaps only the
 * flags and signals two roles of the member rows.
 */
#include "pages/finance/cotisations_rows_model.h"

#include <QVariantMap>

namespace pages {

CotisationsRowsModel::CotisationsRowsModel(QObject* parent)
    : RoleListModel({{KindRole, "kind"},
                     {IdRole, "studentId"},
                     {TitleRole, "title"},
                     {SubtitleRole, "subtitle"},
                     {AmountRole, "amount"},
                     {PaidRole, "paid"}},
                    parent) {}

// Only the pointer is kept, so the vector must stay alive and keep its size until the next reset;
// the begin/end pair makes the view drop every line it held.
void CotisationsRowsModel::reset(const std::vector<models::Student>* students, bool members, std::vector<bool> paid,
                                 QString amount) {
  beginResetModel();
  m_students = students;
  m_members = members;
  m_paid = std::move(paid);
  m_amount = std::move(amount);
  endResetModel();
}

void CotisationsRowsModel::setPaid(std::vector<bool> paid) {
  m_paid = std::move(paid);
  const int count = memberCount();
  // Member rows run from 1 to count, so 3 members signal rows 1 through 3; with no member lines
  // nothing is signalled.
  if (count > 0) Q_EMIT dataChanged(index(1), index(count), {SubtitleRole, PaidRole});
}

int CotisationsRowsModel::memberCount() const {
  // Zero when members are hidden or no vector was given, so the list is then row 0 alone and
  // value() never reads through the pointer.
  return m_members && m_students ? static_cast<int>(m_students->size()) : 0;
}

QVariant CotisationsRowsModel::value(int row, int role) const {
  if (row == 0) {
    if (role == KindRole) return QStringLiteral("top");
    if (role == PaidRole) return false;
    return QString();
  }
  // Row 1 is member 0; a flags vector shorter than the members reads as unpaid past its end.
  const auto at = static_cast<std::size_t>(row - 1);
  const models::Student& s = (*m_students)[at];
  const bool paid = at < m_paid.size() && m_paid[at];
  switch (role) {
    case KindRole:
      return QStringLiteral("member");
    case IdRole:
      return s.id;
    case TitleRole:
      return s.fullName();
    case SubtitleRole:
      return s.code + (paid ? QStringLiteral(" • Cotisation payée") : QStringLiteral(" • Cotisation non payée"));
    case AmountRole:
      return m_amount;
    case PaidRole:
      return paid;
    default:
      return {};
  }
}

QVariantList CotisationsRowsModel::memberLines() const {
  QVariantList lines;
  // Starts at 1, so the top line is left out.
  for (int row = 1; row < rowCount(); ++row) {
    // The lines as the page listed them before it had a model: the member as "id", no kind.
    QVariantMap line = rowMap(row);
    line.remove(QStringLiteral("kind"));
    line.insert(QStringLiteral("id"), line.take(QStringLiteral("studentId")));
    lines.append(line);
  }
  return lines;
}

}  // namespace pages
