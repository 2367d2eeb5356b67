/*
 * Builds the small DocxDocument fixtures that the golden tests and the sample writer share, using
 * the model's constructors and factory helpers. Each function builds a new document on every call.
 * all() lists the unit fixtures under names that become file names. samples() extends that list
 * with the club report and the full-page document, which have no golden parts.
 */
#include "fixtures.h"

using namespace quillforge;

namespace fixtures {

namespace {

// Puts a single run in a paragraph of the given list style, the form every list item in these
// fixtures takes.
DocxParagraph listItem(const QString& text, DocxParagraphStyle style) {
  return DocxParagraph({DocxRun(text)}, style);
}

}  // namespace

// The lines of normal text that fill one page, as LibreOffice lays them out.
constexpr int kLinesPerPage = 50;

// A document with no blocks, so its document part holds only the fixed framing around the body.
DocxDocument emptyDocument() { return {}; }

// Covers headings of levels 1 to 4, centred text, a heading with a page break before it, a
// paragraph of two runs and a paragraph with no runs.
DocxDocument paragraphs() {
  DocxDocument document;
  document.append(DocxParagraph::heading(QStringLiteral("Velmaron — Rapport du club"), 1,
                                         DocxAlignment::center));
  document.append(DocxParagraph::text(QStringLiteral("Date de génération : 2026-03-05T14:07:09.123"),
                                      DocxAlignment::center));
  document.append(DocxParagraph::heading(QStringLiteral("Informations du club"), 2));
  document.append(DocxParagraph::text(QStringLiteral("name : Club Étoile")));
  document.append(DocxParagraph::heading(QStringLiteral("students"), 2, DocxAlignment::left, true));
  document.append(DocxParagraph::heading(QStringLiteral("Niveau trois"), 3));
  document.append(DocxParagraph::heading(QStringLiteral("Niveau quatre"), 4));
  // The first run ends with a blank, so only its w:t gets xml:space="preserve".
  document.append(DocxParagraph({DocxRun(QStringLiteral("Deux ")), DocxRun(QStringLiteral("runs"))}));
  // A paragraph with no runs and no properties, written as a self-closing w:p.
  document.append(DocxParagraph());
  return document;
}

DocxDocument tableThreeColumns() {
  DocxDocument document;
  document.append(DocxTable::simple({{"id", "data", "note"},
                                     {"s1", "firstName: Awa | lastName: Diallo", ""}}));
  return document;
}

DocxDocument tableSevenColumns() {
  DocxDocument document;
  document.append(DocxTable::simple({{"a", "b", "c", "d", "e", "f", "g"},
                                     {"1", "2", "3", "4", "5", "6", "7"}}));
  return document;
}

DocxDocument tableUnevenRows() {
  DocxDocument document;
  // Rows of 2, 3 and 1 cells, so the grid takes its 3 columns from the middle row.
  const DocxTable simple = DocxTable::simple({{"un", "deux"}, {"un", "deux", "trois"}, {"seul"}});
  QList<DocxTableRow> rows = simple.rows();
  rows.append(DocxTableRow({DocxTableCell(), DocxTableCell::text("après la cellule vide")}));
  // Reuses the simple table's rows and borders and adds a row whose first cell is
  // default-constructed, next to a cell with text.
  document.append(DocxTable(rows, simple.borders()));
  return document;
}

DocxDocument tablesWithoutColumns() {
  DocxDocument document;
  // Both tables get the same explicit borders, so border markup appears even on these degenerate
  // tables.
  const DocxTableBorders red = DocxTableBorders::all(DocxBorder("FF0000", 8, DocxBorderStyle::single));
  // A first row without cells is written with one empty cell under a grid of the widest
  // row; a table without rows is not written at all.
  document.append(DocxTable({DocxTableRow(), DocxTableRow({DocxTableCell::text("sans grille")})}, red));
  document.append(DocxTable({}, red));
  return document;
}

// A plain lead-in paragraph, then one item of each of the five list styles.
DocxDocument listTopLevel() {
  DocxDocument document;
  document.append(DocxParagraph::text(QStringLiteral("Ceintures :")));
  document.append(listItem(QStringLiteral("Blanche"), DocxParagraphStyle::listBullet));
  document.append(listItem(QStringLiteral("Jaune"), DocxParagraphStyle::listNumber));
  document.append(listItem(QStringLiteral("Orange"), DocxParagraphStyle::listDash));
  document.append(listItem(QStringLiteral("Verte"), DocxParagraphStyle::listNumberAlpha));
  document.append(listItem(QStringLiteral("Bleue"), DocxParagraphStyle::listNumberRoman));
  return document;
}

DocxDocument listInCell() {
  DocxDocument document;
  document.append(DocxParagraph::text(QStringLiteral("Liste dans une cellule :")));
  // The first cell holds two bullet paragraphs. The borders come from an empty simple table, so
  // this table gets the same borders as the ones simple builds.
  document.append(DocxTable(
      {DocxTableRow({DocxTableCell({listItem(QStringLiteral("premier"), DocxParagraphStyle::listBullet),
                                    listItem(QStringLiteral("second"), DocxParagraphStyle::listBullet)}),
                     DocxTableCell::text(QStringLiteral("texte"))})},
      DocxTable::simple({}).borders()));
  return document;
}

// Each paragraph isolates one escaping rule: entities, a leading blank, a trailing blank, edge
// tabs, line feeds with a blank after one, empty text, and characters XML 1.0 cannot hold mixed
// with legal ones.
DocxDocument escaping() {
  DocxDocument document;
  document.append(DocxParagraph::text(QStringLiteral("A & B <c> \"d\" 'e' &amp;")));
  document.append(DocxParagraph::text(QStringLiteral(" blanc devant")));
  document.append(DocxParagraph::text(QStringLiteral("blanc derrière ")));
  document.append(DocxParagraph::text(QStringLiteral("\ttabulations\t")));
  document.append(DocxParagraph::text(QStringLiteral("a\n b\n\nc ")));
  document.append(DocxParagraph::text(QString()));
  // Unpaired surrogate halves, which the writer drops, while the properly paired emoji after them
  // stays.
  const QChar loneHigh(char16_t(0xD800));
  const QChar loneLow(char16_t(0xDC00));
  document.append(DocxParagraph::text(QStringLiteral("contr\u0001\u0008\u000B\u000C\u000E\u001Fôles") +
                                      QChar(char16_t(0xFFFE)) + QChar(char16_t(0xFFFF)) + loneHigh +
                                      QStringLiteral(" et ") + loneLow + QStringLiteral("😀")));
  document.append(DocxParagraph::text(QStringLiteral(" <b> ")));
  return document;
}

// Left out of all(): only samples() uses it, so it has no golden parts.
DocxDocument clubReport() {
  DocxDocument document;
  document.append(DocxParagraph::heading(QStringLiteral("Velmaron — Rapport du club"), 1,
                                         DocxAlignment::center));
  document.append(DocxParagraph::text(QStringLiteral("Date de génération : 2026-03-05T14:07:09.123"),
                                      DocxAlignment::center));
  document.append(DocxParagraph::heading(QStringLiteral("Informations du club"), 2));
  document.append(DocxParagraph::text(QStringLiteral("id : club-1")));
  document.append(DocxParagraph::text(
      QStringLiteral("data : name: Club Étoile | presidentId: u1 | isActive: true")));

  document.append(DocxParagraph::heading(QStringLiteral("students"), 2, DocxAlignment::left, true));
  QList<QStringList> students{{"id", "data"}};
  // Three data rows under the id/data header; one arg call fills both %1 places in each row.
  for (int i = 1; i <= 3; ++i) {
    students.append({QStringLiteral("s%1").arg(i),
                     QStringLiteral("code: VMR-000%1 | firstName: Élève %1 | grade: Blanche").arg(i)});
  }
  document.append(DocxTable::simple(students));
  document.append(DocxParagraph::text(QStringLiteral(
      "Affichage limité aux 200 premiers enregistrements. L’export Excel contient l’intégralité des données.")));

  // Each collection heading carries its own page break, so every table starts on a new page.
  document.append(DocxParagraph::heading(QStringLiteral("attendance"), 2, DocxAlignment::left, true));
  document.append(DocxTable::simple({{"c1", "c2", "c3", "c4", "c5", "c6", "c7"},
                                     {"1", "2", "3", "4", "5", "6", "7"}}));

  document.append(DocxParagraph::heading(QStringLiteral("financial settings"), 2, DocxAlignment::left, true));
  document.append(DocxParagraph::text(QStringLiteral("Nombre d’enregistrements : 1")));
  return document;
}

// The order and names here fix the golden file names document_<name>.xml that the part tests read.
QList<NamedDocument> all() {
  return {
      {QStringLiteral("empty"), emptyDocument()},
      {QStringLiteral("paragraphs"), paragraphs()},
      {QStringLiteral("table_three_columns"), tableThreeColumns()},
      {QStringLiteral("table_seven_columns"), tableSevenColumns()},
      {QStringLiteral("table_uneven_rows"), tableUnevenRows()},
      {QStringLiteral("tables_without_columns"), tablesWithoutColumns()},
      {QStringLiteral("list_top_level"), listTopLevel()},
      {QStringLiteral("list_in_cell"), listInCell()},
      {QStringLiteral("escaping"), escaping()},
  };
}

// kLinesPerPage lines of text, then a heading with a page break, so the break comes directly after
// a full page.
DocxDocument pageFullBeforeBreak() {
  DocxDocument document;
  for (int i = 1; i <= kLinesPerPage; ++i) document.append(DocxParagraph::text(QStringLiteral("Ligne %1").arg(i)));
  document.append(DocxParagraph::heading(QStringLiteral("Après le saut"), 2, DocxAlignment::left, true));
  return document;
}

QList<NamedDocument> samples() {
  QList<NamedDocument> documents = all();
  // Appended after the unit fixtures, so samples() begins with exactly the entries of all().
  documents.append({QStringLiteral("club_report"), clubReport()});
  documents.append({QStringLiteral("page_full_before_break"), pageFullBeforeBreak()});
  return documents;
}

}  // namespace fixtures
