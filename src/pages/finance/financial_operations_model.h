#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "pages/finance/financial_operations_journal.h"

namespace pages {

// The journal entries that pass the filters, as the list shows them; each line's texts
// are made when the list asks for them, so that a long journal costs only the lines
// on screen.
class FinancialOperationsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the operations journal page")

 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, DetailsRole, StampRole, AmountRole, IconRole };

  explicit FinancialOperationsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  // Shows `positions` of `journal`, which must outlive this model or the next reset.
  void reset(const operations::Journal* journal, std::vector<std::size_t> positions);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  const operations::Journal* m_journal = nullptr;
  std::vector<std::size_t> m_positions;
};

}  // namespace pages
