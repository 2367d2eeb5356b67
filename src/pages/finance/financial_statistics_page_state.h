#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "models/financial_dashboard.h"
#include "pages/components/club_value.h"
#include "pages/components/session_access.h"

namespace pages {

namespace financial_statistics {

// One revenue line: its label, its amount as shown and how much of its bar it fills.
struct RevenueRow {
  QString label;
  QString amount;
  double fraction = 0;
  friend bool operator==(const RevenueRow&, const RevenueRow&) = default;
};

// The five revenue lines, each a share of the total collected.
std::vector<RevenueRow> revenueRows(const models::FinancialDashboard& dashboard);
// "Total des impayés": the amount, or "Indisponible" when it could not be worked out.
QString outstandingText(const models::FinancialDashboard& dashboard);

}  // namespace financial_statistics

// The financial statistics page: the season's dashboard for the season typed, its
// three figures and its five revenue bars.
class FinancialStatisticsPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(QString seasonText READ seasonText WRITE setSeasonText NOTIFY seasonTextChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
  Q_PROPERTY(bool hasDashboard READ hasDashboard NOTIFY stateChanged)
  Q_PROPERTY(QString totalCollected READ totalCollected NOTIFY stateChanged)
  Q_PROPERTY(QString outstandingTotal READ outstandingTotal NOTIFY stateChanged)
  Q_PROPERTY(QString transactionCount READ transactionCount NOTIFY stateChanged)
  Q_PROPERTY(QVariantList revenueRows READ revenueRows NOTIFY stateChanged)
  Q_PROPERTY(QString seasonLine READ seasonLine NOTIFY stateChanged)

 public:
  explicit FinancialStatisticsPageState(QObject* parent = nullptr);

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  const QString& seasonText() const { return m_seasonText; }
  void setSeasonText(const QString& text);
  bool loading() const { return m_loading; }
  const QString& errorMessage() const { return m_error; }
  bool hasDashboard() const { return m_dashboard.has_value(); }
  const std::optional<models::FinancialDashboard>& dashboard() const { return m_dashboard; }
  QString totalCollected() const;
  QString outstandingTotal() const;
  QString transactionCount() const;
  QVariantList revenueRows() const;
  // "Saison analysée : " and the season loaded.
  QString seasonLine() const;

  // Loads the season in the field, trimmed; the last load started sets the figures.
  Q_INVOKABLE void load();
  // How many of the three totals share a row of that width.
  Q_INVOKABLE static int totalColumns(double available);

 Q_SIGNALS:
  void clubChanged();
  void seasonTextChanged();
  void stateChanged();

 private:
  QCoro::Task<void> readDashboard(QString clubId, QString season, int generation);

  ClubValue m_club;
  QString m_seasonText;
  bool m_loading = false;
  QString m_error;
  std::optional<models::FinancialDashboard> m_dashboard;
  int m_generation = 0;
};

}  // namespace pages
