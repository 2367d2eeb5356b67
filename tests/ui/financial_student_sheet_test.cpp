// The member financial sheet's state without a window, over the embedded store: the
// reads, the choice of member and season, load failures, and saving and printing
// its document through fake dialogs.
#include <gtest/gtest.h>

#include "models/financial_report.h"
#include "models/french_months.h"
#include "model_rows.h"
#include "page_fixture.h"
#include "pages/finance/financial_student_sheet_page_state.h"
#include "pages/finance/paiements_fee_model.h"
#include "pages/finance/paiements_page_state.h"
#include "platform/pdf/pdf_exception.h"
#include "platform/system/system_services.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/student_service.h"
#include "support/wait.h"
#include "system_fakes.h"

namespace {

using models::FinancialReportCalculator;
using pages::FinancialStudentSheetPageState;
using Type = models::FinancialTransactionType;

// A print dialog that fails as a printer that cannot be painted on does.
class FailingPrinter : public platform::system::PrintService {
 public:
  // The co_return makes this body a coroutine. The exception therefore reaches the awaiting caller
  // through the returned task, as a real print failure would.
  QCoro::Task<bool> printDocument(QString, pdf::LaidOutDocument) override {
    throw pdf::PdfException(QStringLiteral("printer unavailable"));
    co_return false;
  }
};

// Fixture over the embedded store. SetUp takes the current season and its start year from the
// calculator, so month references and season keys follow whatever date the tests run on.
class FinancialSheetState : public uitest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    season = FinancialReportCalculator::currentSeason();
    startYear = FinancialReportCalculator::seasonStartYear(season);
  }

  // Creates a member in club1 and returns the id createStudent gives back. The tests expect
  // matricules in creation order: the first member created gets VMR-0001.
  QString addMember(const QString& first, const QString& last, bool active = true) {
    models::Student s;
    s.clubId = QStringLiteral("club1");
    s.firstName = first;
    s.lastName = last;
    s.birthDate = models::LocalDateTime(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    s.createdAt = models::LocalDateTime::now();
    s.active = active;
    services::StudentService service = session()->students();
    return testsupport::wait(service.createStudent(s));
  }

  // Read, modify, write: the stored member is fetched again, so the update carries every other
  // field as stored.
  void setActive(const QString& id, bool active) {
    services::StudentService service = session()->students();
    models::Student s = *testsupport::wait(service.getStudent(QStringLiteral("club1"), id));
    s.active = active;
    testsupport::wait(service.updateStudent(s));
  }

  // Only the monthly training amount varies between tests. The other two amounts stay fixed.
  void setFees(std::int64_t monthly) {
    services::FinancialSettingsService service = session()->financialSettings();
    testsupport::wait(service.updateGeneralFees(15000, QStringLiteral("club1"), 40000, monthly));
  }

  // The static counter runs across all tests of the program, so transaction ids stay unique. Its
  // value modulo 60 gives each payment a valid, usually distinct minute.
  void pay(const QString& studentId, Type type, std::int64_t amount, const QString& reference,
           const QString& inSeason = {}) {
    static int n = 0;
    models::FinancialTransaction t;
    t.id = studentId + QStringLiteral("_") + QString::number(++n);
    t.clubId = QStringLiteral("club1");
    t.studentId = studentId;
    // An empty inSeason stamps the current season. A given one, such as "1999-2000", stamps an
    // entry the current season's sheet must ignore.
    t.season = inSeason.isEmpty() ? season : inSeason;
    t.type = type;
    t.reference = reference;
    t.amount = amount;
    // Recorded in September of the season it is stamped with, as the payment page stamps it.
    t.transactionDate = models::LocalDateTime(
        QDateTime(QDate(FinancialReportCalculator::seasonStartYear(t.season), 9, 1), QTime(10, n % 60)));
    t.recordedBy = QStringLiteral("uid-treasurer");
    services::FinancialTransactionService service = session()->financialTransactions();
    testsupport::wait(service.addTransaction(t));
  }

  // A state over the club, loaded.
  std::unique_ptr<FinancialStudentSheetPageState> opened() {
    // Returns the state even if loading never ends. The EXPECT records that as a failure without
    // stopping the test.
    auto state = std::make_unique<FinancialStudentSheetPageState>();
    state->setSession(session());
    models::Club club;
    club.id = QStringLiteral("club1");
    club.name = QStringLiteral("Dojang Velmaron");
    state->setClub(pages::ClubValue(club));
    state->load();
    EXPECT_TRUE(waitUntil([&] { return !state->loading(); }));
    return state;
  }

  // Row maps carry their displayed texts under "cells".
  static QStringList cellsOf(const QVariant& row) { return row.toMap().value(QStringLiteral("cells")).toStringList(); }

  QString season;
  int startYear = 0;
  uitest::SystemFakes fakes;
};

