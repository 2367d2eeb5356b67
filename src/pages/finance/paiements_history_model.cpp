/*
 * Lays out the payment history. historyOrder sorts indices, so the journal vector stays as loaded,
 * and it gathers member names by identifier; both are plain work that can run away from the
 * window's thread. The model then holds the entries and that order, and builds a row's texts only
 * when the list asks for one of its roles.
 */
#include "pages/finance/paiements_history_model.h"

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
  // Indices 0 to n-1 are sorted by date, latest first. The stable sort keeps journal order among
  // entries that share a date.
  std::iota(order.newestFirst.begin(), order.newestFirst.end(), std::size_t{0});
  std::stable_sort(order.newestFirst.begin(), order.newestFirst.end(), [&](std::size_t a, std::size_t b) {
    return entries[a].transactionDate > entries[b].transactionDate;
  });
  return order;
}

}  // namespace paiements

PaiementsHistoryModel::PaiementsHistoryModel(QObject* parent)
    : RoleListModel({{IconRole, "icon"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {AmountRole, "amount"}},
                    parent) {}

std::vector<models::FinancialTransaction> PaiementsHistoryModel::reset(
    std::vector<models::FinancialTransaction> entries, paiements::HistoryOrder order) {
  beginResetModel();
  // The swap leaves the previous entries in the parameter, which is returned so the caller decides
  // where they are freed. The reset signals around it make views reload every row.
  std::swap(m_entries, entries);
  m_order = std::move(order);
  endResetModel();
  return entries;
}

QVariant PaiementsHistoryModel::value(int row, int role) const {
  // Row r shows entry newestFirst[r]. Rows run from 0 to count() - 1, because count() is the size
  // of newestFirst.
  const models::FinancialTransaction& e = m_entries[m_order.newestFirst[static_cast<std::size_t>(row)]];
  switch (role) {
    case IconRole:
      return e.type == models::FinancialTransactionType::training ? QStringLiteral("event_repeat")
                                                                   : QStringLiteral("payments");
    case TitleRole: {
      // A member missing from the names, such as one left out of the loaded member list, is shown
      // by identifier.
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

}  // namespace pages
