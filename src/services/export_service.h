#pragma once

#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/spreadsheet/workbook.h"
#include "quillforge/models/docx_document.h"

namespace services {

// The user closed the save dialog without choosing a file.
class ExportCancelledException : public platform::AppException {
 public:
  ExportCancelledException();
};

class BackupRestService;

// A saved export and the stored photos its read left out.
struct SavedExport {
  QString path;
  int skippedPhotos = 0;
};

// Turns the club's backup data into a workbook (XLSX) or a report (DOCX) and saves it
// where the user chooses. Each collection's records are shown as they are stored: an
// "id" column and a "data" column holding the record's fields as one text.
class ExportService {
 public:
  // The written file's path. Fails with ExportCancelledException when the dialog is
  // cancelled; spreadsheet, dialog and file errors pass through.
  QCoro::Task<QString> exportExcel(nlohmann::ordered_json data, QString suggestedName);
  QCoro::Task<QString> exportWord(nlohmann::ordered_json data, QString suggestedName);
  // The same files made from the club as `reader` reads it (its checks first), page
  // by page, without a map of the whole club.
  QCoro::Task<SavedExport> exportExcel(BackupRestService& reader, QString clubId, QString suggestedName);
  QCoro::Task<SavedExport> exportWord(BackupRestService& reader, QString clubId, QString suggestedName);

  // The report keeps this many records per collection; the workbook keeps them all.
  static constexpr std::size_t kReportRecordLimit = 200;

 private:
  using Json = nlohmann::ordered_json;
  friend class WorkbookSink;
  friend class ReportSink;

  // Built off the window's thread: a large club takes a moment.
  static QByteArray workbookBytes(const Json& data);
  static QByteArray reportBytes(const Json& data);
  static spreadsheet::Workbook workbook(const Json& data);
  static quillforge::DocxDocument report(const Json& data);

  // The value itself when it is a map (a list), otherwise an empty one.
  static const Json& map(const Json& value);
  static const Json& list(const Json& value);
  // The map's value under `key`; null when it is missing.
  static const Json& field(const Json& data, const char* key);
  static QString formatValue(const Json& value);
  static QString label(const QString& key);
  static QString safeSheetName(const QString& label);
  static std::vector<std::string> collectHeaders(const Json& records);
  static spreadsheet::Cell cellValue(const Json& value);
  static void addMapToDocument(quillforge::DocxDocument& document, const Json& map);
  static QString text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

  static QCoro::Task<QString> save(QByteArray bytes, QString label, QString extension, QString suggestedName);
};

}  // namespace services