// The inactive member is left out. "awa Diop" comes before "Moussa Fall" even though lowercase 'a'
// sorts after 'M' by code unit, so the member list is ordered without regard to case. Season index
// 0 is the current season.
TEST_F(FinancialSheetState, OpensOnTheCurrentSeasonWithTheActiveMembersByName) {
  addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"));
  addMember(QStringLiteral("awa"), QStringLiteral("Diop"));
  addMember(QStringLiteral("Binta"), QStringLiteral("Sy"), false);
  auto state = opened();
  EXPECT_EQ(state->selectedSeason(), season);
  EXPECT_EQ(state->seasons(), FinancialReportCalculator::seasons());
  EXPECT_EQ(state->selectedSeasonIndex(), 0);
  const QVariantList options = uitest::modelRows(*state->studentOptions());
  ASSERT_EQ(options.size(), 2);
  EXPECT_EQ(options[0].toMap()[QStringLiteral("text")].toString(), QStringLiteral("awa Diop • VMR-0002"));
  EXPECT_EQ(options[1].toMap()[QStringLiteral("text")].toString(),
            QStringLiteral("Moussa Fall • VMR-0001"));
  EXPECT_FALSE(state->hasStudent());
  EXPECT_FALSE(state->canExport());
  EXPECT_EQ(state->selectedStudentIndex(), -1);
  EXPECT_TRUE(state->situationRows().isEmpty());
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

  // A club without fee settings gets them, with zero amounts.
  services::FinancialSettingsService settings = session()->financialSettings();
  // Loading stores fee settings for a club that has none, with a monthly training amount of 0.
  const auto stored = testsupport::wait(settings.getSettings(QStringLiteral("club1")));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->trainingMonthlyAmount, 0);
}

