#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "models/financial_report.h"
#include "models/financial_transaction_type.h"
#include "models/local_date_time.h"
#include "models/student.h"

// The member financial sheet's texts, shared by its page and its document so that
// both show the same cells.
namespace pages::sheet {

// Digits grouped by three, then " F": 1 234 567 F.
QString amountText(std::int64_t amount);
// dd/MM/yyyy in local time.
QString dateText(const models::LocalDateTime& moment);
// HH:mm in local time, 24-hour clock.
QString timeText(const models::LocalDateTime& moment);
// Date and time, "—" without a payment.
QString lastPaymentText(const std::optional<models::LocalDateTime>& moment);
// The member's Dan, "-" when absent or empty.
QString danText(const models::Student& student);
// "fiche_financiere_" + the member's code + ".pdf".
QString fileName(const models::Student& student);
// Green, orange, red, or blue-grey for the words that are neither paid nor owed.
QColor statusColor(const QString& status);

extern const QStringList kSituationHeaders;  // Libellé, Dû, Payé, Reste, Statut
extern const QStringList kMonthHeaders;      // Mois, Dû, Payé, Reste, Dernier paiement, Statut
extern const QStringList kHistoryHeaders;    // Date, Heure, Libellé, Référence, Montant, Enregistré par

// The rows of the three tables; the status is each situation's and month's last cell.
QList<QStringList> situationRows(const std::vector<models::PaymentSituation>& situations);
QList<QStringList> monthRows(const std::vector<models::TrainingMonth>& months);
QList<QStringList> historyRows(const std::vector<models::FinancialTransaction>& entries);

}  // namespace pages::sheet
