// A member list of 1,000 rows laid out as a flowing A4 landscape document with a
// repeated header row and page footers, then written to PDF bytes.
#include <benchmark/benchmark.h>

#include "large_club_main.h"
#include "platform/pdf/document.h"
#include "platform/pdf/table.h"

namespace {

constexpr int kRows = 1000;

pdf::Document memberList() {
  QList<QStringList> rows;
  rows.reserve(kRows);
  for (int i = 1; i <= kRows; ++i) {
    // Each row's cells derive from i. For i = 7: matricule "VMR-0007" (zero-padded to four
    // digits), age 8 + 7 % 30 = 15, and "8e KUP" (1 + 7 % 10). Ages cycle through 8 to 37, grades
    // through 1 to 10, and the DAN cell stays empty.
    rows.append({QString::number(i), QStringLiteral("Élève numéro %1 N’Diaye").arg(i),
                 QStringLiteral("VMR-%1").arg(i, 4, 10, QLatin1Char('0')), QString::number(8 + i % 30),
                 QStringLiteral("%1e KUP").arg(1 + i % 10), QString(), QStringLiteral("77 123 45 67"),
                 QStringLiteral("Actif")});
  }
  pdf::Document document;
  document.addMultiPage(
      {.format = pdf::PageFormat::a4Landscape(pdf::EdgeInsets::all(22)),
       .body = {pdf::textTable({QStringLiteral("N"), QStringLiteral("Nom complet"), QStringLiteral("Matricule"),
                                QStringLiteral("Age"), QStringLiteral("KUP"), QStringLiteral("DAN"),
                                QStringLiteral("Telephone"), QStringLiteral("Statut")},
                               rows,
                               {.headerStyle = {.size = 7, .bold = true},
                                .cellStyle = {.size = 7},
                                .headerFill = QColor(0xE0E0E0),
                                .cellPadding = pdf::EdgeInsets::all(3),
                                .border = pdf::TableBorder::all(0.5, QColor(0xBDBDBD))})},
       .header = [](const pdf::PageContext&) {
         return pdf::text(QStringLiteral("LISTE DES ELEVES - GROUPE"), {.size = 12, .bold = true});
       },
       .footer = [](const pdf::PageContext& page) {
         // The footer is given each page's PageContext and reads pageNumber and pageCount from it,
         // giving texts such as "Page 3 / 12".
         return pdf::text(QStringLiteral("Page %1 / %2").arg(page.pageNumber).arg(page.pageCount),
                          {.size = 7, .align = pdf::TextAlign::Right});
       }});
  return document;
}

void BM_LayOutMemberList(benchmark::State& state) {
  // The document is built once, outside the timed loop, so each iteration measures layout alone.
  // The pages counter keeps the last run's page count.
  const pdf::Document document = memberList();
  int pages = 0;
  for (auto _ : state) {
    const pdf::LaidOutDocument laid = document.layout();
    pages = laid.pageCount();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_LayOutMemberList)->Unit(benchmark::kMillisecond);

void BM_MemberListToPdfBytes(benchmark::State& state) {
  qint64 size = 0;
  for (auto _ : state) {
    // Unlike the layout benchmark, memberList() runs inside the loop, so the time also covers
    // building the 1,000 rows and the document.
    const QByteArray bytes = memberList().toPdf();
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.constData());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_MemberListToPdfBytes)->Unit(benchmark::kMillisecond);

}  // namespace

// documentBenchmarkMain starts a GUI application, which the fonts need, and builds no club.
int main(int argc, char** argv) { return bench::documentBenchmarkMain(argc, argv); }