// Moussa has paid August training (5 000) and registration (41 000), so "Total payé" shows 46 000
// F. His September payment is stamped 1999-2000, so it stays out of both the months (1 paid / 11
// unpaid) and the history (2 rows). His index is 1 because he sorts after Awa.
TEST_F(FinancialSheetState, ChoosingAMemberShowsTheSheetFromTheLoadedJournal) {
  const QString moussa = addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"));
  const QString awa = addMember(QStringLiteral("Awa"), QStringLiteral("Diop"));
  setFees(5000);
  pay(moussa, Type::training, 5000, models::monthReference(8, startYear));
  pay(moussa, Type::registration, 41000, season);
  pay(awa, Type::training, 5000, models::monthReference(9, startYear));
  pay(moussa, Type::training, 5000, models::monthReference(9, startYear), QStringLiteral("1999-2000"));
  auto state = opened();

  // An unknown id selects no member.
  state->selectStudent(QStringLiteral("nobody"));
  EXPECT_FALSE(state->hasStudent());
  state->selectStudent(moussa);
  ASSERT_TRUE(state->hasStudent());
  EXPECT_TRUE(state->canExport());
  EXPECT_EQ(state->selectedStudentIndex(), 1);
  EXPECT_EQ(state->identityLines(),
            QStringList({"Nom : Moussa Fall", "Matricule : VMR-0001", "Grade : Blanche", "KUP : 10e KUP", "DAN : -",
                         QStringLiteral("Saison : ") + season}));
  const QVariantList cards = state->summaryCards();
  ASSERT_EQ(cards.size(), 4);
  EXPECT_EQ(cards[1].toMap()[QStringLiteral("value")].toString(), QStringLiteral("46 000 F"));
  EXPECT_EQ(cards[3].toMap()[QStringLiteral("title")].toString(), QStringLiteral("Mois payés / non payés"));
  EXPECT_EQ(cards[3].toMap()[QStringLiteral("value")].toString(), QStringLiteral("1 / 11"));
  ASSERT_EQ(state->situationRows().size(), 9);
  EXPECT_EQ(cellsOf(state->situationRows()[0]),
            QStringList({"Inscription", "41 000 F", "41 000 F", "0 F", QStringLiteral("PAYÉ")}));
  EXPECT_EQ(state->situationRows()[0].toMap()[QStringLiteral("statusColor")].value<QColor>(), QColor(0x2E, 0x7D, 0x32));
  // The dobok row has no due and no remaining amount, only a dash. With nothing paid its status is
  // "AUCUN PAIEMENT".
  EXPECT_EQ(cellsOf(state->situationRows()[6]), QStringList({"Dobok", "—", "0 F", "—", "AUCUN PAIEMENT"}));
  ASSERT_EQ(state->monthRows().size(), 12);
  EXPECT_EQ(cellsOf(state->monthRows()[0]).constLast(), QStringLiteral("PAYÉ"));
  EXPECT_EQ(cellsOf(state->monthRows()[1]).constLast(), QStringLiteral("NON PAYÉ"));
  EXPECT_EQ(state->monthRows()[1].toMap()[QStringLiteral("statusColor")].value<QColor>(), QColor(0xC6, 0x28, 0x28));
  ASSERT_EQ(state->historyRows().size(), 2);

  // Switching member reads the journal already loaded: no wait follows, and Awa's September
  // payment shows at once.
  state->selectStudent(awa);
  EXPECT_EQ(state->summaryCards()[1].toMap()[QStringLiteral("value")].toString(), QStringLiteral("5 000 F"));
  EXPECT_EQ(cellsOf(state->monthRows()[1]).constLast(), QStringLiteral("PAYÉ"));
}

