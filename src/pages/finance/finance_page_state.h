#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "models/financial_dashboard.h"
#include "models/financial_debt.h"
#include "models/financial_transaction.h"
#include "models/student.h"
#include "pages/components/club_value.h"
#include "pages/components/page_route.h"
#include "pages/finance/finance_page_history_model.h"
#include "pages/finance/finance_type_labels.h"
#include "platform/store/document_store.h"
#include "pages/components/session_access.h"

namespace pages {

namespace finance {

// An entry card's subtitle: the kind and the reference, then the day.
QString entrySubtitle(const models::FinancialTransaction& entry);
// The unpaid-amounts sheet's label of a debt kind.
QString debtLabel(models::FinancialDebtType type);
// The four metric cards of a dashboard: label, value, icon, colour. An outstanding
// total that could not be worked out reads "indisponible".
QVariantList metricCards(const models::FinancialDashboard& dashboard);
// The five revenue tiles: label, amount, icon.
QVariantList revenueTiles(const models::FinancialDashboard& dashboard);
// The history's entry cards, in the entries' order; a member not among `students`
// shows by its identifier.
QVariantList historyRows(const std::vector<models::FinancialTransaction>& entries,
                         const std::vector<models::Student>& students);
// The sheet of one member's unpaid amounts: title, rows (label, period, amount),
// and the text shown in their place (none, or a failure).
QVariantMap debtsSheet(const std::vector<models::FinancialDebt>& debts);
QVariantMap failedDebtsSheet(const QString& error);

}  // namespace finance

// The finance page of one season: its dashboard, the payment page, the fee settings
// and the season's payments with each member's unpaid amounts. Its four reads start
// together and each shows its part when it ends; a failed read says so in its part.
class FinancePageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(pages::PageRoute paymentPage READ paymentPage NOTIFY clubChanged)
  Q_PROPERTY(QString seasonText READ seasonText WRITE setSeasonText NOTIFY seasonTextChanged)
  Q_PROPERTY(QString seasonHint READ seasonHint CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY dashboardChanged)
  Q_PROPERTY(bool hasDashboard READ hasDashboard NOTIFY dashboardChanged)
  Q_PROPERTY(QString dashboardError READ dashboardError NOTIFY dashboardChanged)
  Q_PROPERTY(QVariantList metricCards READ metricCardList NOTIFY dashboardChanged)
  Q_PROPERTY(QVariantList revenueTiles READ revenueTileList NOTIFY dashboardChanged)
  // The history tab's lines, each of a kind: heading, entry, empty, error or member.
  Q_PROPERTY(QAbstractItemModel* historyModel READ historyModel CONSTANT)

 public:
  explicit FinancePageState(QObject* parent = nullptr);

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  PageRoute paymentPage() const;
  const QString& seasonText() const { return m_seasonText; }
  void setSeasonText(const QString& text);
  static QString seasonHint();
  bool loading() const { return m_loading; }
  bool hasDashboard() const { return m_dashboard.has_value(); }
  const std::optional<models::FinancialDashboard>& dashboard() const { return m_dashboard; }
  const QString& dashboardError() const { return m_dashboardError; }
  QVariantList metricCardList() const;
  QVariantList revenueTileList() const;
  // The entry and member cards, as the history tab shows them.
  QVariantList historyRows() const;
  const QString& historyError() const { return m_historyError; }
  QVariantList memberRows() const;
  const QString& membersError() const { return m_membersError; }
  QAbstractItemModel* historyModel() { return &m_historyModel; }
  QVariantList historyLines() const;
  const std::vector<models::Student>& students() const { return m_students; }
  const std::vector<models::FinancialTransaction>& transactions() const { return m_transactions; }
  const std::vector<models::FinancialDebt>& debts() const { return m_debts; }

  store::DocumentStore store() const;

  // The dashboard, the fee settings, the members and the history, together.
  Q_INVOKABLE void refresh();
  QCoro::Task<void> loadAll();
  QCoro::Task<void> loadDashboard();
  QCoro::Task<void> loadSettings();
  QCoro::Task<void> loadStudents();
  QCoro::Task<void> loadHistory();
  // After the fees were saved: the settings, then the dashboard.
  QCoro::Task<void> reloadAfterSave();
  // Reads the member's unpaid amounts for the season typed now; `debtsLoaded` gives
  // the sheet to show when the read ends.
  Q_INVOKABLE void showStudentDebts(const QString& studentId);
  QCoro::Task<void> loadDebts(QString studentId);

  Q_INVOKABLE static int cardColumns(double available);
  Q_INVOKABLE static double cardWidth(double available);

 Q_SIGNALS:
  void clubChanged();
  void seasonTextChanged();
  void dashboardChanged();
  void historyChanged();
  void studentsChanged();
  void debtsLoaded(const QVariantMap& sheet);

 private:
  QString season() const;
  void rebuildHistory();

  ClubValue m_club;
  QString m_seasonText;
  bool m_loading = true;
  std::optional<models::FinancialDashboard> m_dashboard;
  QString m_dashboardError;
  std::vector<models::Student> m_students;
  QString m_membersError;
  std::vector<models::FinancialTransaction> m_transactions;
  QString m_historyError;
  std::vector<models::FinancialDebt> m_debts;
  FinanceHistoryModel m_historyModel;
  int m_dashboardGeneration = 0;
  int m_studentsGeneration = 0;
  int m_historyGeneration = 0;
};

}  // namespace pages
