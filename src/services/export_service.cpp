/*
 * Builds a club's Excel workbook or Word report and saves it where the user chooses. Two paths
 * lead there: the streamed one, where readInto hands a WorkbookSink or ReportSink to
 * BackupRestService::streamBackup and the sink's finish builds the bytes on the thread pool, and
 * the whole-JSON one, where workbookBytes or reportBytes run on the pool over a data map. Either
 * way attempt catches any exception on the worker and take rethrows it in the awaiting coroutine.
 * save then asks for a path and writes the file off the window's thread. formatValue, label and
 * safeSheetName are shared by both paths, so their texts agree.
 */
#include "services/export_service.h"

#include <QCoroFuture>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <limits>
#include <unordered_set>
#include <utility>

#include "platform/core/off_thread.h"
#include "platform/system/system_services.h"
#include "quillforge/docx_generator.h"
#include "services/backup_rest_service.h"
#include "services/backup_stream.h"

namespace services {

using quillforge::DocxAlignment;
using quillforge::DocxDocument;
using quillforge::DocxParagraph;
using quillforge::DocxTable;

// The message carried by a cancelled save, thrown when the dialog gives no path.
ExportCancelledException::ExportCancelledException() : platform::AppException(QStringLiteral("Export annulé.")) {}

namespace {

// The width each written column gets, in both workbook paths.
constexpr double kColumnWidth = 20;

const QString kSummarySheet = QStringLiteral("Résumé");

// The bytes, or the error that stopped them, carried back from the worker thread.
struct Built {
  // Exactly one of the two is meaningful: bytes when error is null.
  QByteArray bytes;
  std::exception_ptr error;
};

// Runs build and catches any exception, so nothing escapes the worker thread's call and the
// failure can be rethrown where the result is awaited.
template <typename Build>
Built attempt(const Build& build) {
  Built result;
  try {
    result.bytes = build();
  } catch (...) {
    result.error = std::current_exception();
  }
  return result;
}

// Called in the coroutine after the await, so a worker's exception surfaces there as if thrown in
// place.
QByteArray take(Built built) {
  if (built.error) std::rethrow_exception(built.error);
  return std::move(built.bytes);
}

// A value's text as the exports show it (see ExportService::formatValue): a map as
// "key: value" joined by " | ", a list as its items joined by ", ", nothing as the
// empty text.
class FormatText final : public backupstream::ValueEvents {
 public:
  explicit FormatText(std::string& out) : m_out(out) {}

  // A null writes nothing but still takes its separator: the list [null, 1] gives ", 1", as
  // formatValue's join of "" and "1" does.
  void null() override { before(); }
  void boolean(bool value) override {
    before();
    m_out += value ? "true" : "false";
  }
  void integer(std::int64_t value) override {
    before();
    m_out += std::to_string(value);
  }
  void unsignedInteger(std::uint64_t value) override {
    before();
    m_out += std::to_string(value);
  }
  void floating(double value) override {
    before();
    // The JSON writer's form: the shortest text that reads back the same, 5.0 for five.
    m_out += Json(value).dump();
  }
  void string(std::string_view utf8) override {
    before();
    m_out += utf8;
  }
  void beginObject(std::size_t) override {
    before();
    // In an object frame before() writes nothing; key() writes the separators and the "name: "
    // prefix instead.
    m_frames.push_back({true, true});
  }
  void key(std::string_view utf8) override {
    // The first key is written plain, each later one after " | ": {"a":1,"b":2} gives "a: 1 | b:
    // 2".
    Frame& frame = m_frames.back();
    if (!frame.first) m_out += " | ";
    frame.first = false;
    m_out += utf8;
    m_out += ": ";
  }
  // Closing writes nothing, so an empty map or list leaves no text of its own.
  void endObject() override { m_frames.pop_back(); }
  void beginArray(std::size_t) override {
    before();
    m_frames.push_back({true, false});
  }
  void endArray() override { m_frames.pop_back(); }

 private:
  using Json = nlohmann::ordered_json;
  struct Frame {
    bool first;
    bool object;
  };
  // A list's items are separated; a member's value follows its key.
  void before() {
    // No separator at the top level or for a member's value; only list items after the first get
    // ", ". For {"a":[1,2]} the list opens without one and gives "a: 1, 2".
    if (m_frames.empty() || m_frames.back().object) return;
    if (!m_frames.back().first) m_out += ", ";
    m_frames.back().first = false;
  }

