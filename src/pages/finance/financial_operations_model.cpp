/*
 * Presents journal positions as list rows. reset swaps the journal pointer and the positions
 * between the begin and end reset calls, so views read everything again. value finds the row's
 * journal position and asks the journal for that role's text only when the view requests it.
 */
#include "pages/finance/financial_operations_model.h"

namespace pages {

FinancialOperationsModel::FinancialOperationsModel(QObject* parent)
    : RoleListModel({{IdRole, "entryId"},
                     {TitleRole, "title"},
                     {DetailsRole, "details"},
                     {StampRole, "stamp"},
                     {AmountRole, "amount"},
                     {IconRole, "icon"}},
                    parent) {}

void FinancialOperationsModel::reset(const operations::Journal* journal, std::vector<std::size_t> positions) {
  beginResetModel();
  m_journal = journal;
  m_positions = std::move(positions);
  endResetModel();
}

QVariant FinancialOperationsModel::value(int row, int role) const {
  if (!m_journal) return {};
  // The row must be below count(); there is no bounds check here.
  const std::size_t at = m_positions[static_cast<std::size_t>(row)];
  const models::FinancialTransaction& entry = m_journal->entries()[at];
  switch (role) {
    case IdRole:
      return entry.id;
    case TitleRole:
      return m_journal->titleOf(at);
    case DetailsRole:
      return m_journal->detailsOf(at);
    case StampRole:
      return m_journal->stampOf(at);
    case AmountRole:
      return operations::formatAmount(entry.amount);
    case IconRole:
      return operations::typeIcon(entry.type);
    default:
      return {};
  }
}

}  // namespace pages
