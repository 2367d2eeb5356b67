#pragma once

#include <QHash>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "models/financial_transaction.h"
#include "models/student.h"
#include "pages/components/role_list_model.h"

namespace pages {

namespace paiements {

// What the history shows of a load, worked out off the window's thread: the entries
// newest first and the members' names by identifier.
struct HistoryOrder {
  std::vector<std::size_t> newestFirst;
  QHash<QString, QString> names;
};
HistoryOrder historyOrder(const std::vector<models::FinancialTransaction>& entries,
                          const std::vector<models::Student>& students);

}  // namespace paiements

// The payment page's history rows, newest first. A row's texts are made when the list
// asks for them: a season's journal runs to thousands of entries, of which a screen
// shows a dozen.
class PaiementsHistoryModel : public RoleListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the payment page")

 public:
  enum Role { IconRole = Qt::UserRole + 1, TitleRole, SubtitleRole, AmountRole };

  explicit PaiementsHistoryModel(QObject* parent = nullptr);

  // Shows `entries` in `order`; gives back the entries shown before.
  std::vector<models::FinancialTransaction> reset(std::vector<models::FinancialTransaction> entries,
                                                  paiements::HistoryOrder order);
  const std::vector<models::FinancialTransaction>& entries() const { return m_entries; }

  // Every row's roles by name, as the list gets them.
  QVariantList rows() const { return rowMaps(); }

 protected:
  int count() const override { return static_cast<int>(m_order.newestFirst.size()); }
  QVariant value(int row, int role) const override;

 private:
  std::vector<models::FinancialTransaction> m_entries;
  paiements::HistoryOrder m_order;
};

}  // namespace pages
