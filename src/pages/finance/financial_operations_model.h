#pragma once

#include <QtQml/qqmlregistration.h>
#include <vector>

#include "pages/components/role_list_model.h"
#include "pages/finance/financial_operations_journal.h"

namespace pages {

// The journal entries that pass the filters, as the list shows them; each line's texts
// are made when the list asks for them, so that a long journal costs only the lines
// on screen.
class FinancialOperationsModel : public RoleListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the operations journal page")

 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, DetailsRole, StampRole, AmountRole, IconRole };

  explicit FinancialOperationsModel(QObject* parent = nullptr);

  // Shows `positions` of `journal`, which must outlive this model or the next reset.
  void reset(const operations::Journal* journal, std::vector<std::size_t> positions);

 protected:
  int count() const override { return static_cast<int>(m_positions.size()); }
  QVariant value(int row, int role) const override;

 private:
  const operations::Journal* m_journal = nullptr;
  std::vector<std::size_t> m_positions;
};

}  // namespace pages
