#include "platform/spreadsheet/workbook.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFuture>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "platform/archive/archive_error.h"
#include "platform/archive/deflated_zip.h"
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

namespace {

// The sheets' cells are written here rather than by the writer, which would hold
// them until it closes and then compress every sheet on one thread: here they are
// deflated in pieces of this size as they fill, on Qt's pool of threads, and
// joined into the writer's own package at the end.
constexpr std::size_t kPieceBytes = 1 << 20;
// Pieces waiting for a compressor at most, so that a slow machine holds few.
constexpr std::size_t kPiecesInFlight = 8;
constexpr std::size_t kDictionary = 32 * 1024;
constexpr std::string_view kEmptyData = "<sheetData/>";
constexpr std::string_view kEmptyDimension = "<dimension ref=\"A1\"/>";
// Half the work of zlib's default level for a file about a tenth larger: deflating
// the sheets is most of an export's work.
constexpr int kLevel = 3;

struct Compressed {
  archive::DeflatedPiece piece;
  std::exception_ptr error;
};

QFuture<Compressed> compress(std::string bytes, std::string dictionary, bool last) {
  // On Qt's pool: a piece awaited before a thread took it runs on the awaiting one.
  return QtConcurrent::run([bytes = std::move(bytes), dictionary = std::move(dictionary), last] {
    Compressed out;
    try {
      out.piece = archive::deflatePiece(bytes, dictionary, last, kLevel);
    } catch (...) {
      out.error = std::current_exception();
    }
    return out;
  });
}

archive::DeflatedPiece take(QFuture<Compressed>& future) {
  Compressed done = future.result();
  if (done.error) {
    try {
      std::rethrow_exception(done.error);
    } catch (const std::exception& e) {
      throw SpreadsheetException(QStringLiteral("Impossible de compresser le classeur : ") +
                                 QString::fromUtf8(e.what()));
    }
  }
  return std::move(done.piece);
}

// "A" for the first column, "AA" after "Z".
void appendColumnName(std::string& out, std::size_t column) {
  char letters[4];
  int count = 0;
  for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) letters[count++] = static_cast<char>('A' + (c - 1) % 26);
  while (count > 0) out += letters[--count];
}

void appendNumber(std::string& out, std::size_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

void appendCellName(std::string& out, std::size_t row, std::size_t column) {
  appendColumnName(out, column);
  appendNumber(out, row + 1);
}

// As printf's "%.16G" writes it, whatever the locale: 5, 0.1, 1E+20, 1.234567890123457E+17.
void appendDouble(std::string& out, double value) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16).ptr;
  for (char* c = text; c != end; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
  out.append(text, end);
}

bool escaped(unsigned char c) { return c == '&' || c == '<' || c == '>' || (c < 0x20 && c != '\t' && c != '\n'); }

// The text escaped for XML; the other C0 controls as their escape (_x0001_), which
// spreadsheet programs read back as the character.
void appendEscaped(std::string& out, std::string_view utf8) {
  std::size_t clean = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (!escaped(c)) continue;
    out.append(utf8.substr(clean, i - clean));
    clean = i + 1;
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      static const char hex[] = "0123456789ABCDEF";
      out += "_x00";
      out += hex[c >> 4];
      out += hex[c & 0xF];
      out += '_';
    }
  }
  out.append(utf8.substr(clean));
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

