#include "services/export_service.h"

#include <QCoroFuture>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <limits>
#include <unordered_set>
#include <utility>

#include "platform/system/system_services.h"
#include "quillforge/docx_generator.h"

namespace services {

using quillforge::DocxAlignment;
using quillforge::DocxDocument;
using quillforge::DocxParagraph;
using quillforge::DocxTable;

ExportCancelledException::ExportCancelledException() : platform::AppException(QStringLiteral("Export annulé.")) {}

namespace {

constexpr double kColumnWidth = 20;

const QString kSummarySheet = QStringLiteral("Résumé");

// The bytes, or the error that stopped them, carried back from the worker thread.
struct Built {
  QByteArray bytes;
  std::exception_ptr error;
};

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

QByteArray take(Built built) {
  if (built.error) std::rethrow_exception(built.error);
  return std::move(built.bytes);
}

}  // namespace

// The data moves into the worker's call; no temporary with a destructor lives across
// the awaits.
QCoro::Task<QString> ExportService::exportExcel(nlohmann::ordered_json data, QString suggestedName) {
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

QCoro::Task<QString> ExportService::save(QByteArray bytes, QString label, QString extension, QString suggestedName) {
  const platform::system::FileTypeGroup group{std::move(label), std::move(extension)};
  const auto dialog = platform::system::SystemServices::saveFileDialog();
  const std::optional<QString> path = co_await dialog->getSavePath(group, std::move(suggestedName));
  if (!path) throw ExportCancelledException();
  platform::system::SystemServices::fileWriter()->writeFile(*path, bytes);
  co_return *path;
}

QByteArray ExportService::workbookBytes(const Json& data) { return workbook(data).encode(); }

QByteArray ExportService::reportBytes(const Json& data) {
  return quillforge::DocxGenerator(QStringLiteral("Arial"), 22).generate(report(data));
}

spreadsheet::Workbook ExportService::workbook(const Json& data) {
  spreadsheet::Workbook book;
  book.renameSheet(book.sheetAt(0).name(), kSummarySheet);
  spreadsheet::Sheet& summary = book.sheetAt(0);
  summary.appendRow({QStringLiteral("Velmaron — Export du club")});
  summary.appendRow({QStringLiteral("Club ID"), formatValue(field(data, "clubId"))});
  summary.appendRow({QStringLiteral("Date de génération"), formatValue(field(data, "createdAt"))});
  for (const auto& [key, value] : map(field(data, "club")).items()) {
    summary.appendRow({text(key), formatValue(value)});
  }

  for (const auto& [name, value] : map(field(data, "collections")).items()) {
    const Json& records = list(value);
    spreadsheet::Sheet& sheet = book.sheet(safeSheetName(label(text(name))));
    const std::vector<std::string> headers = collectHeaders(records);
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
        row.push_back(found != record.end() ? cellValue(*found) : spreadsheet::Cell(QString()));
      }
      sheet.appendRow(std::move(row));
    }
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
  if (map.empty()) {
    document.append(DocxParagraph::text(QStringLiteral("Aucune information disponible.")));
    return;
  }
  for (const auto& [key, value] : map.items()) {
    document.append(DocxParagraph::text(label(text(key)) + QStringLiteral(" : ") + formatValue(value)));
  }
}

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

QString ExportService::label(const QString& key) {
  QString spaced;
  spaced.reserve(key.size() + 4);
  QChar previous;
  for (const QChar c : key) {
    const QChar ch = c == u'_' ? QChar(u' ') : c;
    if (previous >= u'a' && previous <= u'z' && ch >= u'A' && ch <= u'Z') spaced.append(u' ');
    spaced.append(ch);
    previous = ch;
  }
  return spaced.trimmed();
}

QString ExportService::safeSheetName(const QString& label) {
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
      if (seen.insert(key).second) headers.push_back(key);
    }
  }
  return headers;
}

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
      return static_cast<double>(number);
    }
    case Json::value_t::number_float:
      return value.get<double>();
    default:
      return formatValue(value);
  }
}

}  // namespace services