// Payments recorded through the payment page, on the day they are made: its entries
// carry the key of the calendar year (2026-2027 all through 2026), and the sheet of an
// August-to-July season still finds every one of its own.
TEST_F(FinancialSheetState, EveryPaymentOfTheSeasonMadeOnThePaymentPageCountsOnItsSheet) {
  // Payments go through the real payment page. Each one runs on a session whose clock returns the
  // given day at 10:00, plus one more millisecond per call, so every record gets a distinct
  // timestamp.
  createOfficer(QStringLiteral("tresorier@club.sn"), QStringLiteral("tresorier"));
  signIn(QStringLiteral("tresorier@club.sn"));
  const QString moussa = addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"));  // an adult: 41000
  setFees(5000);
  models::Club club;
  club.id = QStringLiteral("club1");
  club.name = QStringLiteral("Dojang Velmaron");
  int ticks = 0;
  const auto payOn = [&](const QDate& day, const char* kind, int month = 0, int year = 0) {
    SCOPED_TRACE(day.toString(Qt::ISODate).toStdString() + " " + kind);
    auto page = std::make_unique<pages::PaiementsPageState>();
    page->setSession(localBackend().session(std::nullopt, [day, &ticks] { return models::LocalDateTime(QDateTime(day, QTime(10, 0)).addMSecs(++ticks)); }));
    page->setClub(pages::ClubValue(club));
    page->load();
    // These ASSERTs leave only the lambda. The HasFatalFailure check after the calls stops the
    // test.
    ASSERT_TRUE(waitUntil([&] { return !page->loading(); })) << "the payment page loads";
    int index = -1;
    for (std::size_t i = 0; i < page->students().size(); ++i)
      if (page->students()[i].id == moussa) index = static_cast<int>(i);
    page->selectStudent(index);
    // Payment type, month (0-based) and year are chosen by their index in the page's own lists.
    page->selectPaymentType(static_cast<int>(pages::paiements::paymentTypes().indexOf(QString::fromLatin1(kind))));
    if (month > 0) {
      page->selectMonth(month - 1);
      page->selectYear(static_cast<int>(page->yearItems().indexOf(QString::number(year))));
    }
    page->savePayment();
    ASSERT_TRUE(waitUntil([&] { return page->pendingReceipt().has_value(); })) << "the payment is recorded";
    page->receiptLater();
    ASSERT_TRUE(waitUntil([&] { return !page->saving() && !page->loading(); })) << "the payment page reloads";
  };
  // Each month paid on the 5th of that month, from August 2025 to July 2026.
  for (int i = 0; i < 12; ++i) {
    // i = 0 gives August 2025. i = 5 gives (12 % 12) + 1 = 1 and 2025 + 12 / 12 = 2026, so January
    // 2026. i = 11 gives July 2026.
    const int month = (7 + i) % 12 + 1;
    const int year = 2025 + (7 + i) / 12;
    payOn(QDate(year, month, 5), "training", month, year);
  }
  payOn(QDate(2025, 9, 2), "registration");
  payOn(QDate(2026, 9, 3), "registration");  // the next season's
  if (HasFatalFailure()) return;

  auto state = opened();
  state->selectStudent(moussa);
  state->selectSeason(QStringLiteral("2025-2026"));
  ASSERT_TRUE(waitUntil([&] { return !state->loading(); })) << "the sheet of 2025-2026 loads";
  ASSERT_EQ(state->monthRows().size(), 12);
  for (const QVariant& row : state->monthRows())
    EXPECT_EQ(cellsOf(row).constLast(), QStringLiteral("PAYÉ")) << cellsOf(row).join(u'|').toStdString();
  // 12 × 5 000 + 41 000 = 101 000. The history's 13 rows are the twelve months plus the September
  // 2025 registration. The 2026 registration is left out.
  EXPECT_EQ(state->summaryCards()[1].toMap()[QStringLiteral("value")].toString(), QStringLiteral("101 000 F"))
      << "Total payé: twelve months and the season's registration";
  EXPECT_EQ(state->summaryCards()[3].toMap()[QStringLiteral("value")].toString(), QStringLiteral("12 / 0"));
  EXPECT_EQ(cellsOf(state->situationRows()[0]),
            QStringList({"Inscription", "41 000 F", "41 000 F", "0 F", QStringLiteral("PAYÉ")}));
  EXPECT_EQ(cellsOf(state->situationRows()[5]),
            QStringList({QStringLiteral("Entraînements"), "60 000 F", "60 000 F", "0 F", QStringLiteral("PAYÉ")}));
  EXPECT_EQ(state->historyRows().size(), 13);

  // The registration recorded in September 2026 belongs to 2026-2027 alone.
  state->selectSeason(QStringLiteral("2026-2027"));
  ASSERT_TRUE(waitUntil([&] { return !state->loading(); })) << "the sheet of 2026-2027 loads";
  EXPECT_EQ(cellsOf(state->situationRows()[0]),
            QStringList({"Inscription", "41 000 F", "41 000 F", "0 F", QStringLiteral("PAYÉ")}));
  EXPECT_EQ(state->summaryCards()[1].toMap()[QStringLiteral("value")].toString(), QStringLiteral("41 000 F"));
  for (const QVariant& row : state->monthRows()) EXPECT_EQ(cellsOf(row).constLast(), QStringLiteral("NON PAYÉ"));
  EXPECT_EQ(state->historyRows().size(), 1);
}

