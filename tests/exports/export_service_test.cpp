/*
 * Tests the workbook and report exports of ExportService, running them against a fake save dialog
 * and a fake file writer that each test installs in SystemServices. The Exports fixture installs
 * the fakes, and its helpers run an export, wait on its coroutine and parse the saved bytes with
 * the office reader into sheets or blocks. The cases cover sheet naming and order, cell kinds,
 * limits on text and on report rows, report layout, and how cancellation, writer refusals and
 * write failures surface.
 */
#include "services/export_service.h"

#include <gtest/gtest.h>

#include <memory>

#include "export_fixtures.h"
#include "office_reader.h"
#include "platform/spreadsheet/spreadsheet_exception.h"
#include "platform/spreadsheet/workbook.h"
#include "support/system/fake_file_writer.h"
#include "support/system/fake_save_file_dialog.h"
#include "platform/system/file_system_exception.h"
#include "platform/system/system_services.h"
#include "support/wait.h"

using exports_test::Json;
using services::ExportService;
using testsupport::wait;

namespace {

// The path the fake dialog answers with; each successful export must return it, and the fake
// writer stores the file bytes under it.
const QString kSaved = QStringLiteral("/docs/export");

class Exports : public ::testing::Test {
 protected:
  // The fakes go into SystemServices before any ExportService is made, because the service is
  // expected to find the dialog and writer there.
  void SetUp() override {
    m_dialog = std::make_shared<platform::system::FakeSaveFileDialog>();
    m_writer = std::make_shared<platform::system::FakeFileWriter>();
    m_dialog->setAnswer(kSaved);
    platform::system::SystemServices::setSaveFileDialog(m_dialog);
    platform::system::SystemServices::setFileWriter(m_writer);
  }
  // Clears the installed fakes so they do not carry over into the next test.
  void TearDown() override { platform::system::SystemServices::reset(); }

  // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns a
  // value; a failed export still goes on to parse whatever was stored under kSaved.
  QList<office::Sheet> workbookOf(const Json& data) {
    EXPECT_EQ(wait(ExportService().exportExcel(data, QStringLiteral("velmaron_club-1"))), kSaved);
    return office::readWorkbook(m_writer->files().value(kSaved));
  }
  office::Document documentOf(const Json& data) {
    EXPECT_EQ(wait(ExportService().exportWord(data, QStringLiteral("velmaron_club-1"))), kSaved);
    return office::readDocument(m_writer->files().value(kSaved));
  }

