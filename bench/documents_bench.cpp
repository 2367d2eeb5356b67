// The group list of 1,000 members, sorted, grouped, laid out and written to PDF bytes;
// a member sheet whose address runs over several pages; a receipt whose texts are too
// long for one page at their full number of lines.
#include <benchmark/benchmark.h>
#include <vector>

#include "large_club_main.h"
#include "models/belt_grades.h"
#include "services/receipt_pdf_service.h"
#include "services/student_pdf_service.h"

namespace {

// The number of generated members, and the group list's length.
constexpr int kMembers = 1000;

// Builds the same members on every call, so each run lays out identical data.
std::vector<models::Student> members() {
  const QStringList grades = models::colourGrades();
  const QDate today = QDate::currentDate();
  std::vector<models::Student> list;
  list.reserve(kMembers);
  for (int i = 1; i <= kMembers; ++i) {
    models::Student s;
    s.id = QStringLiteral("student-%1").arg(i);
    // Pads the number to four digits, so i = 7 gives "VMR-0007".
    s.code = QStringLiteral("VMR-%1").arg(i, 4, 10, QLatin1Char('0'));
    s.firstName = QStringLiteral("Élève %1").arg(i);
    s.lastName = QStringLiteral("N’Diaye");
    s.grade = grades.at(i % grades.size());
    s.kup = models::keupForGrade(s.grade);
    if (s.grade == models::kBlackBelt) s.dan = QStringLiteral("2e Dan");
    // Ages run from 5 to 44 years with up to 299 days more; i = 41 gives 6 years and 41 days
    // before today.
    s.birthDate = models::LocalDateTime(QDateTime(today.addYears(-(5 + i % 40)).addDays(-(i % 300)), QTime(0, 0)));
    s.phone = QStringLiteral("77 123 45 67");
    // Every ninth member (9, 18, 27 and so on) is inactive.
    s.active = i % 9 != 0;
    list.push_back(s);
  }
  return list;
}

// Each iteration lays out the list and writes it to bytes; the counters keep the last run's page
// count and size.
void BM_GroupListToPdfBytes(benchmark::State& state) {
  models::Club club;
  club.name = QStringLiteral("Club Hwarang de Dakar");
  const std::vector<models::Student> list = members();
  qint64 size = 0;
  int pages = 0;
  for (auto _ : state) {
    const pdf::LaidOutDocument document = services::StudentPdfService::groupDocument(club, list);
    const QByteArray bytes = document.toPdf();
    pages = document.pageCount();
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.constData());
  }
  state.counters["pages"] = pages;
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_GroupListToPdfBytes)->Unit(benchmark::kMillisecond);

// The loop appends until the address reaches 6000 characters; from an empty address that is 188
// copies of the 32-character phrase, 6016 characters.
void BM_SheetWithLongAddress(benchmark::State& state) {
  models::Club club;
  club.name = QStringLiteral("Club Hwarang de Dakar");
  models::Student student = members().front();
  while (student.address.size() < 6000) student.address += QStringLiteral("Rue 10, quartier Medina, Dakar; ");
  int pages = 0;
  for (auto _ : state) {
    const pdf::LaidOutDocument document = services::StudentPdfService::individualDocument(club, student);
    pages = document.pageCount();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_SheetWithLongAddress)->Unit(benchmark::kMillisecond);

void BM_ReceiptWithLongTexts(benchmark::State& state) {
  models::PaymentReceipt receipt;
  receipt.receiptNumber = QStringLiteral("REC-2026-123456");
  receipt.season = QStringLiteral("2025-2026");
  // Forty copies of the 47-character phrase give 1880 characters, put into each of the four
  // fields.
  const QString longText = QStringLiteral("Paiement de la mensualite de mars avril et mai ").repeated(40);
  for (QString* field : {&receipt.studentName, &receipt.grade, &receipt.label, &receipt.reference}) *field = longText;
  receipt.printedAt = models::LocalDateTime::now();
  for (auto _ : state) {
    const pdf::LaidOutDocument document =
        services::ReceiptPdfService::receiptDocument(QStringLiteral("Club Hwarang de Dakar"), receipt);
    benchmark::DoNotOptimize(document.pageCount());
  }
}
BENCHMARK(BM_ReceiptWithLongTexts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::documentBenchmarkMain(argc, argv); }
