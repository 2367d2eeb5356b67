#pragma once

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "models/financial_report.h"
#include "models/financial_settings.h"
#include "models/financial_transaction.h"
#include "models/student.h"
#include "pages/components/club_value.h"
#include "pages/members/student_choices_model.h"
#include "pages/components/session_access.h"

namespace pages {

// The member financial sheet: one season's journal, the fee settings and the active
// members, read together; the chosen member's figures; and the sheet's document,
// printed or saved.
class FinancialStudentSheetPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
  Q_PROPERTY(QStringList seasons READ seasons CONSTANT)
  Q_PROPERTY(QString selectedSeason READ selectedSeason NOTIFY selectedSeasonChanged)
  Q_PROPERTY(int selectedSeasonIndex READ selectedSeasonIndex NOTIFY selectedSeasonChanged)
  // { studentId, text: "<full name> • <code>" } per active member, by name.
  Q_PROPERTY(pages::StudentChoicesModel* studentOptions READ studentOptions CONSTANT)
  Q_PROPERTY(int selectedStudentIndex READ selectedStudentIndex NOTIFY sheetChanged)
  Q_PROPERTY(bool hasStudent READ hasStudent NOTIFY sheetChanged)
  Q_PROPERTY(bool canExport READ canExport NOTIFY canExportChanged)
  // "Nom : ...", "Matricule : ", "Grade : ", "KUP : ", "DAN : ", "Saison : ".
  Q_PROPERTY(QStringList identityLines READ identityLines NOTIFY sheetChanged)
  // { title, value } of the four summary cards.
  Q_PROPERTY(QVariantList summaryCards READ summaryCards NOTIFY sheetChanged)
  // { cells, statusColor } per situation and per month; { cells } per journal entry.
  Q_PROPERTY(QVariantList situationRows READ situationRows NOTIFY sheetChanged)
  Q_PROPERTY(QVariantList monthRows READ monthRows NOTIFY sheetChanged)
  Q_PROPERTY(QVariantList historyRows READ historyRows NOTIFY sheetChanged)
  Q_PROPERTY(QStringList situationHeaders READ situationHeaders CONSTANT)
  Q_PROPERTY(QStringList monthHeaders READ monthHeaders CONSTANT)
  Q_PROPERTY(QStringList historyHeaders READ historyHeaders CONSTANT)

 public:
  explicit FinancialStudentSheetPageState(QObject* parent = nullptr);

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  bool loading() const { return m_loading; }
  bool exporting() const { return m_exporting; }
  const QStringList& seasons() const { return m_seasons; }
  const QString& selectedSeason() const { return m_selectedSeason; }
  int selectedSeasonIndex() const { return static_cast<int>(m_seasons.indexOf(m_selectedSeason)); }
  StudentChoicesModel* studentOptions() const { return m_studentOptions; }
  int selectedStudentIndex() const;
  bool hasStudent() const { return m_selectedStudent.has_value(); }
  bool canExport() const { return hasStudent() && !m_exporting; }
  const QStringList& identityLines() const { return m_identityLines; }
  const QVariantList& summaryCards() const { return m_summaryCards; }
  const QVariantList& situationRows() const { return m_situationRows; }
  const QVariantList& monthRows() const { return m_monthRows; }
  const QVariantList& historyRows() const { return m_historyRows; }
  QStringList situationHeaders() const;
  QStringList monthHeaders() const;
  QStringList historyHeaders() const;

  const std::vector<models::Student>& students() const { return m_students; }
  const std::optional<models::Student>& selectedStudent() const { return m_selectedStudent; }
  const std::optional<models::FinancialSettings>& settings() const { return m_settings; }
  const std::vector<models::FinancialTransaction>& transactions() const { return m_transactions; }
  // The figures of the member shown, as they stand.
  const models::FinancialReportCalculator& figures() const { return m_figures; }
  // A snapshot for a document; none (and the message) without a member.
  std::optional<models::FinancialReport> buildReport();

  // Reads the members, the settings and the selected season's journal together.
  Q_INVOKABLE void load();
  // Another season is stored at once and read; the one shown does nothing.
  Q_INVOKABLE void selectSeason(const QString& season);
  // The loaded member with that identifier; nothing happens for an unknown one.
  Q_INVOKABLE void selectStudent(const QString& id);
  Q_INVOKABLE void savePdf();
  Q_INVOKABLE void printSheet();
  // The width of one summary card: four to a row from 1000 pixels, two from 700,
  // one below, with 16 pixels between them.
  Q_INVOKABLE static qreal summaryCardWidth(qreal available);

 Q_SIGNALS:
  void clubChanged();
  void loadingChanged();
  void exportingChanged();
  void canExportChanged();
  void selectedSeasonChanged();
  void studentsChanged();
  void sheetChanged();

 private:
  QCoro::Task<void> loadData(QString clubId, QString season, int generation);
  QCoro::Task<void> saveDocument(models::FinancialReport report);
  QCoro::Task<void> printDocument(models::FinancialReport report);
  void setLoading(bool loading);
  void setExporting(bool exporting);
  void rebuild();

  ClubValue m_club;
  bool m_loading = true;
  bool m_exporting = false;
  QStringList m_seasons;
  QString m_selectedSeason;
  QString m_loadedSeason;  // the season of m_transactions
  std::vector<models::Student> m_students;
  std::vector<models::FinancialTransaction> m_transactions;
  std::optional<models::FinancialSettings> m_settings;
  std::optional<models::Student> m_selectedStudent;
  models::FinancialReportCalculator m_figures;
  StudentChoicesModel* m_studentOptions;
  QStringList m_identityLines;
  QVariantList m_summaryCards;
  QVariantList m_situationRows;
  QVariantList m_monthRows;
  QVariantList m_historyRows;
  int m_generation = 0;
};

}  // namespace pages