// Selecting the season already shown starts no read. Selecting another one sets loading, and
// changes the selected season, before the read finishes. The chosen member is kept through the
// reload.
TEST_F(FinancialSheetState, SeasonChangeReloadsAndKeepsTheMemberWhileActive) {
  const QString moussa = addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"));
  const QString previous = FinancialReportCalculator::seasons()[1];
  pay(moussa, Type::passport, 6000, previous, previous);
  auto state = opened();
  state->selectStudent(moussa);

  state->selectSeason(season);
  EXPECT_FALSE(state->loading()) << "the season shown reads nothing";

  state->selectSeason(previous);
  EXPECT_TRUE(state->loading());
  EXPECT_EQ(state->selectedSeason(), previous);
  ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
  ASSERT_TRUE(state->hasStudent());
  EXPECT_EQ(state->summaryCards()[1].toMap()[QStringLiteral("value")].toString(), QStringLiteral("6 000 F"));
  EXPECT_EQ(state->identityLines().constLast(), QStringLiteral("Saison : ") + previous);
  EXPECT_EQ(state->selectedSeasonIndex(), 1);

  // Inactive since the last read: gone from the list and from the sheet.
  setActive(moussa, false);
  // After a reload, a member who has become inactive leaves the list. The selection and the
  // summary cards are cleared.
  state->load();
  ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
  EXPECT_FALSE(state->hasStudent());
  EXPECT_EQ(state->studentOptions()->rowCount(), 0);
  EXPECT_TRUE(state->summaryCards().isEmpty());
}

// A settings amount stored as text makes the next read fail. The message has the fixed prefix plus
// a non-empty detail. The selector keeps the new season, but the figures, identity lines and
// buildReport still describe the season last read: 12 000 F of dobok in the current season.
TEST_F(FinancialSheetState, FailedLoadShowsItsMessageAndKeepsWhatWasShown) {
  const QString moussa = addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"));
  pay(moussa, Type::dobok, 12000, QStringLiteral("M"));
  auto state = opened();
  state->selectStudent(moussa);

  // Fee settings that cannot be read: an amount stored as text.
  writeDocument(QStringLiteral("clubs/club1/financial_settings/general"),
                {{"clubId", "club1"}, {"assuranceAnnualAmount", "beaucoup"}});
  const QString previous = FinancialReportCalculator::seasons()[1];
  state->selectSeason(previous);
  ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Impossible de charger le suivi financier : "))) << messages[0].toStdString();
  EXPECT_GT(messages[0].size(), QStringLiteral("Impossible de charger le suivi financier : ").size());
  EXPECT_EQ(state->selectedSeason(), previous);
  ASSERT_TRUE(state->hasStudent());
  EXPECT_EQ(state->studentOptions()->rowCount(), 1);
  // The figures stay those of the season that was read.
  EXPECT_EQ(state->summaryCards()[1].toMap()[QStringLiteral("value")].toString(), QStringLiteral("12 000 F"));
  EXPECT_EQ(state->identityLines().constLast(), QStringLiteral("Saison : ") + season);
  const std::optional<models::FinancialReport> report = state->buildReport();
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->season, season);
}

// When the very first read fails, no member list is built and a single message is shown.
TEST_F(FinancialSheetState, FirstLoadFailureLeavesNoMemberToChoose) {
  addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"));
  writeDocument(QStringLiteral("clubs/club1/financial_settings/general"), {{"trainingMonthlyAmount", "cinq"}});
  auto state = opened();
  EXPECT_EQ(state->studentOptions()->rowCount(), 0);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Impossible de charger le suivi financier : ")));
}

