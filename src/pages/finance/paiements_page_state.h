#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

#include "models/financial_settings.h"
#include "models/financial_transaction.h"
#include "models/local_date_time.h"
#include "models/payment_receipt.h"
#include "models/student.h"
#include "pages/components/club_value.h"
#include "pages/finance/paiements_fee_model.h"
#include "pages/finance/paiements_history_model.h"
#include "platform/store/document_store.h"
#include "pages/components/session_access.h"

namespace pages {

// The payment page: its three reads, the form with the amount of the fee model, the
// fee grid, the season's history, the save with its receipt and the receipt's actions.
class PaiementsPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  // Why the last load failed, shown in place of the page's content; empty after a
  // load that worked.
  Q_PROPERTY(QString loadError READ loadError NOTIFY loadingChanged)
  Q_PROPERTY(bool showContent READ showContent NOTIFY loadingChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
  Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY clubChanged)
  // The members, as the "Pratiquant" list shows them.
  Q_PROPERTY(QStringList studentItems READ studentItems NOTIFY studentsChanged)
  Q_PROPERTY(QStringList paymentTypeLabels READ paymentTypeLabels CONSTANT)
  Q_PROPERTY(QStringList monthNames READ monthNames CONSTANT)
  Q_PROPERTY(QStringList yearItems READ yearItems NOTIFY formChanged)
  Q_PROPERTY(QStringList gradeItems READ gradeItems NOTIFY studentsChanged)
  Q_PROPERTY(QStringList beltItems READ beltItems NOTIFY studentsChanged)
  // The form; -1 where nothing is chosen.
  Q_PROPERTY(int studentIndex READ studentIndex NOTIFY formChanged)
  Q_PROPERTY(int paymentTypeIndex READ paymentTypeIndex NOTIFY formChanged)
  Q_PROPERTY(QString paymentType READ paymentType NOTIFY formChanged)
  Q_PROPERTY(int monthIndex READ monthIndex NOTIFY formChanged)
  Q_PROPERTY(int yearIndex READ yearIndex NOTIFY formChanged)
  Q_PROPERTY(int gradeIndex READ gradeIndex NOTIFY formChanged)
  Q_PROPERTY(int beltIndex READ beltIndex NOTIFY formChanged)
  Q_PROPERTY(QString sizeText READ sizeText WRITE setSizeText NOTIFY formChanged)
  Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY formChanged)
  Q_PROPERTY(bool amountReadOnly READ amountReadOnly NOTIFY formChanged)
  Q_PROPERTY(bool showSize READ showSize NOTIFY formChanged)
  Q_PROPERTY(bool showPeriod READ showPeriod NOTIFY formChanged)
  Q_PROPERTY(bool showGrade READ showGrade NOTIFY formChanged)
  Q_PROPERTY(bool showBelt READ showBelt NOTIFY formChanged)
  // The chosen member's facts, each {label, value}; empty without a member.
  Q_PROPERTY(QVariantList studentInfo READ studentInfo NOTIFY formChanged)
  Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY savingChanged)
  // The fee grid: rows {label, amount}, then the chosen kind and its amount.
  Q_PROPERTY(QString registrationLabel READ registrationLabel NOTIFY formChanged)
  Q_PROPERTY(QString registrationAmount READ registrationAmount NOTIFY formChanged)
  Q_PROPERTY(QVariantList fixedRows READ fixedRows NOTIFY studentsChanged)
  Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY formChanged)
  Q_PROPERTY(QString totalText READ totalText NOTIFY formChanged)
  // The history: rows with icon, title, subtitle and amount, newest first.
  Q_PROPERTY(pages::PaiementsHistoryModel* history READ history CONSTANT)
  Q_PROPERTY(QString historyCountText READ historyCountText NOTIFY historyChanged)
  Q_PROPERTY(QString receiptText READ receiptText NOTIFY receiptActionsRequested)

 public:
  static constexpr qreal kSideBySideWidth = 1050;

  explicit PaiementsPageState(QObject* parent = nullptr);

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  bool loading() const { return m_loading; }
  const QString& loadError() const { return m_loadError; }
  bool showContent() const { return !m_loading && m_loadError.isEmpty(); }
  bool saving() const { return m_saving; }
  QString headerSubtitle() const;
  QString season() const;

  const QStringList& studentItems() const { return m_studentItems; }
  QStringList paymentTypeLabels() const;
  QStringList monthNames() const;
  QStringList yearItems() const;
  QStringList gradeItems() const;
  QStringList beltItems() const;
  int studentIndex() const;
  int paymentTypeIndex() const { return static_cast<int>(paiements::paymentTypes().indexOf(m_paymentType)); }
  const QString& paymentType() const { return m_paymentType; }
  int monthIndex() const { return m_selectedMonth - 1; }
  int yearIndex() const;
  int gradeIndex() const { return static_cast<int>(gradeItems().indexOf(m_selectedGrade)); }
  int beltIndex() const { return static_cast<int>(beltItems().indexOf(m_selectedBelt)); }
  const QString& sizeText() const { return m_sizeText; }
  void setSizeText(const QString& text);
  const QString& amountText() const { return m_amountText; }
  void setAmountText(const QString& text);
  bool amountReadOnly() const { return m_paymentType != u"training"; }
  bool showSize() const { return m_paymentType == u"dobok"; }
  bool showPeriod() const { return m_paymentType == u"training"; }
  bool showGrade() const { return m_paymentType == u"grade"; }
  bool showBelt() const { return m_paymentType == u"belt"; }
  QVariantList studentInfo() const;
  QString saveLabel() const;
  QString registrationLabel() const;
  QString registrationAmount() const;
  QVariantList fixedRows() const;
  QString selectedLabel() const { return paiements::paymentTypeLabel(m_paymentType); }
  QString totalText() const;
  QVariantList historyRows() const { return m_history.rows(); }
  PaiementsHistoryModel* history() { return &m_history; }
  QString historyCountText() const;
  const QString& receiptText() const { return m_receiptText; }

  // What the page holds, for its tests.
  const std::vector<models::Student>& students() const { return m_students; }
  const std::vector<models::FinancialTransaction>& transactions() const { return m_history.entries(); }
  const std::optional<models::FinancialSettings>& settings() const { return m_settings; }
  const std::optional<models::Student>& selectedStudent() const { return m_selectedStudent; }
  int selectedMonth() const { return m_selectedMonth; }
  // The receipt whose actions are offered, until the dialog closes.
  const std::optional<models::PaymentReceipt>& pendingReceipt() const { return m_receipt; }
  // The reference of the payment being recorded.
  QString reference() const;
  paiements::PaymentForm form() const;


  // The form and the grid side by side from kSideBySideWidth, stacked below.
  Q_INVOKABLE bool sideBySide(qreal availableWidth) const { return availableWidth >= kSideBySideWidth; }
  // (Re)loads the members, the settings and the season's journal together.
  Q_INVOKABLE void load();
  Q_INVOKABLE void selectStudent(int index);
  Q_INVOKABLE void selectPaymentType(int index);
  Q_INVOKABLE void selectMonth(int index);
  Q_INVOKABLE void selectYear(int index);
  Q_INVOKABLE void selectGrade(int index);
  Q_INVOKABLE void selectBelt(int index);
  // Checks the form, then records the payment with its receipt.
  Q_INVOKABLE void savePayment();
  // The receipt dialog's three buttons; each closes it.
  Q_INVOKABLE void receiptLater();
  Q_INVOKABLE void printReceipt();
  Q_INVOKABLE void saveReceiptPdf();

 Q_SIGNALS:
  void clubChanged();
  void loadingChanged();
  void savingChanged();
  void studentsChanged();
  void formChanged();
  void historyChanged();
  // A payment was recorded: the page shows the receipt dialog.
  void receiptActionsRequested();

 private:
  QCoro::Task<void> readAll(QString clubId, QString season, int generation);
  QCoro::Task<void> writePayment(QString uid, std::int64_t amount);
  QCoro::Task<void> printCopy(QString clubName, models::PaymentReceipt receipt);
  QCoro::Task<void> saveCopy(QString clubName, models::PaymentReceipt receipt);
  // The receipt to print or save, with its printing time.
  models::PaymentReceipt printableCopy() const;
  void finishSave();
  void updateAmount();
  bool childRegistration() const;
  void setLoading(bool loading);
  void setSaving(bool saving);
  store::DocumentStore store() const;
  // The session's clock's day.
  QDate today() const { return session().today(); }

  ClubValue m_club;
  bool m_loading = true;
  QString m_loadError;
  bool m_saving = false;
  int m_generation = 0;

  std::vector<models::Student> m_students;
  std::optional<models::FinancialSettings> m_settings;
  QStringList m_studentItems;
  PaiementsHistoryModel m_history;

  std::optional<models::Student> m_selectedStudent;
  QString m_paymentType = QStringLiteral("registration");
  QString m_selectedGrade;
  QString m_selectedBelt;
  int m_selectedMonth = 1;
  int m_selectedYear = 2026;
  QString m_sizeText;
  QString m_amountText;

  std::optional<models::PaymentReceipt> m_receipt;
  QString m_receiptText;
};

}  // namespace pages
