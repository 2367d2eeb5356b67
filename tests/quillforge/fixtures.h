#pragma once

#include <QList>
#include <QString>

#include "quillforge/models/docx_document.h"

// Small documents shared by the golden tests and the sample generator, each showing
// one feature of the writer.
namespace fixtures {

struct NamedDocument {
  QString name;
  quillforge::DocxDocument document;
};

quillforge::DocxDocument emptyDocument();
quillforge::DocxDocument paragraphs();
quillforge::DocxDocument tableThreeColumns();
quillforge::DocxDocument tableSevenColumns();
quillforge::DocxDocument tableUnevenRows();
quillforge::DocxDocument tablesWithoutColumns();
quillforge::DocxDocument listTopLevel();
quillforge::DocxDocument listInCell();
quillforge::DocxDocument escaping();

// Shaped like the club export: title, club information, one table per collection on a
// page of its own.
quillforge::DocxDocument clubReport();

// A page filled to its last line, then a heading that starts a new page: a break
// written as a paragraph of its own would leave the second page blank.
quillforge::DocxDocument pageFullBeforeBreak();

// The unit fixtures above under file-name friendly names; each has golden parts.
QList<NamedDocument> all();

// The unit fixtures, the club report and the full page, for the word processor check.
QList<NamedDocument> samples();

}  // namespace fixtures