  std::shared_ptr<platform::system::FakeSaveFileDialog> m_dialog;
  std::shared_ptr<platform::system::FakeFileWriter> m_writer;
};

// Records a failure and returns null when the sheet is missing, so callers ASSERT_NE on the result
// before dereferencing it.
const office::Sheet* sheetNamed(const QList<office::Sheet>& sheets, const QString& name) {
  for (const office::Sheet& sheet : sheets) {
    if (sheet.name == name) return &sheet;
  }
  ADD_FAILURE() << "no sheet " << name.toStdString();
  return nullptr;
}

QStringList names(const QList<office::Sheet>& sheets) {
  QStringList list;
  for (const office::Sheet& sheet : sheets) list.append(sheet.name);
  return list;
}

// The expected flat text of member(1): each field as "key: value" joined by " | ", a nested map
// inlined with the same separator, a list joined by ", " and null left empty.
const QString kMemberOne =
    QStringLiteral("clubId: club-1 | code: VMR-0001 | firstName: Élève 1 | lastName: N’Diaye | kup: 10e KUP | "
                   "isActive: true | createdAt: __type: timestamp | value: 2025-09-01T08:00:00.000Z | "
                   "emergencyContacts: 77 123 45 67, 78 000 00 00 | photoUrl: ");

// ---- Workbook --------------------------------------------------------------------

TEST_F(Exports, WorkbookHasTheSummaryThenOneSheetPerCollectionInOrder) {
  const QList<office::Sheet> sheets = workbookOf(exports_test::smallClub());
  // Underscores become spaces in sheet names, and the summary sheet always comes first.
  EXPECT_EQ(names(sheets), (QStringList{"Résumé", "students", "attendance", "grade history", "belt payments",
                                        "grade payments", "insurance payments", "registration payments",
                                        "training payments", "payment receipts", "financial transactions",
                                        "financial debts", "financial settings"}));
  const office::Sheet& summary = sheets.first();
  EXPECT_EQ(summary.rows, (QList<QVariantList>{
                              {"Velmaron — Export du club"},
                              {"Club ID", "club-1"},
                              {"Date de génération", "2026-03-05T14:07:09.123Z"},
                              {"id", "club-1"},
                              {"data", "name: Club Étoile | presidentId: u1 | isActive: true"},
                          }));
}

TEST_F(Exports, CollectionSheetHoldsHeadersRecordsAndWidths) {
  const QList<office::Sheet> sheets = workbookOf(exports_test::smallClub());
  const office::Sheet* students = sheetNamed(sheets, "students");
  ASSERT_NE(students, nullptr);
  // One header row plus the three members.
  ASSERT_EQ(students->rows.size(), 4);
  EXPECT_EQ(students->rows.at(0), (QVariantList{"id", "data"}));
  EXPECT_EQ(students->rows.at(1), (QVariantList{"s1", kMemberOne}));
  EXPECT_EQ(students->rows.at(3).first(), "s3");
  // Twenty characters, which the file stores with the writer's padding.
  ASSERT_EQ(students->columnWidths.keys(), (QList<int>{0, 1}));
  // Both columns must fall in [20, 21).
  for (const double width : students->columnWidths) {
    EXPECT_GE(width, 20);
    EXPECT_LT(width, 21);
  }
  const office::Sheet* settings = sheetNamed(sheets, "financial settings");
  ASSERT_NE(settings, nullptr);
  // The double 5000.0 keeps its ".0" while the integers stay whole, and the nested gradeAmounts
  // map uses the same " | " as the outer fields.
  EXPECT_EQ(settings->rows.at(1),
            (QVariantList{"general",
                          "assuranceAnnualAmount: 15000 | monthlyTrainingAmount: 5000.0 | gradeAmounts: Jaune: 2000 | "
                          "Verte: 3000"}));
}

TEST_F(Exports, EmptyCollectionAndRecordsWithoutFieldsGiveTheirCount) {
  Json data = exports_test::smallClub();
  // Records that are not maps give no columns, so the sheet holds only the count, stored as the
  // number 3.0.
  data["collections"]["financial_debts"] = Json::array({1, "texte", nullptr});
  const QList<office::Sheet> sheets = workbookOf(data);
  const office::Sheet* grades = sheetNamed(sheets, "grade history");
  ASSERT_NE(grades, nullptr);
  // An empty collection gives a count of 0.0 and sets no column widths.
  EXPECT_EQ(grades->rows, (QList<QVariantList>{{"Nombre d’enregistrements", 0.0}}));
  EXPECT_TRUE(grades->columnWidths.isEmpty());
  const office::Sheet* debts = sheetNamed(sheets, "financial debts");
  ASSERT_NE(debts, nullptr);
  EXPECT_EQ(debts->rows, (QList<QVariantList>{{"Nombre d’enregistrements", 3.0}}));
}

TEST_F(Exports, EveryRecordOfALargeCollectionIsInItsSheet) {
  const QList<office::Sheet> sheets = workbookOf(exports_test::smallClub(250));
  const office::Sheet* attendance = sheetNamed(sheets, "attendance");
  ASSERT_NE(attendance, nullptr);
  // Header plus all 250 records; the workbook has no row limit, unlike the report.
  ASSERT_EQ(attendance->rows.size(), 251);
  EXPECT_EQ(attendance->rows.at(1).first(), "a1");
  EXPECT_EQ(attendance->rows.at(250), (QVariantList{"a250", "studentId: s1 | date: 2026-03-27 | status: present"}));
}

TEST_F(Exports, CellsKeepTheirKindAndMissingFieldsAreEmpty) {
  Json data = exports_test::smallClub();
  Json records = Json::array();
  // The first record sets the header order; the second adds "none" and "list" after it and reuses
  // "count".
  records.push_back({{"flag", true}, {"count", 42}, {"ratio", 2.5}, {"whole", 5.0}, {"name", "Awa"}});
  records.push_back({{"none", nullptr}, {"list", Json::array({1, "a", false})}, {"count", -7}});
  records.push_back("pas une fiche");
  data["collections"] = Json{{"mixed", records}};
  const QList<office::Sheet> sheets = workbookOf(data);
  ASSERT_EQ(names(sheets), (QStringList{"Résumé", "mixed"}));
  // Headers in the order they first appear; an empty text writes no cell, so the record
  // that is not a map leaves an empty row.
  EXPECT_EQ(sheets.at(1).rows, (QList<QVariantList>{
                                   {"flag", "count", "ratio", "whole", "name", "none", "list"},
                                   {true, 42.0, 2.5, 5.0, "Awa"},
                                   {QVariant(), -7.0, QVariant(), QVariant(), QVariant(), QVariant(), "1, a, false"},
                               }));
}

TEST_F(Exports, TextsLongerThanACellAreCutWithAMark) {
  const QString fits(spreadsheet::Workbook::kMaxCellText, u'a');
  const QString tooLong(40000, u'b');
  Json data = exports_test::smallClub();
  data["collections"] = Json{{"notes", Json::array({{{"text", fits.toStdString()}},
                                                    {{"text", tooLong.toStdString()}}})}};
  const QList<office::Sheet> sheets = workbookOf(data);
  ASSERT_EQ(sheets.size(), 2);
  ASSERT_EQ(sheets.at(1).rows.size(), 3);
  EXPECT_EQ(sheets.at(1).rows.at(1).first().toString(), fits);
  const QString cut = sheets.at(1).rows.at(2).first().toString();
  EXPECT_EQ(cut.size(), spreadsheet::Workbook::kMaxCellText);
  EXPECT_TRUE(cut.endsWith(spreadsheet::Workbook::kCutMark));
  EXPECT_TRUE(cut.startsWith(QString(1000, u'b')));
}

TEST_F(Exports, MarkupAndControlCharactersInTextsKeepTheSheetReadable) {
  Json data = exports_test::smallClub();
  // Ampersand, angle brackets and quotes come back as plain text, and the leading and trailing
  // spaces are kept.
  data["collections"] = Json{{"notes", Json::array({{{"text", " A & B <c> \"d\" 'e'\u0001 é "}}})}};
  const QList<office::Sheet> sheets = workbookOf(data);
  ASSERT_EQ(sheets.size(), 2);
  // A control character is written as its escape, which spreadsheet programs read back.
  EXPECT_EQ(sheets.at(1).rows.at(1).first().toString(), " A & B <c> \"d\" 'e'_x0001_ é ");
}

TEST_F(Exports, CharactersXmlCannotHoldAreDroppedAndTheRestOfTheRecordKept) {
  struct Case {
    const char* label;
    std::string text;
  };
  // Explicit lengths keep the embedded NUL bytes. The last case is 11 bytes: NUL, 'a', two
  // three-byte noncharacters, NUL, 'b', NUL. Each case must reduce to "ab".
  const Case cases[] = {
      {"NUL", std::string("a\0b", 3)},
      {"U+FFFE", "a\uFFFEb"},
      {"U+FFFF", "a\uFFFFb"},
      {"all of them", std::string("\0a\uFFFE\uFFFF\0b\0", 11)},
  };
  for (const Case& c : cases) {
    Json data = exports_test::smallClub();
    Json first = Json::object();
    first["note"] = c.text;
    first["after"] = "suite";
    data["collections"]["students"].front()["data"] = first;
    // The id gets the same text, so both the id cell and the flattened data are checked.
    data["collections"]["students"].front()["id"] = c.text;
    const QList<office::Sheet> sheets = workbookOf(data);
    // Every sheet is read strictly, and the later ones are all there.
    ASSERT_EQ(sheets.size(), 13) << c.label;
    const office::Sheet* students = sheetNamed(sheets, "students");
    ASSERT_NE(students, nullptr);
    ASSERT_EQ(students->rows.size(), 4) << c.label;
    EXPECT_EQ(students->rows.at(1), (QVariantList{"ab", "note: ab | after: suite"})) << c.label;
    EXPECT_EQ(students->rows.at(2).first(), "s2") << c.label;
    const office::Sheet* attendance = sheetNamed(sheets, "attendance");
    ASSERT_NE(attendance, nullptr);
    // Header plus the default four attendance records, showing the sheet after the damaged one was
    // written whole.
    EXPECT_EQ(attendance->rows.size(), 5) << c.label;
  }
}

struct SheetNameCase {
  std::string collection;
  QString sheet;
};

TEST_F(Exports, SheetNamesAreLabelsWithoutRefusedCharacters) {
  const SheetNameCase cases[] = {
      {"grade_history", "grade history"},
      {"birthDate", "birth Date"},
      {"_lead_trail_", "lead trail"},
      {"a:b\\c/d?e*f[g]h", "a b c d e f g h"},
      {"[]", "Données"},
      {"___", "Données"},
      {"une_collection_au_nom_beaucoup_trop_long", "une collection au nom beaucoup "},
      {"ABC", "ABC"},
      {"é_Ç", "é Ç"},
  };
  Json data = exports_test::smallClub();
  Json collections = Json::object();
  for (const SheetNameCase& c : cases) collections[c.collection] = Json::array();
  data["collections"] = collections;
  const QList<office::Sheet> sheets = workbookOf(data);
  QStringList expected{"Résumé"};
  for (const SheetNameCase& c : cases) {
    // Both "[]" and "___" map to "Données", so it is listed once.
    if (!expected.contains(c.sheet)) expected.append(c.sheet);
  }
  EXPECT_EQ(names(sheets), expected);
  // Two collections that give the same name share its sheet.
  const office::Sheet* shared = sheetNamed(sheets, "Données");
  ASSERT_NE(shared, nullptr);
  // One count row from each of the two collections that share the sheet.
  EXPECT_EQ(shared->rows, (QList<QVariantList>{{"Nombre d’enregistrements", 0.0}, {"Nombre d’enregistrements", 0.0}}));
}

TEST_F(Exports, WriterRefusalIsReportedBeforeAnyDialog) {
  Json data = exports_test::smallClub();
  // Spreadsheet programs refuse a sheet name that starts or ends with an apostrophe.
  data["collections"] = Json{{"'cité'", Json::array()}};
  // The apostrophe name must fail while the workbook is built, so the dialog is never shown and
  // nothing is written.
  try {
    wait(ExportService().exportExcel(data, QStringLiteral("velmaron_club-1")));
    FAIL() << "no error";
  } catch (const spreadsheet::SpreadsheetException& e) {
    EXPECT_TRUE(e.text().startsWith("SpreadsheetException: Nom de feuille refusé « 'cité' »")) << e.what();
  }
  EXPECT_TRUE(m_dialog->requests().isEmpty());
  EXPECT_EQ(m_writer->writeCount(), 0);
}

// ---- Both exports ----------------------------------------------------------------

struct ExportCase {
  const char* label;
  // Pointer to either export member function, so one loop runs both exports with the same checks.
  QCoro::Task<QString> (ExportService::*run)(nlohmann::ordered_json, QString);
  QString fileType;
  QString extension;
};

const ExportCase kExports[] = {
    {"workbook", &ExportService::exportExcel, "Classeur Excel", "xlsx"},
    {"report", &ExportService::exportWord, "Document Word", "docx"},
};

TEST_F(Exports, EachExportIsSavedWhereTheUserChooses) {
  for (const ExportCase& c : kExports) {
    SCOPED_TRACE(c.label);
    // A fresh writer per export makes writeCount count only that export, while the dialog is kept
    // so its requests add up to two.
    m_writer = std::make_shared<platform::system::FakeFileWriter>();
    platform::system::SystemServices::setFileWriter(m_writer);
    ExportService service;
    EXPECT_EQ(wait((service.*c.run)(exports_test::smallClub(), QStringLiteral("velmaron_club-1"))), kSaved);
    const platform::system::FakeSaveFileDialog::Request request = m_dialog->requests().last();
    EXPECT_EQ(request.group.label, c.fileType);
    EXPECT_EQ(request.group.extension, c.extension);
    EXPECT_EQ(request.suggestedName, "velmaron_club-1");
    EXPECT_EQ(m_writer->writeCount(), 1);
    EXPECT_FALSE(m_writer->files().value(kSaved).isEmpty());
  }
  EXPECT_EQ(m_dialog->requests().size(), 2);
}

TEST_F(Exports, CancelledDialogWritesNothingAndRaisesCancellation) {
  // A null answer is how the fake dialog reports that the user cancelled.
  m_dialog->setAnswer(std::nullopt);
  for (const ExportCase& c : kExports) {
    SCOPED_TRACE(c.label);
    ExportService service;
    try {
      wait((service.*c.run)(exports_test::smallClub(), QStringLiteral("velmaron_club-1")));
      ADD_FAILURE() << "no error";
    } catch (const services::ExportCancelledException& e) {
      EXPECT_EQ(e.text(), "Export annulé.");
    }
  }
  EXPECT_EQ(m_dialog->requests().size(), 2);
  EXPECT_EQ(m_writer->writeCount(), 0);
}

TEST_F(Exports, FileWriteFailurePassesThrough) {
  // The writer fails every write; each export must let the same exception type reach the caller.
  m_writer->setFailure(QStringLiteral("Permission denied"));
  for (const ExportCase& c : kExports) {
    SCOPED_TRACE(c.label);
    ExportService service;
    EXPECT_THROW(wait((service.*c.run)(exports_test::smallClub(), QStringLiteral("velmaron_club-1"))),
                 platform::system::FileSystemException);
  }
}

// ---- Report ----------------------------------------------------------------------

QStringList headings(const office::Document& document) {
  // Table blocks are skipped, and a paragraph counts as a heading by its style name prefix.
  QStringList list;
  for (const office::Block& block : document.blocks) {
    if (!block.table && block.style.startsWith("Heading")) list.append(block.text);
  }
  return list;
}

TEST_F(Exports, ReportHasTitleDateClubThenOneSectionPerCollectionWithRecords) {
  const office::Document document = documentOf(exports_test::smallClub());
  ASSERT_GE(document.blocks.size(), 5);
  const office::Block& title = document.blocks.at(0);
  EXPECT_EQ(title.style, "Heading1");
  EXPECT_EQ(title.alignment, "center");
  EXPECT_EQ(title.text, "Velmaron — Rapport du club");
  EXPECT_EQ(document.blocks.at(1).style, "");
  EXPECT_EQ(document.blocks.at(1).alignment, "center");
  EXPECT_EQ(document.blocks.at(1).text, "Date de génération : 2026-03-05T14:07:09.123Z");
  EXPECT_EQ(document.blocks.at(2).style, "Heading2");
  EXPECT_EQ(document.blocks.at(2).text, "Informations du club");
  EXPECT_EQ(document.blocks.at(3).text, "id : club-1");
  EXPECT_EQ(document.blocks.at(4).text, "data : name: Club Étoile | presidentId: u1 | isActive: true");

  // Empty collections are left out.
  EXPECT_EQ(headings(document),
            (QStringList{"Velmaron — Rapport du club", "Informations du club", "students", "attendance",
                         "financial settings"}));
  // Each collection heading starts a new page, but the club information heading does not.
  for (const office::Block& block : document.blocks) {
    if (block.style == "Heading2" && block.text != "Informations du club") {
      EXPECT_TRUE(block.pageBreakBefore) << block.text.toStdString();
    } else {
      EXPECT_FALSE(block.pageBreakBefore) << block.text.toStdString();
    }
  }
  // The page breaks are set as paragraph properties, not as separate page break elements.
  EXPECT_FALSE(document.xml.contains("w:type=\"page\""));

  // Block 5 is the "students" heading, so its table follows at 6.
  const office::Block& students = document.blocks.at(6);
  ASSERT_TRUE(students.table);
  ASSERT_EQ(students.rows.size(), 4);
  EXPECT_EQ(students.rows.at(0), (QStringList{"id", "data"}));
  EXPECT_EQ(students.rows.at(1), (QStringList{"s1", kMemberOne}));
}

TEST_F(Exports, ReportKeepsTheFirst200RecordsWithANoteBeyond) {
  const QString note = QStringLiteral(
      "Affichage limité aux 200 premiers enregistrements. L’export Excel contient l’intégralité des données.");
  // Pairs of record count and rows shown: up to 200 all are shown, and from 201 only the first 200
  // with the note.
  const std::pair<int, int> cases[] = {{1, 1}, {199, 199}, {200, 200}, {201, 200}, {250, 200}};
  for (const auto& [records, shown] : cases) {
    SCOPED_TRACE(records);
    const office::Document document = documentOf(exports_test::smallClub(records));
    qsizetype at = -1;
    for (qsizetype i = 0; i < document.blocks.size(); ++i) {
      // The last block whose text is the collection name; its table comes right after it, and the
      // note after the table.
      if (document.blocks.at(i).text == "attendance") at = i;
    }
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 2, document.blocks.size());
    const office::Block& table = document.blocks.at(at + 1);
    ASSERT_TRUE(table.table);
    ASSERT_EQ(table.rows.size(), shown + 1);
    // With 250 records the last row shown is a200.
    EXPECT_EQ(table.rows.last().first(), QStringLiteral("a%1").arg(shown));
    const office::Block& after = document.blocks.at(at + 2);
    EXPECT_EQ(after.text == note, records > 200);
    // The note appears exactly once, and only when records were left out.
    EXPECT_EQ(document.xml.count(note), records > 200 ? 1 : 0);
  }
}

TEST_F(Exports, ReportWithoutClubOrFieldsSaysSo) {
  Json data = exports_test::smallClub();
  // A null club gives "Aucune information disponible."; students holding only non-map records give
  // a count paragraph instead of a table, and the empty attendance is left out.
  data["club"] = nullptr;
  data["collections"] = Json{{"students", Json::array({1, 2})}, {"attendance", Json::array()}};
  const office::Document document = documentOf(data);
  QStringList texts;
  for (const office::Block& block : document.blocks) texts.append(block.table ? "<table>" : block.text);
  EXPECT_EQ(texts, (QStringList{"Velmaron — Rapport du club", "Date de génération : 2026-03-05T14:07:09.123Z",
                                "Informations du club", "Aucune information disponible.", "students",
                                "Nombre d’enregistrements : 2"}));
}

}  // namespace