  std::string& m_out;
  std::vector<Frame> m_frames;
};

// Works for both JSON and stored fields, since each Fields emits the same events.
QString formatted(const backupstream::Fields& data) {
  std::string text;
  FormatText format(text);
  data.emitTo(format);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString utf8Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// The workbook written as the club is read: each collection's sheet as its pages
// come, the summary (which holds the time of the read's end) last.
class WorkbookSink final : public backupstream::ClubSink {
 public:
  // The summary sheet is opened before any collection's sheet, while its rows are written only in
  // finish, once the head is known.
  WorkbookSink() : m_summary(m_writer.sheet(kSummarySheet)) {}

  void beginCollection(const std::string& name) override {
    // The collection name becomes a sheet name through label and safeSheetName, as in workbook().
    m_sheet = m_writer.sheet(ExportService::safeSheetName(ExportService::label(utf8Text(name))));
  }
  void document(std::string_view id, const backupstream::Fields& data) override {
    // The header row is written on a collection's first document only; endCollection clears the
    // flag for the next collection.
    if (!m_started) {
      // Every record the reader gives is an entry of "id" and "data".
      m_started = true;
      m_writer.setColumnWidth(m_sheet, 0, kColumnWidth);
      m_writer.setColumnWidth(m_sheet, 1, kColumnWidth);
      m_writer.appendRow(m_sheet, {QStringLiteral("id"), QStringLiteral("data")});
    }
    // One row per document: its id, then all its fields as one formatted text, not one column per
    // key as workbook() does.
    m_writer.appendRow(m_sheet, {utf8Text(id), formatted(data)});
  }
  void endCollection(std::size_t count) override {
    // A collection that handed over no document gets a count row instead of a header.
    if (!m_started) {
      m_writer.appendRow(m_sheet, {QStringLiteral("Nombre d’enregistrements"), static_cast<std::int64_t>(count)});
    }
    m_started = false;
  }
  void photo(std::string_view, const QByteArray&) override {}

  // Called from readInto on a pool thread, after the whole club has been read.
  QByteArray finish(const backupstream::BackupHead& head) {
    m_writer.appendRow(m_summary, {QStringLiteral("Velmaron — Export du club")});
    m_writer.appendRow(m_summary, {QStringLiteral("Club ID"), utf8Text(head.clubId)});
    m_writer.appendRow(m_summary, {QStringLiteral("Date de génération"), utf8Text(head.createdAt)});
    for (const auto& [key, value] : ExportService::map(head.club).items()) {
      m_writer.appendRow(m_summary, {ExportService::text(key), ExportService::formatValue(value)});
    }
    return m_writer.finish();
  }

 private:
  spreadsheet::WorkbookWriter m_writer;
  int m_summary;
  int m_sheet = 0;
  bool m_started = false;
};

// The report's rows, gathered as the club is read: at most the first 200 records of
// each collection, and whether it has more.
class ReportSink final : public backupstream::ClubSink {
 public:
  // Each collection opens a section; document() always adds to the latest one.
  void beginCollection(const std::string& name) override { m_sections.push_back({utf8Text(name), {}, 0}); }
  void document(std::string_view id, const backupstream::Fields& data) override {
    Section& section = m_sections.back();
    // Rows stop at kReportRecordLimit while count keeps growing; since documentsNeeded asks for
    // one more than the limit, a collection with more records than the limit ends with count above
    // it, which triggers the note below.
    if (static_cast<std::size_t>(section.rows.size()) < ExportService::kReportRecordLimit) section.rows.append(QStringList{utf8Text(id), formatted(data)});
    ++section.count;
  }
  void endCollection(std::size_t) override {}
  void photo(std::string_view, const QByteArray&) override {}
  // The rows it shows and one more, which tells that there are more than it shows.
  std::optional<std::size_t> documentsNeeded() const override { return ExportService::kReportRecordLimit + 1; }
  // The report holds no photos.
  bool takesPhotos() const override { return false; }

  QByteArray finish(const backupstream::BackupHead& head) const {
    DocxDocument document;
    document.append(DocxParagraph::heading(QStringLiteral("Velmaron — Rapport du club"), 1, DocxAlignment::center));
    document.append(DocxParagraph::text(QStringLiteral("Date de génération : ") + utf8Text(head.createdAt),
                                        DocxAlignment::center));
    document.append(DocxParagraph::heading(QStringLiteral("Informations du club"), 2));
    ExportService::addMapToDocument(document, ExportService::map(head.club));
    for (const Section& section : m_sections) {
      // Collections with no documents get no heading, as in report().
      if (section.count == 0) continue;
      document.append(DocxParagraph::heading(ExportService::label(section.name), 2, DocxAlignment::left, true));
      QList<QStringList> rows;
      rows.reserve(section.rows.size() + 1);
      rows.append(QStringList{QStringLiteral("id"), QStringLiteral("data")});
      rows.append(section.rows);
      document.append(DocxTable::simple(rows));
      // The count exceeds the limit only when the reader handed over more documents than are
      // shown.
      if (section.count > ExportService::kReportRecordLimit) {
        document.append(DocxParagraph::text(QStringLiteral(
            "Affichage limité aux 200 premiers enregistrements. L’export Excel contient l’intégralité des données.")));
      }
    }
    // The same generator settings as reportBytes, so both paths give documents of the same look.
    return quillforge::DocxGenerator(QStringLiteral("Arial"), 22).generate(document);
  }

 private:
  struct Section {
    QString name;
    QList<QStringList> rows;
    std::size_t count;
  };
  std::vector<Section> m_sections;
};

namespace {

// Reads the club into `sink`, then has `finish` make the file's bytes off the
// window's thread.
template <typename Sink>
QCoro::Task<std::pair<QByteArray, int>> readInto(BackupRestService& reader, QString clubId) {
  // Shared so that the reader and the worker's lambda each hold the sink; the head is shared for
  // the same lambda.
  auto sink = std::make_shared<Sink>();
  StreamedBackup streamed = co_await reader.streamBackup(std::move(clubId), sink);
  auto head = std::make_shared<backupstream::BackupHead>(std::move(streamed.head));
  // finish runs on the pool; a throw becomes Built.error and is rethrown by take after the await.
  QFuture<Built> future = QtConcurrent::run([sink, head] { return attempt([&] { return sink->finish(*head); }); });
  QByteArray bytes = take(co_await future);
  // The count of photos the read skipped comes back with the bytes.
  co_return std::make_pair(std::move(bytes), streamed.skippedPhotos);
}

}  // namespace

QCoro::Task<SavedExport> ExportService::exportExcel(BackupRestService& reader, QString clubId, QString suggestedName) {
  auto [bytes, skipped] = co_await readInto<WorkbookSink>(reader, std::move(clubId));
  // Empty bytes count as a failure for the workbook only; the Word paths have no such check.
  if (bytes.isEmpty()) throw platform::GeneralException(QStringLiteral("Impossible de générer le fichier Excel."));
  QString path = co_await save(std::move(bytes), QStringLiteral("Classeur Excel"), QStringLiteral("xlsx"),
                               std::move(suggestedName));
  co_return SavedExport{std::move(path), skipped};
}

QCoro::Task<SavedExport> ExportService::exportWord(BackupRestService& reader, QString clubId, QString suggestedName) {
  auto [bytes, skipped] = co_await readInto<ReportSink>(reader, std::move(clubId));
  QString path = co_await save(std::move(bytes), QStringLiteral("Document Word"), QStringLiteral("docx"),
                               std::move(suggestedName));
  co_return SavedExport{std::move(path), skipped};
}

// The data moves into the worker's call; no temporary with a destructor lives across
// the awaits.
QCoro::Task<QString> ExportService::exportExcel(nlohmann::ordered_json data, QString suggestedName) {
  // The map is moved into the call's arguments; the lambda reads it by reference for the worker's
  // run.
  QFuture<Built> future = QtConcurrent::run(
      [](const Json& club) { return attempt([&club] { return workbookBytes(club); }); }, std::move(data));
  QByteArray bytes = take(co_await future);
  if (bytes.isEmpty()) throw platform::GeneralException(QStringLiteral("Impossible de générer le fichier Excel."));
  co_return co_await save(std::move(bytes), QStringLiteral("Classeur Excel"), QStringLiteral("xlsx"),
                          std::move(suggestedName));
}

QCoro::Task<QString> ExportService::exportWord(nlohmann::ordered_json data, QString suggestedName) {
  QFuture<Built> future = QtConcurrent::run(
      [](const Json& club) { return attempt([&club] { return reportBytes(club); }); }, std::move(data));
  QByteArray bytes = take(co_await future);
  co_return co_await save(std::move(bytes), QStringLiteral("Document Word"), QStringLiteral("docx"),
                          std::move(suggestedName));
}

// The label and extension make the dialog's file-type filter.
QCoro::Task<QString> ExportService::save(QByteArray bytes, QString label, QString extension, QString suggestedName) {
  const platform::system::FileTypeGroup group{std::move(label), std::move(extension)};
  const auto dialog = platform::system::SystemServices::saveFileDialog();
  const std::optional<QString> path = co_await dialog->getSavePath(group, std::move(suggestedName));
  // No path means the dialog was dismissed; this exception lets callers tell that apart from a
  // failure.
  if (!path) throw ExportCancelledException();
  // The write waits for the disk: off the window's thread, its failure thrown here.
  std::function<void()> write = [writer = platform::system::SystemServices::fileWriter(), file = *path,
                                 bytes = std::move(bytes)] { writer->writeFile(file, bytes); };
  co_await platform::offThread(std::move(write));
  co_return *path;
}

// The whole-JSON path: the workbook is built in full, then encoded.
QByteArray ExportService::workbookBytes(const Json& data) { return workbook(data).encode(); }

QByteArray ExportService::reportBytes(const Json& data) {
  return quillforge::DocxGenerator(QStringLiteral("Arial"), 22).generate(report(data));
}

spreadsheet::Workbook ExportService::workbook(const Json& data) {
  spreadsheet::Workbook book;
  // The workbook's first sheet becomes the summary rather than adding another sheet.
  book.renameSheet(book.sheetAt(0).name(), kSummarySheet);
  spreadsheet::Sheet& summary = book.sheetAt(0);
  summary.appendRow({QStringLiteral("Velmaron — Export du club")});
  // A missing field gives null, which formatValue turns into an empty cell.
  summary.appendRow({QStringLiteral("Club ID"), formatValue(field(data, "clubId"))});
  summary.appendRow({QStringLiteral("Date de génération"), formatValue(field(data, "createdAt"))});
  for (const auto& [key, value] : map(field(data, "club")).items()) {
    summary.appendRow({text(key), formatValue(value)});
  }

  // One sheet per collection; a value that is not a list counts as an empty list and yields a
  // count row of 0.
  for (const auto& [name, value] : map(field(data, "collections")).items()) {
    const Json& records = list(value);
    spreadsheet::Sheet& sheet = book.sheet(safeSheetName(label(text(name))));
    // Headers are the union of the records' keys in first-seen order: records {a,b} and {b,c} give
    // a, b, c.
    const std::vector<std::string> headers = collectHeaders(records);
    // No record is a map with keys, so the sheet shows only how many records there were.
    if (headers.empty()) {
      sheet.appendRow({QStringLiteral("Nombre d’enregistrements"), static_cast<std::int64_t>(records.size())});
      continue;
    }
    spreadsheet::Row header;
    for (const std::string& h : headers) header.emplace_back(text(h));
    sheet.appendRow(std::move(header));
    for (const Json& record : records) {
      spreadsheet::Row row;
      row.reserve(headers.size());
      for (const std::string& h : headers) {
        // find() gives end() on a record that is not a map.
        const auto found = record.find(h);
        // A record lacking a header's key gets an empty text cell.
        row.push_back(found != record.end() ? cellValue(*found) : spreadsheet::Cell(QString()));
      }
      sheet.appendRow(std::move(row));
    }
    // Every header's column gets the same width, after the rows are written.
    for (std::size_t c = 0; c < headers.size(); ++c) sheet.setColumnWidth(static_cast<int>(c), kColumnWidth);
  }
  return book;
}

DocxDocument ExportService::report(const Json& data) {
  DocxDocument document;
  document.append(DocxParagraph::heading(QStringLiteral("Velmaron — Rapport du club"), 1, DocxAlignment::center));
  document.append(DocxParagraph::text(
      QStringLiteral("Date de génération : ") + formatValue(field(data, "createdAt")), DocxAlignment::center));
  document.append(DocxParagraph::heading(QStringLiteral("Informations du club"), 2));
  addMapToDocument(document, map(field(data, "club")));

  for (const auto& [name, value] : map(field(data, "collections")).items()) {
    const Json& records = list(value);
    // Empty collections are left out; a collection whose records have no keys still gets a heading
    // and a count line.
    if (records.empty()) continue;
    // Every collection starts on a page of its own.
    document.append(DocxParagraph::heading(label(text(name)), 2, DocxAlignment::left, true));
    const std::vector<std::string> headers = collectHeaders(records);
    if (headers.empty()) {
      document.append(DocxParagraph::text(QStringLiteral("Nombre d’enregistrements : ") +
                                          QString::number(records.size())));
      continue;
    }
    QList<QStringList> rows;
    QStringList header;
    for (const std::string& h : headers) header.append(text(h));
    rows.append(header);
    // Only the first kReportRecordLimit records are shown; the note below tells of the rest.
    const std::size_t shown = std::min(records.size(), kReportRecordLimit);
    for (std::size_t i = 0; i < shown; ++i) {
      const Json& record = records[i];
      QStringList row;
      for (const std::string& h : headers) {
        const auto found = record.find(h);
        row.append(found != record.end() ? formatValue(*found) : QString());
      }
      rows.append(row);
    }
    document.append(DocxTable::simple(rows));
    if (records.size() > kReportRecordLimit) {
      document.append(DocxParagraph::text(QStringLiteral(
          "Affichage limité aux 200 premiers enregistrements. L’export Excel contient l’intégralité des données.")));
    }
  }
  return document;
}

void ExportService::addMapToDocument(DocxDocument& document, const Json& map) {
  // Also reached for a value that is not a map, since map() turns it into the empty object.
  if (map.empty()) {
    document.append(DocxParagraph::text(QStringLiteral("Aucune information disponible.")));
    return;
  }
  for (const auto& [key, value] : map.items()) {
    document.append(DocxParagraph::text(label(text(key)) + QStringLiteral(" : ") + formatValue(value)));
  }
}

// map, list and field return references to function-local statics when the value is missing or of
// another type, so callers iterate without checks and the references stay valid for the program's
// life.
const ExportService::Json& ExportService::map(const Json& value) {
  static const Json empty = Json::object();
  return value.is_object() ? value : empty;
}

const ExportService::Json& ExportService::list(const Json& value) {
  static const Json empty = Json::array();
  return value.is_array() ? value : empty;
}

const ExportService::Json& ExportService::field(const Json& data, const char* key) {
  static const Json missing;
  if (!data.is_object()) return missing;
  const auto found = data.find(key);
  return found != data.end() ? *found : missing;
}

// Recurses through maps and lists with the same separators as FormatText: {"a":[1,2],"b":null}
// gives "a: 1, 2 | b: ".
QString ExportService::formatValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return {};
    case Json::value_t::object: {
      QStringList entries;
      for (const auto& [key, inner] : value.items()) entries.append(text(key) + QStringLiteral(": ") + formatValue(inner));
      return entries.join(QStringLiteral(" | "));
    }
    case Json::value_t::array: {
      QStringList items;
      for (const Json& inner : value) items.append(formatValue(inner));
      return items.join(QStringLiteral(", "));
    }
    case Json::value_t::string:
      return text(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
      return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
    case Json::value_t::binary:
      // The JSON writer's form: the shortest text that reads back the same, 5.0 for five.
      return text(value.dump());
  }
  return {};
}

// Underscores become blanks and a blank goes between a lowercase ASCII letter and the uppercase
// one after it; the result is trimmed. "created_atDate" gives "created at Date", "clubId" gives
// "club Id".
QString ExportService::label(const QString& key) {
  QString spaced;
  spaced.reserve(key.size() + 4);
  QChar previous;
  for (const QChar c : key) {
    const QChar ch = c == u'_' ? QChar(u' ') : c;
    // Only ASCII letters are compared, so an accented lowercase letter before a capital gets no
    // blank.
    if (previous >= u'a' && previous <= u'z' && ch >= u'A' && ch <= u'Z') spaced.append(u' ');
    spaced.append(ch);
    previous = ch;
  }
  return spaced.trimmed();
}

QString ExportService::safeSheetName(const QString& label) {
  // Characters refused in sheet names become blanks; an empty result after trimming becomes
  // "Données", and a longer one is cut to 31 characters, the spreadsheet limit. "a/b" gives "a b".
  static const QString refused = QStringLiteral(":\\/?*[]");
  QString name = label;
  for (QChar& c : name) {
    if (refused.contains(c)) c = u' ';
  }
  name = name.trimmed();
  if (name.isEmpty()) return QStringLiteral("Données");
  return name.size() > 31 ? name.left(31) : name;
}

std::vector<std::string> ExportService::collectHeaders(const Json& records) {
  std::vector<std::string> headers;
  std::unordered_set<std::string> seen;
  for (const Json& record : records) {
    if (!record.is_object()) continue;
    for (const auto& [key, value] : record.items()) {
      // insert() reports true only for a key not seen before, which keeps the first-seen order
      // without duplicates.
      if (seen.insert(key).second) headers.push_back(key);
    }
  }
  return headers;
}

// Booleans and numbers stay typed in the cell; every other value becomes formatValue's text, so
// null gives an empty text.
spreadsheet::Cell ExportService::cellValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(number);
      }
      // An unsigned value above the int64 maximum becomes a double and may lose its last digits.
      return static_cast<double>(number);
    }
    case Json::value_t::number_float:
      return value.get<double>();
    default:
      return formatValue(value);
  }
}

}  // namespace services
