// The payment page's state without a window: its load, the selection kept across
// reloads, a save with its receipt and the receipt's actions.
#include <gtest/gtest.h>

#include "page_fixture.h"
#include "pages/finance/paiements_page_state.h"
#include "support/system/fake_file_writer.h"
#include "support/system/fake_print_service.h"
#include "support/system/fake_save_file_dialog.h"
#include "platform/system/system_services.h"
#include "services/financial_transaction_service.h"
#include "support/wait.h"

namespace {

using models::Student;
using pages::PaiementsPageState;
using store::Value;
namespace sys = platform::system;

// Each test runs signed in as a treasurer of club1, with settings that hold a 5000 monthly fee and
// one grade fee, two active members, and FakeSaveFileDialog, FakeFileWriter and FakePrintService
// installed in SystemServices.
class PaymentsPage : public uitest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    m_uid = createOfficer(QStringLiteral("tresorier@club.sn"), QStringLiteral("tresorier"));
    signIn(QStringLiteral("tresorier@club.sn"));
    writeDocument(QStringLiteral("clubs/club1/financial_settings/general"),
                  {{"clubId", "club1"},
                   {"assuranceAnnualAmount", 0},
                   {"trainingMonthlyAmount", 5000},
                   {"registrationAmount", 0},
                   {"gradeFees", store::Map{{"Jaune", 10000}}},
                   {"beltFees", store::Map{}},
                   {"updatedAt", "2026-01-05T10:00:00.000"}});
    addMember("s1", "Moussa", "Fall", QDate(1990, 5, 6));
    addMember("s2", "Awa", "Diop", QDate(2014, 3, 2));
    saveDialog = std::make_shared<sys::FakeSaveFileDialog>();
    writer = std::make_shared<sys::FakeFileWriter>();
    printer = std::make_shared<sys::FakePrintService>();
    sys::SystemServices::setSaveFileDialog(saveDialog);
    sys::SystemServices::setFileWriter(writer);
    sys::SystemServices::setPrintService(printer);
  }
  void TearDown() override {
    // Resets the system services before the base teardown, so the objects installed here do not
    // carry over into the next test.
    sys::SystemServices::reset();
    PageTest::TearDown();
  }

  // Calling this again with an existing id writes over that member; the reload test uses this to
  // make s1 inactive.
  void addMember(const char* id, const char* first, const char* last, const QDate& born, bool active = true) {
    Student s;
    s.clubId = QStringLiteral("club1");
    s.code = QStringLiteral("VMR-") + QString::fromLatin1(id);
    s.firstName = QString::fromUtf8(first);
    s.lastName = QString::fromUtf8(last);
    s.birthDate = models::LocalDateTime(QDateTime(born, QTime(0, 0)));
    s.createdAt = models::LocalDateTime::now();
    s.active = active;
    writeDocument(QStringLiteral("clubs/club1/students/") + QString::fromLatin1(id), s.toMap());
  }

  // A page of club1 on a clock that moves on by a millisecond at each reading.
  std::unique_ptr<PaiementsPageState> openPage() {
    auto page = std::make_unique<PaiementsPageState>();
    // Each reading of the clock adds one millisecond to a fixed morning, so identifiers built from
    // the time differ between saves while the day, and with it the season and the ages, stays the
    // same.
    page->setSession(localBackend().session(std::nullopt, [this] { return models::LocalDateTime(QDateTime(QDate(2026, 3, 10), QTime(10, 0)).addMSecs(++m_ticks)); }));
    models::Club club;
    club.id = QStringLiteral("club1");
    club.name = QStringLiteral("Dojang Velmaron");
    page->setClub(pages::ClubValue(club));
    page->load();
    // The load finishes asynchronously; the page is returned only once loading has ended.
    EXPECT_TRUE(waitUntil([&] { return !page->loading(); }));
    return page;
  }

  void reload(PaiementsPageState& page) {
    page.load();
    // The page must report loading right after load(), which shows that the wait below covers this
    // new load and not an earlier one.
    EXPECT_TRUE(page.loading());
    EXPECT_TRUE(waitUntil([&] { return !page.loading(); }));
  }

  // Looks a member up by id in the page's list, since the list order follows the names; returns -1
  // when the member is absent.
  int indexOf(const PaiementsPageState& page, const char* id) {
    for (std::size_t i = 0; i < page.students().size(); ++i)
      if (page.students()[i].id == QLatin1String(id)) return static_cast<int>(i);
    return -1;
  }

  std::vector<models::FinancialTransaction> journal() {
    return testsupport::wait(session()->financialTransactions().getHistory(QStringLiteral("club1")));
  }

  // A training entry for the current season, recorded by the treasurer and written through the
  // service rather than through the page.
  void addEntry(const char* id, const char* student, const char* reference, std::int64_t amount) {
    models::FinancialTransaction e;
    e.id = QString::fromLatin1(id);
    e.clubId = QStringLiteral("club1");
    e.studentId = QString::fromLatin1(student);
    e.season = QStringLiteral("2026-2027");
    e.type = models::FinancialTransactionType::training;
    e.reference = QString::fromUtf8(reference);
    e.amount = amount;
    e.transactionDate = models::LocalDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    e.recordedBy = m_uid;
    testsupport::wait(session()->financialTransactions().addTransaction(e));
  }

  QString m_uid;
  int m_ticks = 0;
  std::shared_ptr<sys::FakeSaveFileDialog> saveDialog;
  std::shared_ptr<sys::FakeFileWriter> writer;
  std::shared_ptr<sys::FakePrintService> printer;
};

