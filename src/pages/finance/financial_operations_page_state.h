#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "pages/components/club_value.h"
#include "pages/finance/financial_operations_journal.h"
#include "pages/finance/financial_operations_model.h"
#include "pages/components/session_access.h"

namespace pages {

// The operations journal page: the whole journal and the club's members, the search,
// season and kind filters with their totals, and the deletion of an entry by the
// president.
class FinancialOperationsPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(int role READ role WRITE setRole NOTIFY roleChanged)
  Q_PROPERTY(bool canDelete READ canDelete NOTIFY roleChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY loadingChanged)
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY filtersChanged)
  Q_PROPERTY(QString seasonText READ seasonText WRITE setSeasonText NOTIFY filtersChanged)
  Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY filtersChanged)
  Q_PROPERTY(QStringList typeChoices READ typeChoices CONSTANT)
  Q_PROPERTY(QString shownTotal READ shownTotal NOTIFY listChanged)
  Q_PROPERTY(QString operationsCount READ operationsCount NOTIFY listChanged)
  Q_PROPERTY(QString grandTotal READ grandTotal NOTIFY listChanged)
  Q_PROPERTY(QString countText READ countText NOTIFY listChanged)
  Q_PROPERTY(int listedCount READ listedCount NOTIFY listChanged)
  Q_PROPERTY(pages::FinancialOperationsModel* entries READ entries CONSTANT)

 public:
  explicit FinancialOperationsPageState(QObject* parent = nullptr);

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  int role() const { return m_role; }
  void setRole(int role);
  // The president alone deletes entries.
  bool canDelete() const;
  bool loading() const { return m_loading; }
  const QString& errorMessage() const { return m_error; }
  const QString& searchText() const { return m_filters.search; }
  void setSearchText(const QString& text);
  const QString& seasonText() const { return m_filters.season; }
  void setSeasonText(const QString& text);
  // 0 for every kind, else 1 + the kind's place in FinancialTransactionType.
  int typeIndex() const;
  void setTypeIndex(int index);
  static QStringList typeChoices() { return operations::typeChoices(); }
  QString shownTotal() const { return operations::formatAmount(m_listedTotal); }
  QString operationsCount() const { return QString::number(m_listed.size()); }
  QString grandTotal() const { return operations::formatAmount(m_journal.total()); }
  QString countText() const { return operations::countText(m_listed.size()); }
  int listedCount() const { return static_cast<int>(m_listed.size()); }
  FinancialOperationsModel* entries() { return &m_model; }

  const operations::Journal& journal() const { return m_journal; }
  const std::vector<std::size_t>& listed() const { return m_listed; }

  // Reads the journal and the members again; a read overtaken by a newer one is dropped.
  Q_INVOKABLE void load();
  // How many of the three totals share a row of that width.
  Q_INVOKABLE static int totalColumns(double available);
  // Empties the search and the season and shows every kind.
  Q_INVOKABLE void clearFilters();
  // The confirmation's text for the entry with that identifier.
  Q_INVOKABLE QString deletionText(const QString& id) const;
  // Once confirmed: deletes the entry from the store, then from the list.
  Q_INVOKABLE void deleteTransaction(const QString& id);

 Q_SIGNALS:
  void clubChanged();
  void roleChanged();
  void loadingChanged();
  void filtersChanged();
  void listChanged();

 private:
  QCoro::Task<void> readJournal(QString clubId, int generation);
  QCoro::Task<void> removeEntry(QString clubId, QString id);
  void refilter();
  // Shows `listed`, positions in the journal that passed the filters, whose amounts
  // add up to `total`.
  void showListed(std::vector<std::size_t> listed, std::int64_t total);

  ClubValue m_club;
  int m_role = -1;
  bool m_loading = false;
  QString m_error;
  operations::Filters m_filters;
  operations::Journal m_journal;
  std::vector<std::size_t> m_listed;
  std::int64_t m_listedTotal = 0;
  FinancialOperationsModel m_model;
  int m_generation = 0;
};

}  // namespace pages