// One sheet's <sheetData> content, as SpreadsheetML rows with inline texts, deflated
// piece by piece; the area its cells cover.
class WorkbookWriter::SheetCells {
 public:
  // A text that is empty makes no cell, and a row without cells no row, as the
  // writer has them.
  void appendRow(std::size_t r, const Row& row) {
    bool any = false;
    const auto open = [&](std::size_t c) {
      if (!any) {
        m_pending += "<row r=\"";
        appendNumber(m_pending, r + 1);
        m_pending += "\">";
        any = true;
      }
      m_minColumn = std::min(m_minColumn, c);
      m_maxColumn = std::max(m_maxColumn, c);
      m_pending += "<c r=\"";
      appendCellName(m_pending, r, c);
    };
    for (std::size_t c = 0; c < row.size(); ++c) {
      const Cell& cell = row[c];
      if (const auto* text = std::get_if<QString>(&cell)) {
        // XML cannot hold NUL, U+FFFE, U+FFFF or unpaired surrogates: they are left out.
        const QByteArray utf8 = Workbook::fitCellText(Workbook::xmlText(*text)).toUtf8();
        if (utf8.isEmpty()) continue;
        open(c);
        m_pending += blank(utf8.front()) || blank(utf8.back()) ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                                               : "\" t=\"inlineStr\"><is><t>";
        appendEscaped(m_pending, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        m_pending += "</t></is></c>";
      } else if (const auto* boolean = std::get_if<bool>(&cell)) {
        open(c);
        m_pending += *boolean ? "\" t=\"b\"><v>1</v></c>" : "\" t=\"b\"><v>0</v></c>";
      } else {
        open(c);
        m_pending += "\"><v>";
        // A cell's number is a double, as in every XLSX reader.
        const auto* integer = std::get_if<std::int64_t>(&cell);
        appendDouble(m_pending, integer ? static_cast<double>(*integer) : std::get<double>(cell));
        m_pending += "</v></c>";
      }
    }
    if (!any) return;
    m_pending += "</row>";
    if (!m_written) m_firstRow = r;
    m_lastRow = r;
    m_written = true;
    if (m_pending.size() >= kPieceBytes) flush();
  }

  // The sheet's entry from the writer's own, the cells in place of its empty data.
  std::vector<archive::DeflatedPiece> entry(const QByteArray& written, const QString& name) {
    const std::string_view xml(written.constData(), static_cast<std::size_t>(written.size()));
    std::vector<archive::DeflatedPiece> pieces;
    if (!m_written) {
      pieces.push_back(archive::deflatePiece(xml, {}, true, kLevel));
      return pieces;
    }
    const std::size_t data = xml.find(kEmptyData);
    const std::size_t dimension = xml.find(kEmptyDimension);
    if (data == std::string_view::npos || dimension == std::string_view::npos || dimension > data) {
      throw SpreadsheetException(QStringLiteral("Feuille « %1 » écrite sous une forme inattendue").arg(name));
    }
    flush();
    std::string head(xml.substr(0, dimension));
    head += "<dimension ref=\"";
    appendCellName(head, m_firstRow, m_minColumn);
    if (m_firstRow != m_lastRow || m_minColumn != m_maxColumn) {
      head += ':';
      appendCellName(head, m_lastRow, m_maxColumn);
    }
    head += "\"/>";
    head += xml.substr(dimension + kEmptyDimension.size(), data - dimension - kEmptyDimension.size());
    head += "<sheetData>";
    pieces.push_back(archive::deflatePiece(head, {}, false, kLevel));
    for (QFuture<Compressed>& future : m_pieces) pieces.push_back(take(future));
    m_pieces.clear();
    const std::string tail = "</sheetData>" + std::string(xml.substr(data + kEmptyData.size()));
    pieces.push_back(archive::deflatePiece(tail, m_dictionary, true, kLevel));
    return pieces;
  }

 private:
  // Hands the rows so far to a compressor, with the bytes before them as its
  // dictionary (none for the first: the sheet's head is written last).
  void flush() {
    if (m_pending.empty()) return;
    std::string dictionary = std::move(m_dictionary);
    m_dictionary.assign(m_pending, m_pending.size() - std::min(m_pending.size(), kDictionary));
    m_pieces.push_back(compress(std::move(m_pending), std::move(dictionary), false));
    m_pending = std::string();
    m_pending.reserve(kPieceBytes + kPieceBytes / 8);
    // The oldest piece is awaited when too many wait.
    while (m_pieces.size() - m_done > kPiecesInFlight) m_pieces[m_done++].waitForFinished();
  }

  std::string m_pending;
  std::string m_dictionary;
  std::vector<QFuture<Compressed>> m_pieces;
  std::size_t m_done = 0;
  bool m_written = false;
  std::size_t m_firstRow = 0;
  std::size_t m_lastRow = 0;
  std::size_t m_minColumn = std::numeric_limits<std::size_t>::max();
  std::size_t m_maxColumn = 0;
};

struct WorkbookWriter::State {
  struct Written {
    QString name;
    lxw_worksheet* worksheet;
    std::size_t rows = 0;
    std::unique_ptr<SheetCells> cells;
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
  // The writer holds no cells (they are written apart): it writes the package's
  // parts, the sheets' names and their columns.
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
  m_state->sheets.push_back({name, worksheet, 0, std::make_unique<SheetCells>()});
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
  if (!row.empty() && (r >= LXW_ROW_MAX || row.size() > LXW_COL_MAX)) {
    // Beyond the sheet: refused before a narrowing could wrap around.
    const std::size_t c = r >= LXW_ROW_MAX ? 0 : LXW_COL_MAX;
    check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, cellPlace(written.name, r, c));
  }
  written.cells->appendRow(r, row);
}

QByteArray WorkbookWriter::finish() {
  check(m_state->workbook->close(), QStringLiteral("Impossible d’écrire le classeur"));
  QFile file(m_state->filePath);
  if (!file.open(QIODevice::ReadOnly)) {
    throw SpreadsheetException(QStringLiteral("Impossible de relire le classeur : ") + file.errorString());
  }
  const QByteArray package = file.readAll();
  if (package.isEmpty()) throw SpreadsheetException(QStringLiteral("Le classeur écrit est vide."));
  try {
    // The writer's parts, in its order, with each sheet's cells put into its sheet.
    archive::DeflatedZipWriter zip;
    std::size_t filled = 0;
    for (const archive::ZipEntry& entry : archive::unzip(package)) {
      std::vector<archive::DeflatedPiece> pieces;
      for (std::size_t i = 0; i < m_state->sheets.size() && pieces.empty(); ++i) {
        if (entry.name == "xl/worksheets/sheet" + QByteArray::number(static_cast<qulonglong>(i + 1)) + ".xml") {
          pieces = m_state->sheets[i].cells->entry(entry.bytes, m_state->sheets[i].name);
          ++filled;
        }
      }
      if (pieces.empty()) {
        pieces.push_back(archive::deflatePiece(
            std::string_view(entry.bytes.constData(), static_cast<std::size_t>(entry.bytes.size())), {}, true, kLevel));
      }
      zip.addEntry(entry.name, pieces);
    }
    // Every sheet's cells went into its part.
    if (filled != m_state->sheets.size()) throw SpreadsheetException(QStringLiteral("Le classeur écrit est incomplet."));
    return zip.finish();
  } catch (const archive::ArchiveError& e) {
    throw SpreadsheetException(QStringLiteral("Impossible d’écrire le classeur : ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace spreadsheet