TEST_F(PaymentsPage, LoadsActiveMembersSettingsAndTheSeasonsHistory) {
  addMember("s3", "Zoé", "Ba", QDate(2000, 1, 1), false);
  addEntry("e1", "s1", "Mars 2026", 2000);
  addEntry("e9", "gone", "Mars 2026", 1000);
  auto page = openPage();
  // The inactive s3 is left out, and the items are in name order, each showing name, code and age
  // on the fixed date: born 2014-03-02 gives 12 and born 1990-05-06 gives 35.
  EXPECT_EQ(page->studentItems(), (QStringList{"Awa Diop • VMR-s2 • 12 ans", "Moussa Fall • VMR-s1 • 35 ans"}));
  ASSERT_TRUE(page->settings());
  EXPECT_EQ(page->headerSubtitle(), QStringLiteral("Dojang Velmaron • Saison 2026-2027"));
  // With no member chosen, the amount is 0 and the registration line shows the adult label with 0
  // FCFA.
  EXPECT_EQ(page->amountText(), QStringLiteral("0")) << "no member chosen";
  EXPECT_EQ(page->registrationLabel(), QStringLiteral("Inscription adulte (18 ans et +)"));
  EXPECT_EQ(page->registrationAmount(), QStringLiteral("0 FCFA"));
  EXPECT_EQ(page->totalText(), QStringLiteral("0 FCFA"));
  // Both entries count, including the one whose member id matches no member.
  EXPECT_EQ(page->historyCountText(), QStringLiteral("2 opération(s)"));
  ASSERT_EQ(page->historyRows().size(), 2);
  const QVariantMap first = page->historyRows()[0].toMap();
  EXPECT_EQ(first.value("title"), QStringLiteral("Moussa Fall • Cotisation mensuelle"));
  EXPECT_EQ(first.value("subtitle"), QStringLiteral("Mars 2026 • 02/03/2026"));
  EXPECT_EQ(first.value("amount"), QStringLiteral("2 000 FCFA"));
  EXPECT_EQ(first.value("icon"), QStringLiteral("event_repeat"));
  EXPECT_EQ(page->historyRows()[1].toMap().value("title"), QStringLiteral("gone • Cotisation mensuelle"))
      << "an entry of a member not listed shows the member's id";
  EXPECT_EQ(page->gradeItems(), QStringList{"Jaune"});
  EXPECT_TRUE(page->beltItems().isEmpty());
  // The last fixed row shows the monthly fee from the stored settings.
  EXPECT_EQ(page->fixedRows().last().toMap().value("amount"), QStringLiteral("5 000 FCFA"));
}

