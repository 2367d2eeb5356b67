#include "services/financial_debt_service.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <functional>
#include <optional>

#include "models/map_reading.h"
#include "models/registration_fee.h"
#include "models/text_rules.h"
#include "platform/core/off_thread.h"

namespace services {

using models::FinancialDebt;
using models::FinancialDebtType;
using models::FinancialSettings;

namespace {

store::CollectionReference clubRecords(const store::DocumentStore& db, const QString& clubId, const QString& name) {
  return db.collection(QStringLiteral("clubs")).doc(clubId).collection(name);
}

// The member a stored record belongs to, when it is one of `wanted`: its positions there.
std::optional<std::size_t> wantedMember(const store::DocumentSnapshot& doc,
                                        const QHash<QString, std::vector<std::size_t>>& wanted,
                                        const std::vector<std::size_t>** positions) {
  const store::Value* id = doc.data().find(QStringLiteral("studentId"));
  if (!id || id->kind() != store::Value::Kind::String) return std::nullopt;
  auto it = wanted.constFind(id->toString());
  if (it == wanted.constEnd()) return std::nullopt;
  *positions = &*it;
  return it->front();
}

}  // namespace

FinancialDebtService::FinancialDebtService(store::DocumentStore store)
    : m_store(store), m_settings(store), m_insurance(store), m_training(store), m_registration(store) {}

std::int64_t FinancialDebtService::seasonStartYear(const QString& season) {
  const QString first = models::text::trimmed(season.section(QLatin1Char('-'), 0, 0));
  bool ok = false;
  const qlonglong year = first.toLongLong(&ok, 10);
  return ok ? year : QDate::currentDate().year();
}

std::int64_t FinancialDebtService::remainingOf(std::int64_t due, std::int64_t paid) {
  const std::int64_t left = due - paid;
  return left >= 1 ? left : 0;
}

std::vector<FinancialDebt> FinancialDebtService::debtsOf(const FinancialSettings& settings,
                                                         std::int64_t registrationDue, const QString& season,
                                                         const Paid& paid) {
  std::vector<FinancialDebt> debts;
  debts.reserve(14);
  debts.push_back({FinancialDebtType::insurance, season, remainingOf(settings.assuranceAnnualAmount, paid.insurance)});
  debts.push_back(
      {FinancialDebtType::registration, season, remainingOf(registrationDue, paid.registration)});
  const QString year = QString::number(seasonStartYear(season));
  for (int month = 1; month <= 12; ++month) {
    debts.push_back({FinancialDebtType::training, year + QLatin1Char('-') + QString::number(month),
                     remainingOf(settings.trainingMonthlyAmount, paid.trainingMonths[month - 1])});
  }
  return debts;
}

namespace {

// The fields the debts count, the only ones read: a record's other fields cannot fail
// them. Both paths read the same fields with the records' rules for them.
const std::vector<QString>& seasonRecordFields() {
  static const std::vector<QString> fields{QStringLiteral("studentId"), QStringLiteral("amount")};
  return fields;
}
const std::vector<QString>& trainingFields() {
  static const std::vector<QString> fields{QStringLiteral("studentId"), QStringLiteral("month"),
                                           QStringLiteral("year"), QStringLiteral("amount")};
  return fields;
}

std::int64_t amountOf(const store::DocumentSnapshot& doc) {
  return models::read::amount(doc.data(), QStringLiteral("amount"));
}

// The registration due of a member's stored record (empty when there is none).
std::int64_t registrationDueOf(const store::Map& member) {
  return models::registrationFee(models::read::dateTime(member, QStringLiteral("birthDate")).date());
}

// Adds a training record to the month of `year` it pays for, whatever season it was
// recorded in: December paid in January still pays December.
void addTraining(FinancialDebtService::Paid& paid, const store::DocumentSnapshot& doc, std::int64_t year) {
  const std::int64_t month = models::read::integer(doc.data(), QStringLiteral("month"));
  const std::int64_t recordYear = models::read::integer(doc.data(), QStringLiteral("year"));
  const std::int64_t amount = amountOf(doc);
  if (recordYear == year && month >= 1 && month <= 12) paid.trainingMonths[month - 1] += amount;
}

}  // namespace

// What the debts of a season read, the same for one member and for many: the insurance
// and registration records of the season (trimmed, as the payments store it), every
// one of them, since two first payments made at once leave two records of one key;
// and the training records whose year is the season's first year, the store's
// equality deciding (2025 and 2025.0 are that year; a year stored as text or of
// another year is not the season's and is not read). Of each, only what the debts
// count is read (the member, the amount, and a training record's month and year),
// with the records' rules: a value of the wrong kind, or an amount below 0, there
// fails the debts. The registration due comes from the member's birth date (read
// here, handed over by the caller of getStudentsDebts).
QCoro::Task<std::vector<FinancialDebt>> FinancialDebtService::getStudentDebts(QString clubId, QString season,
                                                                              QString studentId) {
  // Copies, so that the call outlives a service made on the spot.
  FinancialDebtService self = *this;
  // Five short reads, made together in one trip to the store (a failure surfaces in
  // their order): the settings, the member's three kinds of record and the member.
  const QString trimmedSeason = models::text::trimmed(season);
  const QString studentKey = QStringLiteral("studentId");
  const QString seasonKey = QStringLiteral("season");
  const std::int64_t year = seasonStartYear(season);
  enum Found : std::size_t { kSettings, kInsurance, kRegistration, kTraining, kMember };
  std::vector<store::Read> reads{
      store::readOf(self.m_settings.generalSettingsDocument(clubId)),
      store::readOf(clubRecords(self.m_store, clubId, QStringLiteral("insurance_payments"))
                        .whereEqualTo(studentKey, studentId)
                        .whereEqualTo(seasonKey, trimmedSeason)
                        .select(seasonRecordFields())),
      store::readOf(clubRecords(self.m_store, clubId, QStringLiteral("registration_payments"))
                        .whereEqualTo(studentKey, studentId)
                        .whereEqualTo(seasonKey, trimmedSeason)
                        .select(seasonRecordFields())),
      store::readOf(clubRecords(self.m_store, clubId, QStringLiteral("training_payments"))
                        .whereEqualTo(studentKey, studentId)
                        .whereEqualTo(QStringLiteral("year"), year)
                        .select(trainingFields())),
  };
  // The member's birth date, read as the member's record reads it: the registration
  // due is what the payment page asks of the member's age.
  if (!studentId.isEmpty())
    reads.push_back(store::readOf(clubRecords(self.m_store, clubId, QStringLiteral("students")).doc(studentId)));
  // (Awaitables are named: GCC mishandles temporaries in a co_await.)
  QCoro::Task<std::vector<store::ReadResult>> reading = self.m_store.getAll(std::move(reads));
  std::vector<store::ReadResult> found = co_await reading;
  // Settings that do not exist yet are made as getOrCreateSettings makes them.
  QCoro::Task<FinancialSettings> settingsMade =
      self.m_settings.settingsFrom(clubId, std::move(found[kSettings].document));
  const FinancialSettings settings = co_await settingsMade;
  const std::int64_t registrationDue =
      registrationDueOf(found.size() > kMember ? found[kMember].document.data() : store::Map());
  Paid paid;
  for (const store::DocumentSnapshot& doc : found[kInsurance].documents) paid.insurance += amountOf(doc);
  for (const store::DocumentSnapshot& doc : found[kRegistration].documents) paid.registration += amountOf(doc);
  for (const store::DocumentSnapshot& doc : found[kTraining].documents) addTraining(paid, doc, year);
  co_return debtsOf(settings, registrationDue, season, paid);
}

QCoro::Task<std::vector<FinancialDebt>> FinancialDebtService::getUnpaidDebts(QString clubId, QString season,
                                                                             QString studentId) {
  FinancialDebtService self = *this;
  std::vector<FinancialDebt> debts = co_await self.getStudentDebts(clubId, season, studentId);
  std::erase_if(debts, [](const FinancialDebt& d) { return d.remaining <= 0; });
  co_return debts;
}

namespace {

// What the debts of many members read: the settings and the season's records.
struct SeasonRecords {
  FinancialSettings settings;
  std::vector<store::DocumentSnapshot> insurance;
  std::vector<store::DocumentSnapshot> registration;
  std::vector<store::DocumentSnapshot> training;
};

// The records getStudentDebts reads for one member, read for all members at once. The
// four reads are issued together and awaited in turn (a failure surfaces in that
// order). Awaitables are named: GCC mishandles temporaries in a co_await.
QCoro::Task<SeasonRecords> readSeasonRecords(store::DocumentStore db, FinancialSettingsService settingsService,
                                             QString clubId, QString season) {
  QCoro::Task<FinancialSettings> settingsRead = settingsService.getOrCreateSettings(clubId);
  const QString trimmedSeason = models::text::trimmed(season);
  QCoro::Task<std::vector<store::DocumentSnapshot>> insuranceRead =
      clubRecords(db, clubId, QStringLiteral("insurance_payments"))
          .whereEqualTo(QStringLiteral("season"), trimmedSeason)
          .select(seasonRecordFields())
          .get();
  QCoro::Task<std::vector<store::DocumentSnapshot>> registrationRead =
      clubRecords(db, clubId, QStringLiteral("registration_payments"))
          .whereEqualTo(QStringLiteral("season"), trimmedSeason)
          .select(seasonRecordFields())
          .get();
  QCoro::Task<std::vector<store::DocumentSnapshot>> trainingRead =
      clubRecords(db, clubId, QStringLiteral("training_payments"))
          .whereEqualTo(QStringLiteral("year"), FinancialDebtService::seasonStartYear(season))
          .select(trainingFields())
          .get();
  SeasonRecords records;
  records.settings = co_await settingsRead;
  records.insurance = co_await insuranceRead;
  records.registration = co_await registrationRead;
  records.training = co_await trainingRead;
  co_return records;
}

// The 14 debts of each member from the season's records; records of members not
// asked for are not read. Touches no store: it runs on a pool thread, which also
// frees the records.
std::vector<std::vector<FinancialDebt>> debtsFromRecords(SeasonRecords records,
                                                         const std::vector<FinancialDebtService::Member>& members,
                                                         const QString& season) {
  QHash<QString, std::vector<std::size_t>> wanted;
  wanted.reserve(static_cast<qsizetype>(members.size()));
  for (std::size_t i = 0; i < members.size(); ++i) wanted[members[i].id].push_back(i);
  std::vector<FinancialDebtService::Paid> paid(members.size());
  const std::int64_t year = FinancialDebtService::seasonStartYear(season);

  const auto forEachWanted = [&](const std::vector<store::DocumentSnapshot>& docs, auto add) {
    for (const store::DocumentSnapshot& doc : docs) {
      const std::vector<std::size_t>* positions = nullptr;
      if (!wantedMember(doc, wanted, &positions)) continue;
      add(doc, *positions);
    }
  };
  forEachWanted(records.insurance, [&](const store::DocumentSnapshot& doc, const std::vector<std::size_t>& at) {
    const std::int64_t amount = amountOf(doc);
    for (std::size_t i : at) paid[i].insurance += amount;
  });
  forEachWanted(records.registration, [&](const store::DocumentSnapshot& doc, const std::vector<std::size_t>& at) {
    const std::int64_t amount = amountOf(doc);
    for (std::size_t i : at) paid[i].registration += amount;
  });
  forEachWanted(records.training, [&](const store::DocumentSnapshot& doc, const std::vector<std::size_t>& at) {
    for (std::size_t i : at) addTraining(paid[i], doc, year);
  });
  // Freed before the debts are made, so that both are never held at once.
  records.insurance = {};
  records.registration = {};
  records.training = {};

  std::vector<std::vector<FinancialDebt>> result;
  result.reserve(members.size());
  const QDate today = QDate::currentDate();
  for (std::size_t i = 0; i < paid.size(); ++i)
    result.push_back(FinancialDebtService::debtsOf(records.settings, models::registrationFee(members[i].birthDate, today),
                                                   season, paid[i]));
  return result;
}

}  // namespace

QCoro::Task<std::vector<std::vector<FinancialDebt>>> FinancialDebtService::getStudentsDebts(
    QString clubId, QString season, std::vector<Member> members) {
  FinancialDebtService self = *this;
  if (members.empty()) co_return std::vector<std::vector<FinancialDebt>>();
  QCoro::Task<SeasonRecords> recordsRead = readSeasonRecords(self.m_store, self.m_settings, clubId, season);
  SeasonRecords records = co_await recordsRead;
  // A large club's records take a moment to count, and their documents to free: off
  // the calling thread, which is the window's.
  std::function<std::vector<std::vector<FinancialDebt>>()> count =
      [records = std::move(records), members = std::move(members), season]() mutable {
        return debtsFromRecords(std::move(records), members, season);
      };
  QCoro::Task<std::vector<std::vector<FinancialDebt>>> counting = platform::offThread(std::move(count));
  co_return co_await counting;
}

QCoro::Task<std::int64_t> FinancialDebtService::getStudentsOutstanding(QString clubId, QString season,
                                                                        std::vector<Member> members) {
  FinancialDebtService self = *this;
  if (members.empty()) co_return 0;
  QCoro::Task<SeasonRecords> recordsRead = readSeasonRecords(self.m_store, self.m_settings, clubId, season);
  SeasonRecords records = co_await recordsRead;
  // Counted and added up where the debts are made, which also frees them there.
  std::function<std::int64_t()> sum = [records = std::move(records), members = std::move(members), season]() mutable {
    std::int64_t total = 0;
    for (const auto& memberDebts : debtsFromRecords(std::move(records), members, season)) {
      for (const FinancialDebt& debt : memberDebts) total += debt.remaining;
    }
    return total;
  };
  QCoro::Task<std::int64_t> summing = platform::offThread(std::move(sum));
  co_return co_await summing;
}

}  // namespace services
