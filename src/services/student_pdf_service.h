#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "models/club.h"
#include "models/student.h"
#include "platform/pdf/element.h"
#include "platform/pdf/laid_out_document.h"
#include "platform/pdf/table.h"

namespace services {

// The member sheet and the group list: built, printed or saved. Everything comes from
// the arguments; nothing is read from the store.
class StudentPdfService {
 public:
  StudentPdfService() = delete;

  static QCoro::Task<QByteArray> buildIndividualPdf(models::Club club, models::Student student);
  static QCoro::Task<QByteArray> buildGroupPdf(models::Club club, std::vector<models::Student> students);

  // The print dialog's answer is not looked at.
  static QCoro::Task<void> printIndividual(models::Club club, models::Student student);
  static QCoro::Task<void> printGroup(models::Club club, std::vector<models::Student> students);

  // The path written, or none when the user cancelled the dialog.
  static QCoro::Task<std::optional<QString>> saveIndividual(models::Club club, models::Student student);
  static QCoro::Task<std::optional<QString>> saveGroup(models::Club club, std::vector<models::Student> students);

  // Whole years, never below 0 (a birth date in the future gives 0).
  static std::int64_t calculateAge(const QDate& birthDate, const QDate& today = QDate::currentDate());

  // The laid-out documents, one for saving and printing alike.
  static pdf::LaidOutDocument individualDocument(const models::Club& club, const models::Student& student,
                                                 const QDate& today = QDate::currentDate());
  static pdf::LaidOutDocument groupDocument(const models::Club& club, const std::vector<models::Student>& students,
                                            const QDate& today = QDate::currentDate());

  // The names that saving suggests and printing gives the job.
  static QString individualFileName(const models::Student& student);
  static QString groupFileName(const models::Club& club);

 private:
  static QString value(const QString& text);
  static QString category(const models::Student& student, const QDate& today);
  static QString safeFileName(const QString& name);
  static pdf::Element sectionTitle(const QString& title);
  static pdf::Element infoTable(const QList<QStringList>& rows);
  static QList<pdf::ColumnWidth> groupColumnWidths(const QStringList& headers,
                                                   const std::vector<QList<QStringList>>& groupRows,
                                                   const pdf::TextTableStyle& style, qreal width);
  static QCoro::Task<std::optional<QString>> savePdf(QByteArray bytes, QString suggestedName);
};

}  // namespace services
