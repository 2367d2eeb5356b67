#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <variant>
#include <vector>

namespace spreadsheet {

// One cell's value: a text, a boolean, a whole number or a floating-point number.
using Cell = std::variant<QString, bool, std::int64_t, double>;
using Row = std::vector<Cell>;

// A worksheet held in memory: its rows from the top, and the widths of the columns
// given one (in characters, as XLSX counts them).
class Sheet {
 public:
  explicit Sheet(QString name) : m_name(std::move(name)) {}

  const QString& name() const { return m_name; }
  const std::vector<Row>& rows() const { return m_rows; }
  const QMap<int, double>& columnWidths() const { return m_widths; }

  void appendRow(Row row) { m_rows.push_back(std::move(row)); }
  void setColumnWidth(int column, double width) { m_widths.insert(column, width); }

 private:
  friend class Workbook;
  QString m_name;
  std::vector<Row> m_rows;
  QMap<int, double> m_widths;
};

// A workbook written as its rows come, straight to a scratch file: rows go out in
// order within each sheet, sheets may be filled in any order, and nothing but the
// finished file is held in memory. Sheet names compare without regard to case.
class WorkbookWriter {
 public:
  WorkbookWriter();
  ~WorkbookWriter();
  WorkbookWriter(const WorkbookWriter&) = delete;
  WorkbookWriter& operator=(const WorkbookWriter&) = delete;

  // The sheet of that name, added after the others when there is none; throws
  // SpreadsheetException when the writer refuses the name.
  int sheet(const QString& name);
  const QString& sheetName(int sheet) const;
  // A width must be given before the sheet's first row.
  void setColumnWidth(int sheet, int column, double width);
  void appendRow(int sheet, const Row& row);
  // The XLSX file's bytes; the writer cannot be used after.
  QByteArray finish();

 private:
  class SheetCells;
  struct State;
  std::unique_ptr<State> m_state;
};

// A workbook built in memory, then written in one go by encode(). It starts with one
// sheet, "Sheet1". Sheet names compare without regard to case, as spreadsheet
// programs do.
class Workbook {
 public:
  // A cell holds at most this many characters; a longer text is cut to this length,
  // ending with kCutMark.
  static constexpr qsizetype kMaxCellText = 32767;
  static const QString kCutMark;

  Workbook();

  std::size_t sheetCount() const { return m_sheets.size(); }
  Sheet& sheetAt(std::size_t index) { return m_sheets.at(index); }
  const Sheet& sheetAt(std::size_t index) const { return m_sheets.at(index); }

  // Renames the sheet `from`; nothing happens when there is none of that name.
  void renameSheet(const QString& from, const QString& to);
  // The sheet of that name, added after the others when there is none.
  Sheet& sheet(const QString& name);

  // The XLSX file's bytes, written through a temporary file. Throws
  // SpreadsheetException when the writer refuses a sheet name, a cell, a width or the
  // file itself.
  QByteArray encode() const;

  // The text without the characters that XML 1.0 cannot hold and the writer cannot
  // escape: NUL, U+FFFE, U+FFFF and unpaired surrogates.
  static QString xmlText(const QString& text);
  // The text as a cell can hold it: unchanged when it fits, otherwise cut and marked.
  static QString fitCellText(const QString& text);

 private:
  std::deque<Sheet> m_sheets;  // references stay valid when a sheet is added
};

}  // namespace spreadsheet