TEST_F(PaymentsPage, TheSelectionIsKeptByIdentifierAcrossReloads) {
  auto page = openPage();
  page->selectStudent(indexOf(*page, "s1"));
  // s1 is 35 on the fixed date, so the kind selected by default owes 41000, the adult
  // registration.
  EXPECT_EQ(page->amountText(), QStringLiteral("41000"));
  EXPECT_EQ(page->studentInfo().size(), 5);

  // A member who comes first in the list moves the chosen one down; it stays chosen.
  addMember("s0", "Aaron", "Aa", QDate(2015, 1, 1));
  // Switching to training and typing an amount before the reload checks what the reload keeps and
  // what it computes again.
  page->selectPaymentType(static_cast<int>(pages::paiements::paymentTypes().indexOf("training")));
  page->setAmountText(QStringLiteral("1234"));
  reload(*page);
  ASSERT_TRUE(page->selectedStudent());
  EXPECT_EQ(page->selectedStudent()->id, QStringLiteral("s1"));
  EXPECT_EQ(page->studentIndex(), indexOf(*page, "s1"));
  // s0 now sorts first, so s1 moves from index 1 to 2 and stays selected by its id.
  EXPECT_EQ(page->studentIndex(), 2);
  EXPECT_EQ(page->amountText(), QStringLiteral("5000")) << "the amount is computed again";

  // Made inactive elsewhere: gone from the list, and no longer chosen.
  addMember("s1", "Moussa", "Fall", QDate(1990, 5, 6), false);
  reload(*page);
  EXPECT_FALSE(page->selectedStudent());
  EXPECT_EQ(page->studentIndex(), -1);
  // Only s0 and s2 remain listed.
  EXPECT_EQ(page->studentItems().size(), 2);
  EXPECT_EQ(page->amountText(), QStringLiteral("0"));
}

TEST_F(PaymentsPage, AFailedLoadSaysSoAndKeepsWhatThePageHeld) {
  auto page = openPage();
  ASSERT_EQ(page->students().size(), 2u);
  // A text where the monthly fee expects a number makes the next settings read fail.
  writeDocument(QStringLiteral("clubs/club1/financial_settings/general"), {{"trainingMonthlyAmount", "cinq mille"}});
  messages.clear();
  reload(*page);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Erreur de chargement : "))) << messages[0].toStdString();
  EXPECT_EQ(page->students().size(), 2u);
}

TEST_F(PaymentsPage, AFailedLoadStandsInPlaceOfThePageUntilALoadWorks) {
  writeDocument(QStringLiteral("clubs/club1/financial_settings/general"), {{"trainingMonthlyAmount", "cinq mille"}});
  auto page = openPage();
  EXPECT_FALSE(page->showContent()) << "a first load that failed shows no empty form";
  EXPECT_TRUE(page->loadError().startsWith(QStringLiteral("Erreur de chargement : "))) << page->loadError().toStdString();

  // With the settings document removed, the load succeeds, so a missing document is accepted where
  // a malformed one is not.
  testsupport::wait(firestore().doc(QStringLiteral("clubs/club1/financial_settings/general")).remove());
  reload(*page);
  EXPECT_TRUE(page->showContent());
  EXPECT_EQ(page->loadError(), QString());
  EXPECT_EQ(page->students().size(), 2u);

  // A later failure hides what the page held, which stays for the next load.
  writeDocument(QStringLiteral("clubs/club1/financial_settings/general"), {{"trainingMonthlyAmount", "cinq mille"}});
  reload(*page);
  EXPECT_FALSE(page->showContent());
  EXPECT_FALSE(page->loadError().isEmpty());
  EXPECT_EQ(page->students().size(), 2u);
}

