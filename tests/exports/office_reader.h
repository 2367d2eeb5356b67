#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// Reads written workbooks and documents back from their XML, independently of the
// writers under test.
namespace office {

// A sheet's cells by row from the top: texts as QString, numbers as double, booleans
// as bool; a row or cell that was not written is missing or an invalid QVariant.
struct Sheet {
  QString name;
  QList<QVariantList> rows;
  QMap<int, double> columnWidths;  // by column from 0
};

// The sheets in the workbook's order; an unreadable package fails the current test.
QList<Sheet> readWorkbook(const QByteArray& xlsx);

// One block of a document's body: a paragraph or a table.
struct Block {
  bool table = false;
  // Paragraph:
  QString style;  // empty for a normal paragraph
  QString alignment;
  bool pageBreakBefore = false;
  QString text;
  // Table: each row's cell texts.
  QList<QStringList> rows;
};

// The body's blocks in order, and the document part's text.
struct Document {
  QList<Block> blocks;
  QString xml;
};

Document readDocument(const QByteArray& docx);

}  // namespace office
