#pragma once

#include <QHash>
#include <vector>

#include "models/financial_transaction.h"
#include "models/student.h"
#include "pages/components/role_list_model.h"

namespace pages {

// The history tab's lines, formatted as the view asks for them: a season's journal
// runs to thousands of entries. A heading, the entries (or why there are none), a
// heading, the members (or why they are missing).
class FinanceHistoryModel : public RoleListModel {
  Q_OBJECT

 public:
  enum Role { KindRole = Qt::UserRole + 1, TitleRole, SubtitleRole, AmountRole, StudentIdRole };

  explicit FinanceHistoryModel(QObject* parent = nullptr);

  // The page's lists, which outlive the model; an error text stands for its list.
  void reset(const std::vector<models::FinancialTransaction>* entries, const QString& historyError,
             const std::vector<models::Student>* students, const QString& membersError);

  // One line's roles by name, as the view gets them.
  QVariantMap line(int row) const { return rowMap(row); }

 protected:
  int count() const override;
  QVariant value(int row, int role) const override;

 private:
  int entryLines() const;

  const std::vector<models::FinancialTransaction>* m_entries = nullptr;
  const std::vector<models::Student>* m_students = nullptr;
  QString m_historyError;
  QString m_membersError;
  QHash<QString, QString> m_names;
};

}  // namespace pages