TEST_F(PaymentsPage, AMonthlyFeePaidInPartsThroughItsReceipt) {
  addEntry("e1", "s1", "Mars 2026", 2000);
  auto page = openPage();
  page->selectStudent(indexOf(*page, "s1"));
  page->selectPaymentType(static_cast<int>(pages::paiements::paymentTypes().indexOf("training")));
  page->selectMonth(2);  // March
  // March for s1 owes the 5000 monthly fee from the settings; typing 2000 then makes the total
  // follow the typed amount.
  EXPECT_EQ(page->amountText(), QStringLiteral("5000"));
  page->setAmountText(QStringLiteral("2000"));
  EXPECT_EQ(page->totalText(), QStringLiteral("2 000 FCFA"));
  messages.clear();
  page->savePayment();
  EXPECT_TRUE(page->saving());
  EXPECT_EQ(page->saveLabel(), QStringLiteral("Enregistrement..."));
  // That only one save went through shows below in the single message and the first receipt
  // number.
  page->savePayment();  // a second press while saving starts nothing
  ASSERT_TRUE(waitUntil([&] { return page->pendingReceipt().has_value(); }));
  EXPECT_EQ(messages, QStringList{"Paiement enregistré. Reçu REC-2026-000001."});
  EXPECT_EQ(page->receiptText(), QStringLiteral("Paiement enregistré avec succès.\nN° REC-2026-000001\n\n"
                                                "Choisissez une action pour le reçu."));
  const models::PaymentReceipt& receipt = *page->pendingReceipt();
  // The advance is the earlier 2000 entry for March; 5000 - 2000 - 2000 leaves 1000.
  EXPECT_EQ(receipt.amountDue, 5000);
  EXPECT_EQ(receipt.advance, 2000);
  EXPECT_EQ(receipt.amount, 2000);
  EXPECT_EQ(receipt.remainingAmount, 1000);
  EXPECT_EQ(receipt.reference, QStringLiteral("Mars 2026"));
  EXPECT_EQ(receipt.label, QStringLiteral("Cotisation mensuelle"));
  EXPECT_EQ(receipt.studentName, QStringLiteral("Moussa Fall"));
  EXPECT_EQ(receipt.dan, QString()) << "a member without a Dan";
  EXPECT_EQ(receipt.issuedBy, m_uid);
  // The receipt id and the entry id both use the microseconds of issuedAt, and the entry's date
  // equals it, so one clock reading serves the receipt, the entry and the record.
  EXPECT_EQ(receipt.id, QStringLiteral("receipt_") + QString::number(receipt.issuedAt.toMicrosecondsSinceEpoch()));
  EXPECT_TRUE(page->saving()) << "until the dialog closes";

  // One moment and one season for the entry, the receipt and the record.
  const auto entries = journal();
  // The entry e1 plus the new one; entries[0] is the new entry, which is dated after e1.
  ASSERT_EQ(entries.size(), 2u);
  const models::FinancialTransaction& entry = entries[0];
  EXPECT_EQ(entry.id, QStringLiteral("s1_") + QString::number(receipt.issuedAt.toMicrosecondsSinceEpoch()));
  EXPECT_EQ(entry.transactionDate, receipt.issuedAt);
  EXPECT_EQ(entry.season, QStringLiteral("2026-2027"));
  EXPECT_EQ(entry.type, models::FinancialTransactionType::training);
  EXPECT_EQ(entry.recordedBy, m_uid);
  const auto records = testsupport::wait(firestore().collection(QStringLiteral("clubs/club1/training_payments")).get());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].get(QStringLiteral("paidAt")), Value(receipt.issuedAt.toIsoText()));
  // Month index 2 chosen above is stored as month number 3, and selectedMonth reports the same 3.
  EXPECT_EQ(records[0].get(QStringLiteral("month")), Value(3));

  // "Enregistrer en PDF": a copy with its printing time goes to the document.
  saveDialog->setAnswer(QStringLiteral("/tmp/recu.pdf"));
  messages.clear();
  // Saving the PDF closes the receipt: saving ends, the form is reset except for its kind and
  // month, and the page reloads, which is why the wait below also needs loading to be over.
  page->saveReceiptPdf();
  EXPECT_FALSE(page->saving());
  EXPECT_FALSE(page->selectedStudent()) << "the form is reset";
  EXPECT_EQ(page->amountText(), QStringLiteral("0"));
  EXPECT_EQ(page->paymentType(), QStringLiteral("training")) << "the kind stays";
  EXPECT_EQ(page->selectedMonth(), 3);
  ASSERT_TRUE(waitUntil([&] { return !page->loading() && !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{"Reçu enregistré : /tmp/recu.pdf"});
  ASSERT_EQ(saveDialog->requests().size(), 1);
  // The dialog suggests the receipt number as the file name.
  EXPECT_EQ(saveDialog->requests()[0].suggestedName, QStringLiteral("REC-2026-000001.pdf"));
  EXPECT_TRUE(writer->files().contains(QStringLiteral("/tmp/recu.pdf")));
  EXPECT_EQ(page->historyCountText(), QStringLiteral("2 opération(s)")) << "the reload shows the new entry";
  EXPECT_FALSE(page->saving());
  EXPECT_EQ(page->saveLabel(), QStringLiteral("Enregistrer le paiement"));

  // An overpaid month leaves nothing to pay, never less.
  page->selectStudent(indexOf(*page, "s1"));
  page->setAmountText(QStringLiteral("6000"));
  page->savePayment();
  ASSERT_TRUE(waitUntil([&] { return page->pendingReceipt().has_value(); }));
  // The advance now sums e1 and the part saved above, 2000 + 2000; paying 6000 against 5000 due
  // gives 0 rather than -5000.
  EXPECT_EQ(page->pendingReceipt()->advance, 4000);
  EXPECT_EQ(page->pendingReceipt()->remainingAmount, 0);
  // Numbering goes on from the first receipt.
  EXPECT_EQ(page->pendingReceipt()->receiptNumber, QStringLiteral("REC-2026-000002"));
  page->printReceipt();
  // Printing is also followed by a reload, as with the PDF, so the wait includes the end of
  // loading.
  ASSERT_TRUE(waitUntil([&] { return printer->jobs().size() == 1 && !page->loading(); }));
  EXPECT_EQ(printer->jobs()[0].name, QStringLiteral("REC-2026-000002.pdf"));
}

TEST_F(PaymentsPage, ChecksRefuseAndWriteNothing) {
  auto page = openPage();
  messages.clear();
  page->savePayment();
  EXPECT_EQ(messages, QStringList{"Veuillez sélectionner un pratiquant."});

  page->selectStudent(indexOf(*page, "s2"));
  page->selectPaymentType(static_cast<int>(pages::paiements::paymentTypes().indexOf("dobok")));
  // 150.5 is not a whole number, so nothing is due, yet the reference still shows the text as
  // typed with ' cm'.
  page->setSizeText(QStringLiteral("150.5"));
  EXPECT_EQ(page->amountText(), QStringLiteral("0"));
  EXPECT_EQ(page->reference(), QStringLiteral("150.5 cm"));
  // Refused by the size check.
  page->savePayment();
  page->setSizeText(QStringLiteral(" 152 "));
  EXPECT_EQ(page->amountText(), QStringLiteral("15000"));

  page->selectPaymentType(static_cast<int>(pages::paiements::paymentTypes().indexOf("grade")));
  // The grade kind with no grade chosen is refused by the grade check.
  page->savePayment();

  // Signing out once the form is complete leaves the signed-in check as the one that fails.
  testsupport::wait(authClient().signOut());
  page->savePayment();
  EXPECT_EQ(messages, (QStringList{"Veuillez sélectionner un pratiquant.",
                                   "Veuillez saisir une taille valide en centimètres.",
                                   "Veuillez sélectionner le grade concerné.", "Aucun utilisateur connecté."}));
  EXPECT_FALSE(page->saving());
  // None of the four refusals wrote a journal entry.
  EXPECT_TRUE(journal().empty());
  EXPECT_TRUE(page->selectedStudent()) << "the form keeps its content";
}

}  // namespace