// Without a member, both saving and printing only ask for one; no dialog or printer is touched. A
// cancelled dialog writes nothing, says nothing and still allows export. A write failure passes
// the writer's text on. Only a successful write reports the path, with bytes starting "%PDF".
TEST_F(FinancialSheetState, SaveWritesOnlyWhereTheDialogAnswered) {
  const QString moussa = addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"));
  auto state = opened();

  state->savePdf();
  state->printSheet();
  EXPECT_EQ(messages, QStringList({"Veuillez sélectionner un élève.", "Veuillez sélectionner un élève."}));
  EXPECT_TRUE(fakes.dialog->requests().isEmpty());
  EXPECT_TRUE(fakes.printer->jobs().isEmpty());
  messages.clear();
  state->selectStudent(moussa);

  // Cancelled: nothing written, nothing said.
  fakes.dialog->setAnswer(std::nullopt);
  state->savePdf();
  ASSERT_TRUE(waitUntil([&] { return !state->exporting(); }));
  ASSERT_EQ(fakes.dialog->requests().size(), 1);
  EXPECT_EQ(fakes.dialog->requests()[0].suggestedName, QStringLiteral("fiche_financiere_VMR-0001.pdf"));
  EXPECT_EQ(fakes.dialog->requests()[0].group.label, QStringLiteral("Document PDF"));
  EXPECT_EQ(fakes.dialog->requests()[0].group.extension, QStringLiteral("pdf"));
  EXPECT_EQ(fakes.writer->writeCount(), 0);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(state->canExport());

  // A failed write says so, and never that the sheet was saved.
  fakes.dialog->setAnswer(QStringLiteral("/tmp/out/fiche.pdf"));
  fakes.writer->setFailure(QStringLiteral("disque plein"));
  state->savePdf();
  ASSERT_TRUE(waitUntil([&] { return !state->exporting(); }));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Erreur lors de l’enregistrement du PDF : "))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("disque plein")));
  messages.clear();

  fakes.writer->setFailure(std::nullopt);
  state->savePdf();
  ASSERT_TRUE(waitUntil([&] { return !state->exporting(); }));
  EXPECT_EQ(messages, QStringList({"Fiche enregistrée : /tmp/out/fiche.pdf"}));
  ASSERT_TRUE(fakes.writer->files().contains(QStringLiteral("/tmp/out/fiche.pdf")));
  EXPECT_TRUE(fakes.writer->files()[QStringLiteral("/tmp/out/fiche.pdf")].startsWith("%PDF"));
}

// The job's name and the document title are both the sheet's file name. Two pages are expected for
// a member whose sheet lists twelve months. After the print service is replaced, the thrown text
// appears in the error message.
TEST_F(FinancialSheetState, PrintsTheSnapshotTakenWhenItStarted) {
  const QString moussa = addMember(QStringLiteral("Moussa"), QStringLiteral("Fall"));
  auto state = opened();
  state->selectStudent(moussa);
  state->printSheet();
  ASSERT_TRUE(waitUntil([&] { return !state->exporting(); }));
  ASSERT_EQ(fakes.printer->jobs().size(), 1);
  EXPECT_EQ(fakes.printer->jobs()[0].name, QStringLiteral("fiche_financiere_VMR-0001.pdf"));
  EXPECT_EQ(fakes.printer->jobs()[0].document.title(), QStringLiteral("fiche_financiere_VMR-0001.pdf"));
  EXPECT_EQ(fakes.printer->jobs()[0].document.pageCount(), 2);
  EXPECT_TRUE(messages.isEmpty()) << "a completed print says nothing";

  platform::system::SystemServices::setPrintService(std::make_shared<FailingPrinter>());
  state->printSheet();
  ASSERT_TRUE(waitUntil([&] { return !state->exporting(); }));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Erreur lors de l’impression : "))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("printer unavailable")));
}

// The widths fit a 16-unit gap between cards. Four to a row at 1 000 and up: (1 200 − 48) / 4 =
// 288. Two to a row below that: (999 − 16) / 2 = 491.5, and 700 gives 342. One card takes the full
// 600.
TEST(FinancialSheetLayout, SummaryCardsFourTwoOrOneToARow) {
  struct Case {
    qreal available;
    qreal width;
  };
  for (const Case& c : {Case{1200, 288}, Case{1000, 238}, Case{999, 491.5}, Case{800, 392}, Case{700, 342},
                        Case{600, 600}})
    EXPECT_DOUBLE_EQ(FinancialStudentSheetPageState::summaryCardWidth(c.available), c.width) << c.available;
}

}  // namespace
