#include "platform/spreadsheet/workbook.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QTemporaryDir>
#include <utility>

#include "platform/archive/xml_characters.h"
#include "platform/spreadsheet/spreadsheet_exception.h"

namespace spreadsheet {

const QString Workbook::kCutMark = QStringLiteral("… [texte tronqué]");

namespace {

// The writer takes paths as UTF-8 on Windows (it converts them for _wfopen) and as the
// file system's bytes elsewhere.
QByteArray writerPath(const QString& path) {
#ifdef Q_OS_WIN
  return path.toUtf8();
#else
  return QFile::encodeName(path);
#endif
}

QString reason(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

// Closes the workbook when encoding stops half-way; the writer frees it on close.
class OpenWorkbook {
 public:
  explicit OpenWorkbook(lxw_workbook* workbook) : m_workbook(workbook) {}
  ~OpenWorkbook() {
    if (m_workbook) workbook_close(m_workbook);
  }
  OpenWorkbook(const OpenWorkbook&) = delete;
  OpenWorkbook& operator=(const OpenWorkbook&) = delete;

  lxw_workbook* get() const { return m_workbook; }
  lxw_error close() { return workbook_close(std::exchange(m_workbook, nullptr)); }

 private:
  lxw_workbook* m_workbook;
};

void check(lxw_error error, const QString& what) {
  if (error != LXW_NO_ERROR) throw SpreadsheetException(what + QStringLiteral(" : ") + reason(error));
}

QString cellPlace(const QString& sheet, std::size_t row, std::size_t column) {
  return QStringLiteral("Impossible d’écrire la cellule (ligne %1, colonne %2) de la feuille « %3 »")
      .arg(row + 1)
      .arg(column + 1)
      .arg(sheet);
}

void writeCell(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t column, const Cell& cell, const QString& place) {
  lxw_error error = LXW_NO_ERROR;
  if (const auto* text = std::get_if<QString>(&cell)) {
    // The writer takes a text up to its first NUL, and writes U+FFFE and U+FFFF as
    // they are, which leaves the sheet's XML ill-formed.
    const QByteArray utf8 = Workbook::fitCellText(Workbook::xmlText(*text)).toUtf8();
    error = worksheet_write_string(worksheet, row, column, utf8.constData(), nullptr);
  } else if (const auto* boolean = std::get_if<bool>(&cell)) {
    error = worksheet_write_boolean(worksheet, row, column, *boolean ? 1 : 0, nullptr);
  } else if (const auto* integer = std::get_if<std::int64_t>(&cell)) {
    // A cell's number is a double, as in every XLSX reader.
    error = worksheet_write_number(worksheet, row, column, static_cast<double>(*integer), nullptr);
  } else {
    error = worksheet_write_number(worksheet, row, column, std::get<double>(cell), nullptr);
  }
  check(error, place);
}

}  // namespace

Workbook::Workbook() { m_sheets.emplace_back(QStringLiteral("Sheet1")); }

void Workbook::renameSheet(const QString& from, const QString& to) {
  for (Sheet& sheet : m_sheets) {
    if (sheet.m_name.compare(from, Qt::CaseInsensitive) == 0) {
      sheet.m_name = to;
      return;
    }
  }
}

Sheet& Workbook::sheet(const QString& name) {
  for (Sheet& sheet : m_sheets) {
    if (sheet.m_name.compare(name, Qt::CaseInsensitive) == 0) return sheet;
  }
  return m_sheets.emplace_back(name);
}

// The other C0 controls are kept: the writer gives them as their escape (_x0001_),
// which spreadsheet programs read back as the character.
QString Workbook::xmlText(const QString& text) {
  return archive::xmlCharacters(text, archive::XmlControls::allButNul);
}

QString Workbook::fitCellText(const QString& text) {
  if (text.size() <= kMaxCellText) return text;
  qsizetype keep = kMaxCellText - kCutMark.size();
  // Never split a surrogate pair.
  if (text.at(keep - 1).isHighSurrogate()) --keep;
  return text.left(keep) + kCutMark;
}

QByteArray Workbook::encode() const {
  WorkbookWriter writer;
  for (const Sheet& sheet : m_sheets) {
    const int index = writer.sheet(sheet.name());
    for (auto it = sheet.columnWidths().cbegin(); it != sheet.columnWidths().cend(); ++it)
      writer.setColumnWidth(index, it.key(), it.value());
    for (const Row& row : sheet.rows()) writer.appendRow(index, row);
  }
  return writer.finish();
}

struct WorkbookWriter::State {
  struct Written {
    QString name;
    lxw_worksheet* worksheet;
    std::size_t rows = 0;
  };
  QTemporaryDir folder;
  QString filePath;
  QByteArray tmpdir;
  std::unique_ptr<OpenWorkbook> workbook;
  std::vector<Written> sheets;
};

WorkbookWriter::WorkbookWriter() : m_state(std::make_unique<State>()) {
  if (!m_state->folder.isValid()) {
    throw SpreadsheetException(QStringLiteral("Dossier temporaire indisponible : ") + m_state->folder.errorString());
  }
  m_state->filePath = m_state->folder.filePath(QStringLiteral("classeur.xlsx"));
  const QByteArray path = writerPath(m_state->filePath);
  m_state->tmpdir = writerPath(m_state->folder.path());
  lxw_workbook_options options{};
  // Rows go out in order, straight to the scratch file, with their texts inline: far
  // less memory and time than a shared-string table for a club's hundreds of thousands
  // of distinct texts.
  options.constant_memory = LXW_TRUE;
  // The writer's own scratch files go into the same folder, removed with it.
  options.tmpdir = m_state->tmpdir.data();
  options.use_zip64 = LXW_FALSE;
  m_state->workbook = std::make_unique<OpenWorkbook>(workbook_new_opt(path.constData(), &options));
  if (!m_state->workbook->get()) throw SpreadsheetException(QStringLiteral("Impossible de créer le classeur."));
}

WorkbookWriter::~WorkbookWriter() = default;

int WorkbookWriter::sheet(const QString& name) {
  for (std::size_t i = 0; i < m_state->sheets.size(); ++i) {
    if (m_state->sheets[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  const QByteArray utf8 = name.toUtf8();
  const QString refused = QStringLiteral("Nom de feuille refusé « %1 »").arg(name);
  check(workbook_validate_sheet_name(m_state->workbook->get(), utf8.constData()), refused);
  lxw_worksheet* worksheet = workbook_add_worksheet(m_state->workbook->get(), utf8.constData());
  if (!worksheet) throw SpreadsheetException(refused);
  m_state->sheets.push_back({name, worksheet, 0});
  return static_cast<int>(m_state->sheets.size() - 1);
}

const QString& WorkbookWriter::sheetName(int sheet) const { return m_state->sheets.at(static_cast<std::size_t>(sheet)).name; }

void WorkbookWriter::setColumnWidth(int sheet, int column, double width) {
  const State::Written& written = m_state->sheets.at(static_cast<std::size_t>(sheet));
  if (column < 0 || column >= LXW_COL_MAX) {
    throw SpreadsheetException(QStringLiteral("Colonne %1 hors de la feuille « %2 »").arg(column + 1).arg(written.name));
  }
  const auto c = static_cast<lxw_col_t>(column);
  check(worksheet_set_column(written.worksheet, c, c, width, nullptr),
        QStringLiteral("Largeur refusée pour la colonne %1 de la feuille « %2 »").arg(column + 1).arg(written.name));
}

void WorkbookWriter::appendRow(int sheet, const Row& row) {
  State::Written& written = m_state->sheets.at(static_cast<std::size_t>(sheet));
  const std::size_t r = written.rows++;
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (r >= LXW_ROW_MAX || c >= LXW_COL_MAX) {
      // Beyond the writer's own types: refused before a narrowing could wrap around.
      check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, cellPlace(written.name, r, c));
    }
    writeCell(written.worksheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), row[c],
              cellPlace(written.name, r, c));
  }
}

QByteArray WorkbookWriter::finish() {
  check(m_state->workbook->close(), QStringLiteral("Impossible d’écrire le classeur"));
  QFile file(m_state->filePath);
  if (!file.open(QIODevice::ReadOnly)) {
    throw SpreadsheetException(QStringLiteral("Impossible de relire le classeur : ") + file.errorString());
  }
  QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) throw SpreadsheetException(QStringLiteral("Le classeur écrit est vide."));
  return bytes;
}

}  // namespace spreadsheet
