/*
 * Turns report values into the strings and colors that both the on-screen sheet and its PDF use:
 * column headers, amounts, local dates and times, the DAN fallback, the export file name and the
 * rows of the three tables. Each row function maps one model item to one list of cells in header
 * order. The five, six and six cells must therefore match the lengths of kSituationHeaders,
 * kMonthHeaders and kHistoryHeaders.
 */
#include "pages/finance/financial_student_sheet_texts.h"

#include "models/belt_grades.h"
#include "pages/components/amount_text.h"

namespace pages::sheet {

namespace {

// Fills table cells that have no value.
const QString kDash = QStringLiteral("—");

// Converts to local time before the date or time is taken, so both parts of one moment fall in the
// same zone.
QDateTime local(const models::LocalDateTime& moment) { return moment.toQDateTime().toLocalTime(); }

}  // namespace

const QStringList kSituationHeaders{QStringLiteral("Libellé"), QStringLiteral("Dû"), QStringLiteral("Payé"),
                                    QStringLiteral("Reste"), QStringLiteral("Statut")};
const QStringList kMonthHeaders{QStringLiteral("Mois"),  QStringLiteral("Dû"),
                                QStringLiteral("Payé"),  QStringLiteral("Reste"),
                                QStringLiteral("Dernier paiement"), QStringLiteral("Statut")};
const QStringList kHistoryHeaders{QStringLiteral("Date"),    QStringLiteral("Heure"),
                                  QStringLiteral("Libellé"), QStringLiteral("Référence"),
                                  QStringLiteral("Montant"), QStringLiteral("Enregistré par")};

// The grouped digits followed by a space and F.
QString amountText(std::int64_t amount) { return groupedDigits(amount) + QStringLiteral(" F"); }

QString dateText(const models::LocalDateTime& moment) { return models::formatDate(local(moment).date()); }

// A 24-hour clock with a leading zero, for example 09:05.
QString timeText(const models::LocalDateTime& moment) { return local(moment).time().toString(QStringLiteral("HH:mm")); }

QString lastPaymentText(const std::optional<models::LocalDateTime>& moment) {
  // Date, a space, then time. Without a last payment, the cell shows the long dash.
  return moment ? dateText(*moment) + u' ' + timeText(*moment) : kDash;
}

QString danText(const models::Student& student) {
  // A missing DAN and an empty one both give a hyphen, not the long dash used in the tables.
  const QString dan = student.dan.value_or(QString());
  return dan.isEmpty() ? QStringLiteral("-") : dan;
}

QString fileName(const models::Student& student) {
  // The member code is used as it stands, so a code X12 gives fiche_financiere_X12.pdf.
  return QStringLiteral("fiche_financiere_") + student.code + QStringLiteral(".pdf");
}

// Matches the exact status strings from models::report_status. Any other status, including an
// empty one, gets the fourth color.
QColor statusColor(const QString& status) {
  namespace st = models::report_status;
  if (status == st::kPaid) return QColor(0x2E, 0x7D, 0x32);
  if (status == st::kPartial) return QColor(0xEF, 0x6C, 0x00);
  if (status == st::kUnpaid) return QColor(0xC6, 0x28, 0x28);
  return QColor(0x54, 0x6E, 0x7A);
}

QList<QStringList> situationRows(const std::vector<models::PaymentSituation>& situations) {
  QList<QStringList> rows;
  for (const models::PaymentSituation& s : situations) {
    // Due and remaining become the dash when the due amount cannot be computed, while the paid
    // amount is always shown.
    rows.append({s.label, s.isDueComputable ? amountText(s.due) : kDash, amountText(s.paid),
                 s.isDueComputable ? amountText(s.remaining) : kDash, s.status});
  }
  return rows;
}

QList<QStringList> monthRows(const std::vector<models::TrainingMonth>& months) {
  QList<QStringList> rows;
  for (const models::TrainingMonth& m : months) {
    // The month label is its name, a space and the year.
    rows.append({m.monthName + u' ' + QString::number(m.year), amountText(m.due), amountText(m.paid),
                 amountText(m.remaining), lastPaymentText(m.lastPaymentAt), m.status});
  }
  return rows;
}

QList<QStringList> historyRows(const std::vector<models::FinancialTransaction>& entries) {
  QList<QStringList> rows;
  rows.reserve(static_cast<qsizetype>(entries.size()));
  for (const models::FinancialTransaction& t : entries) {
    // The label comes from the sheet variant of the transaction type's labels, and the reference
    // and recorder are copied as they are.
    rows.append({dateText(t.transactionDate), timeText(t.transactionDate),
                 models::financialTransactionTypeLabels(t.type).sheet, t.reference,
                 amountText(t.amount), t.recordedBy});
  }
  return rows;
}

}  // namespace pages::sheet
