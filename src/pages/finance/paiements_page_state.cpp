/*
 * Holds the payment page's state for its QML view: the member list, the club's fee settings, the
 * season's history model and the form's fields. load starts readAll, which reads members, settings
 * and journal, prepares them on a worker thread and installs them. Results from any load overtaken
 * by a newer one are dropped. Form setters keep the amount field in step through updateAmount.
 * savePayment checks the form, then writePayment sends the journal entry and receipt together.
 * After success the page waits for one of three receipt actions, and each ends in finishSave,
 * which clears the form and loads again.
 */
#include "pages/finance/paiements_page_state.h"

#include <QHash>
#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "models/belt_grades.h"
#include "models/french_months.h"
#include "pages/components/snackbar.h"
#include "pages/finance/calendar_season.h"
#include "pages/members/students_page_state.h"
#include "platform/core/off_thread.h"
#include "services/auth_service.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/payment_recording_service.h"
#include "services/receipt_pdf_service.h"
#include "services/student_service.h"

namespace pages {

using models::FinancialTransaction;
using models::Student;
namespace fees = paiements;

namespace {

// One row of the fixed fee table as the view reads it: a label and its amount, already formatted.
QVariantMap feeRow(const QString& label, std::int64_t amount) {
  return {{QStringLiteral("label"), label}, {QStringLiteral("amount"), fees::amountText(amount)}};
}

// "Awa Diop • VMR-0001 • 12 ans"
QString studentItem(const Student& s, const QDate& today) {
  return s.fullName() + QStringLiteral(" • ") + s.code + QStringLiteral(" • ") +
         QString::number(models::calculateAge(s.birthDate.date(), today)) + QStringLiteral(" ans");
}

// Messages of a page that is gone are not shown.
void showMessage(const QPointer<PaiementsPageState>& page, const QString& text) {
  if (page) Snackbar::instance().show(text);
}

}  // namespace

PaiementsPageState::PaiementsPageState(QObject* parent) : QObject(parent), m_history(this) {
  // The form opens on the month it is made in; its session is not known yet.
  const QDate now = models::LocalDateTime::now().date();
  m_selectedMonth = now.month();
  m_selectedYear = now.year();
}

void PaiementsPageState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

// Recomputed from today's date on each call, so the season changes at its boundary without a
// reload.
QString PaiementsPageState::season() const { return finance::calendarSeason(today()); }

QString PaiementsPageState::headerSubtitle() const {
  return m_club.name() + QStringLiteral(" • Saison ") + season();
}

store::DocumentStore PaiementsPageState::store() const {
  return session().store();
}

void PaiementsPageState::setLoading(bool loading) {
  if (loading == m_loading) return;
  m_loading = loading;
  Q_EMIT loadingChanged();
}

void PaiementsPageState::setSaving(bool saving) {
  if (saving == m_saving) return;
  m_saving = saving;
  Q_EMIT savingChanged();
}

// ---- Lists and form ----

QStringList PaiementsPageState::paymentTypeLabels() const {
  QStringList labels;
  for (const QString& key : fees::paymentTypes()) labels << fees::paymentTypeLabel(key);
  return labels;
}

QStringList PaiementsPageState::monthNames() const {
  QStringList names;
  for (const QString& name : models::frenchMonthNames()) names << name;
  return names;
}

QStringList PaiementsPageState::yearItems() const {
  const int year = today().year();
  QStringList years;
  // Five years around the current one: in 2025 the list runs from 2023 to 2027.
  for (int y = year - 2; y <= year + 2; ++y) years << QString::number(y);
  return years;
}

int PaiementsPageState::yearIndex() const {
  // Gives -1 when the selected year is not among those five, for instance after the year has
  // turned.
  return static_cast<int>(yearItems().indexOf(QString::number(m_selectedYear)));
}

QStringList PaiementsPageState::gradeItems() const {
  QStringList keys;
  if (m_settings)
    for (const auto& [key, amount] : m_settings->gradeFees) keys << key;
  return keys;
}

QStringList PaiementsPageState::beltItems() const {
  QStringList keys;
  if (m_settings)
    for (const auto& [key, amount] : m_settings->beltFees) keys << key;
  return keys;
}

int PaiementsPageState::studentIndex() const {
  if (!m_selectedStudent) return -1;
  // Matched by identifier, because m_selectedStudent is a copy rather than a pointer into
  // m_students. Gives -1 with no choice or when the member is no longer listed.
  for (std::size_t i = 0; i < m_students.size(); ++i)
    if (m_students[i].id == m_selectedStudent->id) return static_cast<int>(i);
  return -1;
}

fees::PaymentForm PaiementsPageState::form() const {
  fees::PaymentForm f;
  // The form points into m_selectedStudent, so it holds only while that optional is left
  // unchanged.
  f.student = m_selectedStudent ? &*m_selectedStudent : nullptr;
  f.paymentType = m_paymentType;
  f.size = m_sizeText;
  f.grade = m_selectedGrade;
  f.belt = m_selectedBelt;
  f.month = m_selectedMonth;
  f.year = m_selectedYear;
  f.amount = m_amountText;
  return f;
}

QString PaiementsPageState::reference() const { return fees::reference(form(), season()); }

void PaiementsPageState::updateAmount() {
  if (!m_selectedStudent) {
    m_amountText = QStringLiteral("0");
    return;
  }
  // Overwrites any amount typed earlier with the computed one.
  m_amountText = QString::number(fees::amountDue(form(), m_settings, today()));
  Q_EMIT formChanged();
}

void PaiementsPageState::selectStudent(int index) {
  if (index < 0 || index >= static_cast<int>(m_students.size())) return;
  // Copied, so a later load can replace m_students without leaving the choice dangling.
  m_selectedStudent = m_students[static_cast<std::size_t>(index)];
  Q_EMIT formChanged();
  updateAmount();
}

void PaiementsPageState::selectPaymentType(int index) {
  const QStringList& keys = fees::paymentTypes();
  if (index < 0 || index >= keys.size()) return;
  m_paymentType = keys[index];
  // Both are always written into the payment, so a grade or belt left over from another kind would
  // be recorded with this one.
  m_selectedGrade.clear();
  m_selectedBelt.clear();
  Q_EMIT formChanged();
  updateAmount();
}

void PaiementsPageState::selectMonth(int index) {
  if (index < 0 || index >= 12) return;
  // The monthly fee does not depend on the month: the amount stays.
  m_selectedMonth = index + 1;
  Q_EMIT formChanged();
}

void PaiementsPageState::selectYear(int index) {
  const QStringList years = yearItems();
  if (index < 0 || index >= years.size()) return;
  m_selectedYear = years[index].toInt();
  Q_EMIT formChanged();
}

void PaiementsPageState::selectGrade(int index) {
  const QStringList keys = gradeItems();
  // An index outside the list, such as -1 from an emptied box, clears the choice, which
  // firstFailedCheck then reports for the grade kind.
  m_selectedGrade = index >= 0 && index < keys.size() ? keys[index] : QString();
  Q_EMIT formChanged();
  updateAmount();
}

void PaiementsPageState::selectBelt(int index) {
  const QStringList keys = beltItems();
  m_selectedBelt = index >= 0 && index < keys.size() ? keys[index] : QString();
  Q_EMIT formChanged();
  updateAmount();
}

void PaiementsPageState::setSizeText(const QString& text) {
  if (text == m_sizeText) return;
  m_sizeText = text;
  Q_EMIT formChanged();
  // Each keystroke in the size field recomputes the amount, so crossing 150 cm switches between
  // the two uniform prices.
  updateAmount();
}

// A typed amount does not call updateAmount, so an edited amount stays until another field
// recomputes it.
void PaiementsPageState::setAmountText(const QString& text) {
  if (text == m_amountText) return;
  m_amountText = text;
  Q_EMIT formChanged();
}

QVariantList PaiementsPageState::studentInfo() const {
  if (!m_selectedStudent) return {};
  const Student& s = *m_selectedStudent;
  const auto item = [](const QString& label, const QString& value) {
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
  };
  return {item(QStringLiteral("Nom : "), s.fullName()), item(QStringLiteral("Matricule : "), s.code),
          item(QStringLiteral("Âge : "),
               QString::number(models::calculateAge(s.birthDate.date(), today())) + QStringLiteral(" ans")),
          item(QStringLiteral("Grade : "), s.grade), item(QStringLiteral("KUP : "), s.kup)};
}

QString PaiementsPageState::saveLabel() const {
  return m_saving ? QStringLiteral("Enregistrement...") : QStringLiteral("Enregistrer le paiement");
}

bool PaiementsPageState::childRegistration() const {
  return m_selectedStudent &&
         fees::isChildRegistrationAge(models::calculateAge(m_selectedStudent->birthDate.date(), today()));
}

QString PaiementsPageState::registrationLabel() const {
  return childRegistration() ? QStringLiteral("Inscription enfant (4–17 ans)")
                             : QStringLiteral("Inscription adulte (18 ans et +)");
}

QString PaiementsPageState::registrationAmount() const {
  // Any member not aged 4 to 17 reads the adult amount here, even one too young to register.
  if (childRegistration()) return fees::amountText(fees::kChildRegistration);
  return fees::amountText(m_selectedStudent ? fees::kAdultRegistration : 0);
}

// The monthly fee reads 0 until settings load; the other rows are fixed constants.
QVariantList PaiementsPageState::fixedRows() const {
  return {feeRow(QStringLiteral("Réadhésion"), fees::kReRegistration),
          feeRow(QStringLiteral("Tenue / Dobok < 150 cm"), fees::kSmallDobok),
          feeRow(QStringLiteral("Tenue / Dobok ≥ 150 cm"), fees::kLargeDobok),
          feeRow(QStringLiteral("Licence + assurance annuelle"), fees::kLicenseInsurance),
          feeRow(QStringLiteral("Passeport sportif"), fees::kPassport),
          feeRow(QStringLiteral("Réassurance annuelle"), fees::kReinsurance),
          feeRow(QStringLiteral("Cotisation mensuelle"), m_settings ? m_settings->trainingMonthlyAmount : 0)};
}

QString PaiementsPageState::totalText() const {
  // An amount that does not parse is shown as 0 FCFA rather than as typed.
  return fees::amountText(fees::parseWholeNumber(m_amountText).value_or(0));
}

QString PaiementsPageState::historyCountText() const {
  return QString::number(m_history.rowCount()) + QStringLiteral(" opération(s)");
}

// ---- Loading ----

void PaiementsPageState::load() {
  m_loadError.clear();
  // Forcing the flag to false first makes setLoading(true) emit loadingChanged even when a load is
  // already running.
  m_loading = false;
  setLoading(true);
  // Each call takes a new generation. readAll compares it after every await and drops its results
  // if another load began since.
  readAll(m_club.id(), season(), ++m_generation);
}

QCoro::Task<void> PaiementsPageState::readAll(QString clubId, QString season, int generation) {
  // Taken because the page may be destroyed while the coroutine waits; every access after an await
  // goes through self.
  QPointer<PaiementsPageState> self(this);
  const store::DocumentStore db = store();
  services::StudentService studentService(db);
  services::FinancialSettingsService settingsService(db);
  services::FinancialTransactionService journalService(db);
  // The three reads run together; each is awaited to its end, whichever fails.
  QCoro::Task<std::vector<Student>> studentsRead = studentService.getStudents(clubId);
  QCoro::Task<models::FinancialSettings> settingsRead = settingsService.getOrCreateSettings(clubId);
  QCoro::Task<std::vector<FinancialTransaction>> journalRead = journalService.getSeasonHistory(clubId, season);
  std::exception_ptr failure;
  std::vector<Student> students;
  std::optional<models::FinancialSettings> settings;
  std::vector<FinancialTransaction> entries;
  // Only the first failure is kept for the message; later ones are caught and dropped.
  try {
    students = co_await std::move(studentsRead);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    settings = co_await std::move(settingsRead);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  try {
    entries = co_await std::move(journalRead);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  // A load overtaken by a newer one changes nothing.
  if (!self || generation != self->m_generation) co_return;
  if (failure) {
    // What an earlier load brought stays, hidden behind the failure until a load works.
    const QString text = QStringLiteral("Erreur de chargement : ") + members::errorText(failure);
    self->m_loadError = text;
    // Setting the flag to true first makes setLoading(false) emit even if loading had already been
    // cleared.
    self->m_loading = true;
    self->setLoading(false);
    showMessage(self, text);
    co_return;
  }

  // Sorting a large club's members and its season's journal, and the members' list
  // texts, take a while: off the window's thread. The rows' texts are made as the
  // list shows them.
  struct Prepared {
    std::vector<Student> students;
    QStringList items;
    std::vector<FinancialTransaction> entries;
    fees::HistoryOrder order;
  };
  const QDate now = self->today();
  // Moved back, not copied out of a future: a copy would hold the window's thread.
  std::function<Prepared()> preparing = [now, students = std::move(students),
                                         entries = std::move(entries)]() mutable {
    Prepared p;
    // Only active members are listed and named, so history entries of other members show their
    // identifier instead.
    p.students = models::activeMembers(std::move(students));
    models::sortMembers(p.students);
    p.items.reserve(static_cast<qsizetype>(p.students.size()));
    for (const Student& s : p.students) p.items << studentItem(s, now);
    p.order = fees::historyOrder(entries, p.students);
    p.entries = std::move(entries);
    return p;
  };
  Prepared prepared = co_await platform::offThread(std::move(preparing));
  // The page or the generation may have changed while the work ran off the thread, so both are
  // checked again.
  if (!self || generation != self->m_generation) co_return;

  // The member chosen before stays chosen while still listed, with its fresh record.
  if (self->m_selectedStudent) {
    const auto same = std::find_if(prepared.students.begin(), prepared.students.end(),
                                   [&](const Student& s) { return s.id == self->m_selectedStudent->id; });
    self->m_selectedStudent = same != prepared.students.end() ? std::optional<Student>(*same) : std::nullopt;
  }
  // The old vectors are exchanged out rather than overwritten, so that they can be destroyed on a
  // worker thread below.
  std::vector<Student> oldStudents = std::exchange(self->m_students, std::move(prepared.students));
  self->m_studentItems = std::move(prepared.items);
  self->m_settings = std::move(settings);
  std::vector<FinancialTransaction> oldEntries =
      self->m_history.reset(std::move(prepared.entries), std::move(prepared.order));
  // What the last load held is freed off the window's thread too.
  static_cast<void>(QtConcurrent::run([a = std::move(oldStudents), b = std::move(oldEntries)] {}));
  self->m_loadError.clear();
  Q_EMIT self->historyChanged();
  Q_EMIT self->studentsChanged();
  self->setLoading(false);
  // The amount is recomputed against the fresh settings and member record before the view is told.
  self->updateAmount();
  Q_EMIT self->formChanged();
}

// ---- Saving ----

void PaiementsPageState::savePayment() {
  // Only one save runs at a time: m_saving stays true from here until finishSave, including while
  // the receipt actions are offered.
  if (m_saving) return;
  const std::optional<auth::AuthUser> user = session().auth().currentUser();
  const fees::PaymentForm f = form();
  if (const std::optional<QString> failed = fees::firstFailedCheck(f, user.has_value(), m_settings.has_value())) {
    Snackbar::instance().show(*failed);
    return;
  }
  // What the amount field shows is what is recorded, not a fresh computation.
  const std::int64_t amount = *fees::parseWholeNumber(f.amount);
  setSaving(true);
  writePayment(user->uid, amount);
}

QCoro::Task<void> PaiementsPageState::writePayment(QString uid, std::int64_t amount) {
  QPointer<PaiementsPageState> self(this);
  // One moment and one season stamp the record, the entry and the receipt.
  const models::LocalDateTime moment = session().now();
  const QString season = finance::calendarSeason(moment.date());
  const Student student = *m_selectedStudent;
  // Both identifiers are built from this microsecond stamp: the entry's as the member identifier,
  // an underscore and the stamp, and the receipt's as receipt_ followed by the stamp.
  const QString micros = QString::number(moment.toMicrosecondsSinceEpoch());
  const QString reference = fees::reference(form(), season);
  const models::FinancialTransactionType type = fees::transactionType(m_paymentType);

  services::PaymentToRecord payment;
  FinancialTransaction& entry = payment.entry;
  entry.id = student.id + u'_' + micros;
  entry.clubId = m_club.id();
  entry.studentId = student.id;
  entry.season = season;
  entry.type = type;
  entry.reference = reference;
  entry.amount = amount;
  entry.transactionDate = moment;
  entry.recordedBy = uid;

  models::PaymentReceipt& receipt = payment.receipt;
  receipt.id = QStringLiteral("receipt_") + micros;
  receipt.clubId = entry.clubId;
  receipt.studentId = student.id;
  receipt.season = season;
  receipt.type = type;
  receipt.reference = reference;
  receipt.amount = amount;
  receipt.issuedAt = moment;
  receipt.issuedBy = uid;
  receipt.label = fees::paymentTypeLabel(m_paymentType);
  receipt.studentName = student.fullName();
  receipt.studentCode = student.code;
  receipt.grade = student.grade;
  receipt.kup = student.kup;
  receipt.dan = student.dan.value_or(QString());
  // Training owes the settings' monthly amount, so a part-payment leaves a remainder. Every other
  // kind counts the amount paid as its due. Example: a monthly fee of 10000, paid 6000 with no
  // advance, leaves 4000.
  receipt.amountDue = m_paymentType == u"training" ? m_settings->trainingMonthlyAmount : amount;
  // The history loaded before this save: the entry being written is not in it.
  receipt.advance = fees::advanceOf(m_history.entries(), student.id, type, reference);
  receipt.remainingAmount = fees::remainingAmount(receipt.amountDue, amount, receipt.advance);

  // The extra record and the month, year, grade and belt it uses travel in the same request as the
  // entry and receipt.
  payment.record = fees::recordKind(m_paymentType);
  payment.month = m_selectedMonth;
  payment.year = m_selectedYear;
  payment.grade = m_selectedGrade;
  payment.belt = m_selectedBelt;

  models::PaymentReceipt written;
  const services::PaymentRecordingService recorder(store());
  try {
    written = co_await recorder.recordPayment(std::move(payment));
  } catch (...) {
    // The form is kept and saving ends, so the same payment can be tried again.
    if (!self) co_return;
    self->setSaving(false);
    showMessage(self, QStringLiteral("Erreur lors de l’enregistrement : ") +
                          members::errorText(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  showMessage(self, QStringLiteral("Paiement enregistré. Reçu ") + written.receiptNumber + u'.');
  // The stored receipt is held for the receipt actions, and saving stays on until one of them
  // runs.
  self->m_receipt = written;
  self->m_receiptText = QStringLiteral("Paiement enregistré avec succès.\nN° ") + written.receiptNumber +
                        QStringLiteral("\n\nChoisissez une action pour le reçu.");
  Q_EMIT self->receiptActionsRequested();
}

models::PaymentReceipt PaiementsPageState::printableCopy() const {
  // The copy carries the time of the button press; the stored receipt keeps none.
  return m_receipt->copyWith(session().now());
}

void PaiementsPageState::finishSave() {
  // Clears the held receipt and the form, ends saving, then reloads so the new entry appears in
  // the history and counts toward the next advance.
  m_receipt.reset();
  m_selectedStudent.reset();
  m_selectedGrade.clear();
  m_selectedBelt.clear();
  m_sizeText.clear();
  m_amountText = QStringLiteral("0");
  Q_EMIT formChanged();
  setSaving(false);
  load();
}

void PaiementsPageState::receiptLater() {
  // Without a held receipt the action does nothing, so a second press after finishSave is ignored.
  if (!m_receipt) return;
  finishSave();
}

void PaiementsPageState::printReceipt() {
  if (!m_receipt) return;
  const models::PaymentReceipt copy = printableCopy();
  // Started, not awaited: finishSave runs at once, while the coroutine keeps its own copies of the
  // club name and receipt.
  printCopy(m_club.name(), copy);
  finishSave();
}

void PaiementsPageState::saveReceiptPdf() {
  if (!m_receipt) return;
  const models::PaymentReceipt copy = printableCopy();
  saveCopy(m_club.name(), copy);
  finishSave();
}

QCoro::Task<void> PaiementsPageState::printCopy(QString clubName, models::PaymentReceipt receipt) {
  // The pointer only decides whether an error message is shown; the print itself is awaited
  // whether or not the page remains.
  QPointer<PaiementsPageState> self(this);
  try {
    const services::ReceiptPdfService documents;
    co_await documents.printReceipt(std::move(clubName), std::move(receipt));
  } catch (...) {
    showMessage(self, QStringLiteral("Impossible d’imprimer le reçu : ") + members::errorText(std::current_exception()));
  }
}

QCoro::Task<void> PaiementsPageState::saveCopy(QString clubName, models::PaymentReceipt receipt) {
  QPointer<PaiementsPageState> self(this);
  try {
    const services::ReceiptPdfService documents;
    const std::optional<QString> path = co_await documents.saveReceiptAsPdf(std::move(clubName), std::move(receipt));
    // A cancelled save dialog wrote nothing, so it says nothing.
    if (path) showMessage(self, QStringLiteral("Reçu enregistré : ") + *path);
  } catch (...) {
    showMessage(self,
                QStringLiteral("Impossible d’enregistrer le reçu : ") + members::errorText(std::current_exception()));
  }
}

}  // namespace pages
