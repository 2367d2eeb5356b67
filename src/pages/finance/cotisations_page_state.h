#pragma once

#include <QCoroTask>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <optional>
#include <vector>

#include "models/financial_settings.h"
#include "models/financial_transaction.h"
#include "models/student.h"
#include "pages/components/club_value.h"
#include "pages/finance/cotisations_rows_model.h"
#include "platform/store/document_store.h"
#include "pages/components/session_access.h"

namespace pages {

namespace cotisations {

// The members who paid a month: those with a training entry whose reference is that
// month ("Mars 2026"), whatever day it was recorded on.
QSet<QString> paidMembers(const std::vector<models::FinancialTransaction>& entries, int month, int year);

// The month's figures over the loaded members, entries and fees.
struct DuesFigures {
  int members = 0;
  int paid = 0;
  int unpaid = 0;
  // The monthly fee each member owes.
  std::int64_t expectedAmount = 0;
  std::int64_t expectedTotal = 0;
  // What the month's training entries brought in.
  std::int64_t collectedTotal = 0;

  friend bool operator==(const DuesFigures&, const DuesFigures&) = default;
};
// The season after a "2026-2027" key ("2027-2028"); none for a text of another shape.
std::optional<QString> nextSeason(const QString& season);

DuesFigures duesFigures(const std::vector<models::Student>& students,
                        const std::vector<models::FinancialTransaction>& entries,
                        const std::optional<models::FinancialSettings>& settings, int month, int year);

}  // namespace cotisations

// The monthly dues page: who of the active members paid the chosen month, what the
// month should bring in and what it brought.
class CotisationsPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(QString seasonText READ seasonText WRITE setSeasonText NOTIFY seasonTextChanged)
  Q_PROPERTY(QString seasonHint READ seasonHint CONSTANT)
  Q_PROPERTY(QStringList monthNames READ monthNames CONSTANT)
  Q_PROPERTY(QStringList yearLabels READ yearLabels CONSTANT)
  Q_PROPERTY(int monthIndex READ monthIndex WRITE setMonthIndex NOTIFY periodChanged)
  Q_PROPERTY(int yearIndex READ yearIndex WRITE setYearIndex NOTIFY periodChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
  Q_PROPERTY(bool showContent READ showContent NOTIFY stateChanged)
  // The figures show, with no active member to list.
  Q_PROPERTY(bool noMembers READ noMembers NOTIFY stateChanged)
  Q_PROPERTY(QString memberCountText READ memberCountText NOTIFY figuresChanged)
  Q_PROPERTY(QString paidCountText READ paidCountText NOTIFY figuresChanged)
  Q_PROPERTY(QString unpaidCountText READ unpaidCountText NOTIFY figuresChanged)
  Q_PROPERTY(QString expectedTotalText READ expectedTotalText NOTIFY figuresChanged)
  Q_PROPERTY(QString collectedTotalText READ collectedTotalText NOTIFY figuresChanged)
  Q_PROPERTY(QString periodText READ periodText NOTIFY periodChanged)
  Q_PROPERTY(QString headingText READ headingText NOTIFY periodChanged)
  // The list's lines: the filters and figures first, then one per member while the
  // figures show. A change of month keeps the lines, so the first one stays.
  Q_PROPERTY(pages::CotisationsRowsModel* lines READ lines CONSTANT)
  Q_PROPERTY(int lineCount READ lineCount NOTIFY lineCountChanged)

 public:
  explicit CotisationsPageState(QObject* parent = nullptr);

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  const QString& seasonText() const { return m_seasonText; }
  void setSeasonText(const QString& text);
  static QString seasonHint();
  static QStringList monthNames();
  QStringList yearLabels() const;
  int month() const { return m_month; }
  int year() const { return m_year; }
  int monthIndex() const { return m_month - 1; }
  void setMonthIndex(int index);
  int yearIndex() const;
  void setYearIndex(int index);
  // The month shown, 1 to 12; changing it recomputes from the loaded data.
  void setPeriod(int month, int year);
  bool loading() const { return m_loading; }
  const QString& errorText() const { return m_error; }
  bool showContent() const { return !m_loading && m_error.isEmpty(); }
  bool noMembers() const { return showContent() && m_students.empty(); }
  const cotisations::DuesFigures& figures() const { return m_figures; }
  QString memberCountText() const { return QString::number(m_figures.members); }
  QString paidCountText() const { return QString::number(m_figures.paid); }
  QString unpaidCountText() const { return QString::number(m_figures.unpaid); }
  QString expectedTotalText() const;
  QString collectedTotalText() const;
  QString periodText() const;
  QString headingText() const;
  // The member lines as the list shows them.
  QVariantList rows() const { return m_lines.memberLines(); }
  CotisationsRowsModel* lines() { return &m_lines; }
  int lineCount() const { return m_lines.rowCount(); }
  const std::vector<models::Student>& students() const { return m_students; }


  // Reads the members, the fees and the season's journal together; the last load
  // started wins.
  Q_INVOKABLE void load();
  // The same, to its end.
  QCoro::Task<void> loadData();

  Q_INVOKABLE static int cardColumns(double available);
  Q_INVOKABLE static double cardWidth(double available);

 Q_SIGNALS:
  void clubChanged();
  void seasonTextChanged();
  void periodChanged();
  void stateChanged();
  void figuresChanged();
  void lineCountChanged();

 private:
  // The training entries of each month reference: who paid it and what it brought.
  struct MonthPayers {
    QSet<QString> members;
    std::int64_t collected = 0;
  };
  void indexEntries();
  void recompute();
  void resetLines();
  void setLoadState(bool loading, const QString& error);
  store::DocumentStore store() const;

  ClubValue m_club;
  QString m_seasonText;
  int m_month = 1;
  int m_year = 2000;
  int m_firstYear = 1998;
  bool m_loading = true;
  QString m_error;
  std::vector<models::Student> m_students;
  std::vector<models::FinancialTransaction> m_entries;
  std::optional<models::FinancialSettings> m_settings;
  QHash<QString, MonthPayers> m_months;
  cotisations::DuesFigures m_figures;
  std::vector<bool> m_paid;
  CotisationsRowsModel m_lines;
  int m_generation = 0;
};

}  // namespace pages
