#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <vector>

#include "models/financial_transaction.h"
#include "models/student.h"

namespace pages {

// The history tab's lines, formatted as the view asks for them: a season's journal
// runs to thousands of entries. A heading, the entries (or why there are none), a
// heading, the members (or why they are missing).
class FinanceHistoryModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { KindRole = Qt::UserRole + 1, TitleRole, SubtitleRole, AmountRole, StudentIdRole };

  using QAbstractListModel::QAbstractListModel;

  // The page's lists, which outlive the model; an error text stands for its list.
  void reset(const std::vector<models::FinancialTransaction>* entries, const QString& historyError,
             const std::vector<models::Student>* students, const QString& membersError);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // One line's roles by name, as the view gets them.
  QVariantMap line(int row) const;

 private:
  int entryLines() const;

  const std::vector<models::FinancialTransaction>* m_entries = nullptr;
  const std::vector<models::Student>* m_students = nullptr;
  QString m_historyError;
  QString m_membersError;
  QHash<QString, QString> m_names;
};

}  // namespace pages
