#include "pages/finance/paiements_history_model.h"

#include <QVariantMap>
#include <algorithm>
#include <numeric>

#include "models/belt_grades.h"
#include "pages/finance/paiements_fee_model.h"

namespace pages {

namespace paiements {

HistoryOrder historyOrder(const std::vector<models::FinancialTransaction>& entries,
                          const std::vector<models::Student>& students) {
  HistoryOrder order;
  order.names.reserve(static_cast<qsizetype>(students.size()));
  for (const models::Student& s : students) order.names.insert(s.id, s.fullName());
  order.newestFirst.resize(entries.size());
  std::iota(order.newestFirst.begin(), order.newestFirst.end(), std::size_t{0});
  std::stable_sort(order.newestFirst.begin(), order.newestFirst.end(), [&](std::size_t a, std::size_t b) {
    return entries[a].transactionDate > entries[b].transactionDate;
  });
  return order;
}

}  // namespace paiements

std::vector<models::FinancialTransaction> PaiementsHistoryModel::reset(
    std::vector<models::FinancialTransaction> entries, paiements::HistoryOrder order) {
  beginResetModel();
  std::swap(m_entries, entries);
  m_order = std::move(order);
  endResetModel();
  return entries;
}

int PaiementsHistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_order.newestFirst.size());
}

QVariant PaiementsHistoryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const models::FinancialTransaction& e = m_entries[m_order.newestFirst[static_cast<std::size_t>(index.row())]];
  switch (role) {
    case IconRole:
      return e.type == models::FinancialTransactionType::training ? QStringLiteral("event_repeat")
                                                                   : QStringLiteral("payments");
    case TitleRole: {
      const auto name = m_order.names.constFind(e.studentId);
      return (name != m_order.names.cend() ? *name : e.studentId) + QStringLiteral(" • ") +
             paiements::journalTypeLabel(e.type);
    }
    case SubtitleRole:
      return e.reference + QStringLiteral(" • ") + models::formatDate(e.transactionDate);
    case AmountRole:
      return paiements::amountText(e.amount);
    default:
      return {};
  }
}

QHash<int, QByteArray> PaiementsHistoryModel::roleNames() const {
  return {{IconRole, "icon"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {AmountRole, "amount"}};
}

QVariantList PaiementsHistoryModel::rows() const {
  QVariantList out;
  out.reserve(rowCount());
  const QHash<int, QByteArray> names = roleNames();
  for (int row = 0; row < rowCount(); ++row) {
    QVariantMap line;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
      line.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    out.append(line);
  }
  return out;
}

}  // namespace pages
