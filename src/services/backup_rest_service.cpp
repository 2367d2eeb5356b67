#include "services/backup_rest_service.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QPromise>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <charconv>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/archive/gzip.h"
#include "platform/core/off_thread.h"
#include "platform/filestorage/file_storage.h"
#include "platform/http/in_process_route.h"
#include "platform/prefs/preferences_store.h"
#include "platform/store/embedded/embedded_rest_route.h"
#include "platform/system/system_services.h"

namespace services {

using Json = BackupRestService::Json;

namespace {

const QString kInvalidResponse = QStringLiteral("Réponse Firestore invalide.");
const QString kNoSession = QStringLiteral("La session Firebase est introuvable. Veuillez vous reconnecter.");

qint64 nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The expiry ("exp", seconds) that a token of the JWT shape carries; none otherwise.
std::optional<qint64> tokenExpiry(const QString& token) {
  const QStringList parts = token.split(u'.');
  if (parts.size() != 3) return std::nullopt;
  const QByteArray payload =
      QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  const Json claims = Json::parse(payload.constData(), payload.constData() + payload.size(), nullptr, false);
  if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number()) return std::nullopt;
  return claims["exp"].get<qint64>();
}

// Builds ordered JSON from the parser's events, each object's members gathered first
// and moved in at once. (Growing an ordered object member by member copies, rather
// than moves, what it already holds: a listing's documents would be copied whole
// when the page token after them comes in.)
class OrderedBuilder : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t&) override { return add(value); }
  bool string(string_t& value) override { return add(std::move(value)); }
  bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }
  bool start_object(std::size_t) override {
    m_stack.push_back({true, {}, {}, {}});
    return true;
  }
  bool key(string_t& value) override {
    m_stack.back().key = std::move(value);
    return true;
  }
  bool end_object() override {
    Frame frame = std::move(m_stack.back());
    m_stack.pop_back();
    Json object = Json::object();
    auto& members = object.get_ref<Json::object_t&>();
    members.reserve(frame.members.size());
    for (auto& [key, value] : frame.members) {
      // A repeated key keeps its last value, as the DOM parser does.
      if (const auto found = members.find(key); found != members.end()) {
        found->second = std::move(value);
      } else {
        members.emplace_back(std::move(key), std::move(value));
      }
    }
    return add(std::move(object));
  }
  bool start_array(std::size_t) override {
    m_stack.push_back({false, {}, {}, {}});
    return true;
  }
  bool end_array() override {
    Frame frame = std::move(m_stack.back());
    m_stack.pop_back();
    Json array = Json::array();
    array.get_ref<Json::array_t&>() = std::move(frame.items);
    return add(std::move(array));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    m_failed = true;
    return false;
  }

  // The document, or a discarded value when the text was not JSON.
  Json take() { return m_failed ? Json(Json::value_t::discarded) : std::move(m_root); }

 private:
  struct Frame {
    bool object;
    std::vector<std::pair<std::string, Json>> members;
    std::vector<Json> items;
    std::string key;
  };

  bool add(Json value) {
    if (m_stack.empty()) {
      m_root = std::move(value);
    } else if (m_stack.back().object) {
      m_stack.back().members.emplace_back(std::move(m_stack.back().key), std::move(value));
    } else {
      m_stack.back().items.push_back(std::move(value));
    }
    return true;
  }

  std::vector<Frame> m_stack;
  Json m_root;
  bool m_failed = false;
};

Json parseJson(const char* begin, const char* end) {
  OrderedBuilder builder;
  if (!Json::sax_parse(begin, end, &builder, nlohmann::detail::input_format_t::json, true))
    return Json(Json::value_t::discarded);
  return builder.take();
}

// The body as JSON, read in the character set its content type declares.
Json parseBody(const http::Response& response) {
  static const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
  const auto match = charsetPattern.match(QString::fromLatin1(response.header("Content-Type")));
  const bool utf8 = !match.hasMatch() || match.captured(1).compare(u"utf-8", Qt::CaseInsensitive) == 0 ||
                    match.captured(1).compare(u"utf8", Qt::CaseInsensitive) == 0;
  if (utf8) {
    const QByteArray& body = response.body;
    return parseJson(body.constData(), body.constData() + body.size());
  }
  const std::string text = response.text().toStdString();
  return parseJson(text.data(), text.data() + text.size());
}

QString textOf(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

// The last "/"-separated part of a resource name.
QString lastPart(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return QString::fromStdString(slash == std::string::npos ? name : name.substr(slash + 1));
}

// A floating-point number as the REST interface may give it: a number, or the texts
// it uses for the values JSON has no form for.
double asDouble(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<double>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  }
  throw platform::TypeError(QString::fromUtf8(value.type_name()), QStringLiteral("num"));
}

Json marked(const char* type, const char* key, const Json& value) {
  Json out = Json::object();
  out["__type"] = type;
  out[key] = textOf(value).toStdString();
  return out;
}

Json decodeInteger(Json value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value;
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return value.get<std::int64_t>();
    return value;
  }
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    if (begin != end && *begin == '+') ++begin;
    std::int64_t n = 0;
    const auto [ptr, error] = std::from_chars(begin, end, n);
    if (error == std::errc() && ptr == end && begin != end) return n;
  }
  return value;
}

// Streams the serialiser's characters into the compressor through a small buffer.
class GzipOutput : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  explicit GzipOutput(archive::GzipWriter& writer) : m_writer(writer) { m_buffer.reserve(kBuffer); }
  void write_character(char c) override {
    m_buffer.push_back(c);
    if (m_buffer.size() >= kBuffer) flush();
  }
  void write_characters(const char* s, std::size_t length) override {
    if (m_buffer.size() + length > kBuffer) flush();
    if (length >= kBuffer) {
      m_writer.write(s, static_cast<qsizetype>(length));
      return;
    }
    m_buffer.append(s, length);
  }
  void flush() {
    m_writer.write(m_buffer.data(), static_cast<qsizetype>(m_buffer.size()));
    m_buffer.clear();
  }

 private:
  static constexpr std::size_t kBuffer = 64 * 1024;
  archive::GzipWriter& m_writer;
  std::string m_buffer;
};

// Two blanks per level, members in their order, characters beyond ASCII as
// themselves; NaN and infinities come out as null.
template <typename Output>
void serialise(const Json& map, std::shared_ptr<Output> output) {
  nlohmann::detail::serializer<Json> serializer(output, ' ', nlohmann::detail::error_handler_t::replace);
  serializer.dump(map, true, false, 2);
}

// A document entry of a REST document: "id" from its name, else `fallbackId`; "data"
// from its fields. (Outside the coroutines: GCC 12 mishandles string literals kept
// across a suspension.)
Json documentEntry(Json& document, const std::string& fallbackId) {
  Json entry = Json::object();
  entry.get_ref<Json::object_t&>().reserve(2);
  entry["id"] = document.contains("name") && document["name"].is_string()
                    ? lastPart(document["name"].get<std::string>()).toStdString()
                    : fallbackId;
  entry["data"] = document.contains("fields") && document["fields"].is_object()
                      ? BackupRestService::decodeFields(std::move(document["fields"]))
                      : Json::object();
  return entry;
}

// Appends a listing's documents to `list`; returns the next page's token, empty at the end.
// `already`: the entries of the pages before, which the numbering goes on from.
QString appendPage(Json& body, Json& list, std::size_t already) {
  if (body.contains("documents") && body["documents"].is_array()) {
    for (Json& item : body["documents"]) {
      if (!item.is_object()) continue;
      list.push_back(documentEntry(item, "document_" + std::to_string(already + list.size() + 1)));
    }
  }
  if (!body.contains("nextPageToken") || body["nextPageToken"].is_null()) return {};
  return textOf(body["nextPageToken"]);
}

// One listing page, parsed and decoded.
struct DecodedPage {
  Json entries = Json::array();
  QString nextToken;
  std::exception_ptr error;
};

DecodedPage decodePage(const http::Response& response, std::size_t already) {
  DecodedPage page;
  try {
    Json body = parseBody(response);
    if (!body.is_object()) throw platform::GeneralException(kInvalidResponse);
    page.nextToken = appendPage(body, page.entries, already);
  } catch (...) {
    page.error = std::current_exception();
  }
  return page;
}

void checkProfile(const Json& profile, const QString& clubId) {
  const Json& fields = profile["data"];
  if (!fields.is_object())
    throw platform::GeneralException(QStringLiteral("Le profil Firebase de l’utilisateur connecté est invalide."));
  if (!fields.contains("clubId") || fields["clubId"] != Json(clubId.toStdString()))
    throw platform::GeneralException(QStringLiteral("Le profil utilisateur n’est pas rattaché au club à sauvegarder."));
  if (!fields.contains("active") || fields["active"] != Json(true))
    throw platform::GeneralException(QStringLiteral("Le compte utilisateur n’est pas actif."));
}

// The member identifier of a "students" entry, when it has a non-empty one.
QString studentIdOf(const Json& entry) {
  if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) return {};
  return QString::fromStdString(entry["id"].get<std::string>());
}

// The club's counters other than the member counter (the receipt numbers of each
// year), which a rebuilt club needs as much so as not to give a number twice.
Json otherCounters(Json listing) {
  Json others = Json::array();
  for (Json& entry : listing) {
    if (entry.is_object() && entry.contains("id") && entry["id"] == "students") continue;
    others.push_back(std::move(entry));
  }
  return others;
}

}  // namespace

// The identity token of one run, renewed before a request when it nears its expiry.
class BackupRestService::Session {
 public:
  Session(auth::AuthClient& client, QString token) : m_client(client) { adopt(std::move(token)); }

  QCoro::Task<QString> token() {
    if (m_expiry && *m_expiry * 1000000 - nowMicros() <
                        std::chrono::duration_cast<std::chrono::microseconds>(kTokenRenewMargin).count()) {
      const std::optional<QString> renewed = co_await m_client.getIdToken(true);
      if (renewed && !renewed->isEmpty()) adopt(*renewed);
    }
    co_return QString(m_token);
  }

 private:
  void adopt(QString token) {
    m_token = std::move(token);
    m_expiry = tokenExpiry(m_token);
  }

  auth::AuthClient& m_client;
  QString m_token;
  std::optional<qint64> m_expiry;
};

const QStringList& BackupRestService::collectionNames() {
  static const QStringList names{
      QStringLiteral("students"),           QStringLiteral("attendance"),
      QStringLiteral("grade_history"),      QStringLiteral("belt_payments"),
      QStringLiteral("grade_payments"),     QStringLiteral("insurance_payments"),
      QStringLiteral("registration_payments"), QStringLiteral("training_payments"),
      QStringLiteral("payment_receipts"),   QStringLiteral("financial_transactions"),
      QStringLiteral("financial_debts"),    QStringLiteral("financial_settings")};
  return names;
}

BackupRestService::BackupRestService(auth::AuthClient& client, cloud::StoreRestAccess rest,
                                     std::shared_ptr<filestorage::FileStorage> storage)
    : m_auth(client), m_rest(std::move(rest)), m_storage(std::move(storage)) {
  while (m_rest.endpoint.endsWith(u'/')) m_rest.endpoint.chop(1);
}

QUrl BackupRestService::documentsUri(const QStringList& segments, const Query& query) const {
  // Each segment encoded as a URI component: only letters, digits and -_.!~*'() stay.
  QStringList encoded;
  for (const QString& segment : segments) encoded << QString::fromLatin1(QUrl::toPercentEncoding(segment, "!~*'()"));
  QString text = m_rest.endpoint + QStringLiteral("/v1/projects/") + m_rest.projectId +
                 QStringLiteral("/databases/(default)/documents/") + encoded.join(u'/');
  if (!query.isEmpty()) {
    QStringList items;
    for (const auto& [key, value] : query) {
      items << QString::fromLatin1(QUrl::toPercentEncoding(key, "!~*'()")) + u'=' +
                   QString::fromLatin1(QUrl::toPercentEncoding(value, "!~*'()"));
    }
    text += u'?' + items.join(u'&');
  }
  return QUrl(text, QUrl::StrictMode);
}

http::Headers BackupRestService::headers(const QString& idToken) {
  return {qMakePair(QByteArrayLiteral("Authorization"), "Bearer " + idToken.toUtf8()),
          qMakePair(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"))};
}

void BackupRestService::ensureSuccess(const http::Response& response, const QString& pathText) {
  if (response.isSuccess()) return;
  QString message = QStringLiteral("Erreur Firestore HTTPS (%1) sur %2.").arg(response.status).arg(pathText);
  const Json body = parseBody(response);
  if (body.is_object() && body.contains("error") && body["error"].is_object()) {
    const Json& error = body["error"];
    if (error.contains("message") && error["message"].is_string() && !error["message"].get_ref<const std::string&>().empty())
      message += u' ' + QString::fromStdString(error["message"].get<std::string>());
  }
  throw platform::GeneralException(message);
}

namespace {

// Far deeper than the store keeps (20 levels of maps and arrays): a value nested
// without end fails the read instead of running out of stack.
constexpr int kMaxDecodeDepth = 100;
thread_local int decodeDepth = 0;

struct DecodeDepth {
  DecodeDepth() {
    if (++decodeDepth > kMaxDecodeDepth) {
      --decodeDepth;
      throw platform::GeneralException(kInvalidResponse);
    }
  }
  ~DecodeDepth() { --decodeDepth; }
  DecodeDepth(const DecodeDepth&) = delete;
  DecodeDepth& operator=(const DecodeDepth&) = delete;
};

}  // namespace

Json BackupRestService::decodeFields(Json fields) {
  Json out = Json::object();
  if (!fields.is_object()) return out;
  // Sized first: a growing ordered object copies its members.
  out.get_ref<Json::object_t&>().reserve(fields.size());
  for (auto& [key, value] : fields.items()) out[key] = decodeValue(std::move(value));
  return out;
}

Json BackupRestService::decodeValue(Json value) {
  if (!value.is_object()) return value;
  const DecodeDepth depth;
  if (value.contains("nullValue")) return nullptr;
  if (value.contains("stringValue")) return std::move(value["stringValue"]);
  if (value.contains("integerValue")) return decodeInteger(std::move(value["integerValue"]));
  if (value.contains("doubleValue")) return asDouble(value["doubleValue"]);
  if (value.contains("booleanValue")) return std::move(value["booleanValue"]);
  if (value.contains("timestampValue")) return marked("timestamp", "value", value["timestampValue"]);
  if (value.contains("bytesValue")) return marked("bytes", "value", value["bytesValue"]);
  if (value.contains("referenceValue")) return marked("reference", "path", value["referenceValue"]);
  if (value.contains("geoPointValue") && value["geoPointValue"].is_object()) {
    const Json& point = value["geoPointValue"];
    Json out = Json::object();
    out["__type"] = "geopoint";
    for (const char* key : {"latitude", "longitude"}) {
      out[key] = point.contains(key) && !point[key].is_null() ? Json(asDouble(point[key])) : Json(nullptr);
    }
    return out;
  }
  if (value.contains("arrayValue")) {
    Json& array = value["arrayValue"];
    Json out = Json::array();
    if (array.is_object() && array.contains("values") && array["values"].is_array()) {
      for (Json& item : array["values"]) out.push_back(decodeValue(std::move(item)));
    }
    return out;
  }
  if (value.contains("mapValue")) {
    Json& map = value["mapValue"];
    if (map.is_object() && map.contains("fields") && map["fields"].is_object()) return decodeFields(std::move(map["fields"]));
    return Json::object();
  }
  Json out = Json::object();
  out.get_ref<Json::object_t&>().reserve(value.size());
  for (auto& [key, item] : value.items()) out[key] = decodeValue(std::move(item));
  return out;
}

QCoro::Task<http::Response> BackupRestService::fetch(QUrl url, Session& session, QString pathText) {
  const QString token = co_await session.token();
  const http::Headers requestHeaders = headers(token);
  http::Response response = co_await m_rest.http->get(url, requestHeaders, kRequestDeadline);
  if (response.status != 404) ensureSuccess(response, pathText);
  co_return response;
}

QCoro::Task<std::optional<Json>> BackupRestService::getDocument(QStringList segments, Session& session) {
  const QUrl url = documentsUri(segments);
  const QString pathText = segments.join(u'/');
  const http::Response response = co_await fetch(url, session, pathText);
  if (response.status == 404) co_return std::nullopt;
  Json body = parseBody(response);
  if (!body.is_object()) throw platform::GeneralException(kInvalidResponse);
  co_return documentEntry(body, segments.constLast().toStdString());
}

QCoro::Task<Json> BackupRestService::getCollection(QString name, QStringList parent, Session& session) {
  QStringList segments = parent;
  segments << name;
  const QString pathText = segments.join(u'/');
  Json list = Json::array();
  QString pageToken;
  do {
    Query query{{QStringLiteral("pageSize"), QString::number(kPageSize)}};
    if (!pageToken.isEmpty()) query.append({QStringLiteral("pageToken"), pageToken});
    const QUrl url = documentsUri(segments, query);
    const http::Response response = co_await fetch(url, session, pathText);
    // A listing has no "absent": its 404 is an error like any other.
    if (response.status == 404) ensureSuccess(response, pathText);
    // Parsed and decoded off the window's thread, which only takes the entries over.
    QFuture<DecodedPage> decoding =
        QtConcurrent::run([response, already = list.size()] { return decodePage(response, already); });
    DecodedPage page = co_await decoding;
    if (page.error) std::rethrow_exception(page.error);
    for (Json& entry : page.entries) list.push_back(std::move(entry));
    pageToken = page.nextToken;
  } while (!pageToken.isEmpty());
  co_return list;
}

QCoro::Task<Json> BackupRestService::buildBackupData(QString clubId) {
  BackupData data = co_await readBackup(std::move(clubId));
  co_return std::move(data.map);
}

QCoro::Task<BackupData> BackupRestService::readBackup(QString clubId) {
  auto sink = std::make_shared<backupstream::MapSink>();
  StreamedBackup streamed = co_await streamBackup(std::move(clubId), sink);
  co_return BackupData{sink->finish(std::move(streamed.head)), streamed.skippedPhotos};
}

namespace {

// One listing page as it came: handed over in process by the embedded store, or the
// cloud's answer, decoded off the window's thread.
struct FetchedPage {
  std::shared_ptr<const store::embedded::RestListing> listing;
  http::Response response;
};

// A page ready to write, and the next page's token.
struct ReadyPage {
  std::shared_ptr<const store::embedded::RestListing> listing;
  Json entries = Json::array();
  QString nextToken;
};

// Writes one page into the sink: the collection's start before its first page, its
// end after its last. Runs on a worker; returns what stopped it.
std::exception_ptr writePage(backupstream::ClubSink& sink, const std::string& name, const ReadyPage& page, bool first,
                             bool last, std::size_t count) {
  try {
    if (first) sink.beginCollection(name);
    if (page.listing) {
      for (const store::DocumentSnapshot& document : page.listing->documents) {
        const QByteArray id = document.id().toUtf8();
        sink.document(std::string_view(id.constData(), static_cast<std::size_t>(id.size())),
                      backupstream::StoredFields(document.data(), page.listing->databaseName));
      }
    } else {
      for (const Json& entry : page.entries)
        sink.document(entry["id"].get_ref<const std::string&>(), backupstream::JsonFields(entry["data"]));
    }
    if (last) sink.endCollection(count);
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Pages read but not yet written, at most: enough that a page's write need not wait
// for the next read, few enough that the club is never held.
constexpr std::size_t kPagesAhead = 2;

// Writes the pages into the sink on the thread pool, one after the other in the
// order they were handed over, without going back to the window's thread between
// two pages (which, on a busy machine, may not run at once). Each page's future
// tells when it is written and what stopped it; once a page has failed, the ones
// after it are dropped unwritten.
class PageWriter : public std::enable_shared_from_this<PageWriter> {
 public:
  explicit PageWriter(std::shared_ptr<backupstream::ClubSink> sink) : m_sink(std::move(sink)) {}

  QFuture<std::exception_ptr> push(std::string name, std::shared_ptr<ReadyPage> page, bool first, bool last,
                                   std::size_t count) {
    Job job{std::move(name), std::move(page), first, last, count, QPromise<std::exception_ptr>()};
    job.done.start();
    QFuture<std::exception_ptr> written = job.done.future();
    bool start = false;
    {
      const std::lock_guard lock(m_mutex);
      m_queue.push_back(std::move(job));
      start = !std::exchange(m_running, true);
    }
    if (start) QThreadPool::globalInstance()->start([self = shared_from_this()] { self->drain(); });
    return written;
  }

 private:
  struct Job {
    std::string name;
    std::shared_ptr<ReadyPage> page;
    bool first;
    bool last;
    std::size_t count;
    QPromise<std::exception_ptr> done;
  };

  // Runs until the queue is empty; the next page handed over starts it again.
  void drain() {
    for (;;) {
      std::optional<Job> job;
      {
        const std::lock_guard lock(m_mutex);
        if (m_queue.empty()) {
          m_running = false;
          return;
        }
        job.emplace(std::move(m_queue.front()));
        m_queue.pop_front();
      }
      if (!m_failure) m_failure = writePage(*m_sink, job->name, *job->page, job->first, job->last, job->count);
      job->page.reset();  // the page's documents are freed here, off the window's thread
      job->done.addResult(m_failure);
      job->done.finish();
    }
  }

  std::shared_ptr<backupstream::ClubSink> m_sink;
  std::mutex m_mutex;
  std::deque<Job> m_queue;
  bool m_running = false;
  std::exception_ptr m_failure;  // only the draining thread reads and writes it
};

// GET of one listing page. Takes what it needs by value: it may still be running
// when the read it belongs to has failed.
QCoro::Task<FetchedPage> fetchPage(std::shared_ptr<http::HttpClient> client, QUrl url,
                                                      http::Headers headers, QString pathText) {
  FetchedPage page;
  if (auto* local = dynamic_cast<http::InProcessHttpClient*>(client.get())) {
    http::InProcessAnswer answer = co_await local->getInProcess(url, headers);
    // A listing has no "absent": its 404 is an error like any other.
    BackupRestService::ensureSuccess(answer.response, pathText);
    page.listing = std::dynamic_pointer_cast<const store::embedded::RestListing>(answer.payload);
    if (!page.listing) page.response = std::move(answer.response);
  } else {
    page.response = co_await client->get(url, headers, BackupRestService::kRequestDeadline);
    BackupRestService::ensureSuccess(page.response, pathText);
  }
  co_return page;
}

}  // namespace

QCoro::Task<StreamedBackup> BackupRestService::streamBackup(QString clubId,
                                                            std::shared_ptr<backupstream::ClubSink> sink) {
  const std::optional<QString> token = co_await m_auth.getIdToken();
  if (!token || token->isEmpty()) throw platform::StateError(QStringLiteral("Utilisateur non authentifie."));
  const std::optional<auth::AuthUser> user = m_auth.currentUser();
  if (!user) throw platform::GeneralException(QStringLiteral("Aucun utilisateur Firebase authentifié pour effectuer la sauvegarde."));
  Session session(m_auth.client(), *token);

  // Named lists: GCC 12 fails on an initializer list held across a suspension.
  const QStringList profilePath{QStringLiteral("users"), user->uid};
  const std::optional<Json> profile = co_await getDocument(profilePath, session);
  if (!profile) throw platform::GeneralException(QStringLiteral("Le profil Firebase de l’utilisateur connecté est introuvable."));
  checkProfile(*profile, clubId);

  const QStringList clubPath{QStringLiteral("clubs"), clubId};
  std::optional<Json> club = co_await getDocument(clubPath, session);
  if (!club) throw platform::GeneralException(QStringLiteral("Le club à sauvegarder est introuvable."));

  // The collections, one page after the other: while the pages read are written
  // into the sink (off the window's thread, a few pages behind at most) the next one
  // is read. A sink that needs only a collection's first documents (the report) has
  // the read move on once it has them.
  const std::optional<std::size_t> needed = sink->documentsNeeded();
  const bool photos = sink->takesPhotos();
  std::vector<QString> studentIds;
  const QStringList& names = collectionNames();
  std::exception_ptr failure;
  std::optional<QCoro::Task<FetchedPage>> pending;
  auto writer = std::make_shared<PageWriter>(sink);
  std::deque<QFuture<std::exception_ptr>> writing;
  int collection = 0;
  QString pageToken;
  std::size_t count = 0;  // documents of the collection before this page
  bool firstPage = true;
  try {
    const auto request = [&](int index, const QString& tokenText, const QString& bearer) {
      QStringList segments = clubPath;
      segments << names[index];
      Query query{{QStringLiteral("pageSize"), QString::number(kPageSize)}};
      if (!tokenText.isEmpty()) query.append({QStringLiteral("pageToken"), tokenText});
      return fetchPage(m_rest.http, documentsUri(segments, query), headers(bearer), segments.join(u'/'));
    };
    QString bearer = co_await session.token();
    pending.emplace(request(0, QString(), bearer));
    for (;;) {
      QCoro::Task<FetchedPage> arriving = std::move(*pending);
      pending.reset();
      FetchedPage fetched = co_await std::move(arriving);
      auto page = std::make_shared<ReadyPage>();
      if (fetched.listing) {
        page->nextToken = fetched.listing->nextPageToken;
        page->listing = std::move(fetched.listing);
      } else {
        // Parsed and decoded off the window's thread, which only takes the entries over.
        QFuture<DecodedPage> decoding = QtConcurrent::run(
            [response = std::move(fetched.response), already = count] { return decodePage(response, already); });
        DecodedPage decoded = co_await decoding;
        if (decoded.error) std::rethrow_exception(decoded.error);
        page->entries = std::move(decoded.entries);
        page->nextToken = decoded.nextToken;
      }
      const std::size_t inPage = page->listing ? page->listing->documents.size() : page->entries.size();
      if (collection == 0 && photos) {
        if (page->listing) {
          for (const store::DocumentSnapshot& document : page->listing->documents) studentIds.push_back(document.id());
        } else {
          for (const Json& entry : page->entries) studentIds.push_back(studentIdOf(entry));
        }
      }
      const int current = collection;
      const bool first = firstPage;
      const std::size_t total = count + inPage;
      const bool last = page->nextToken.isEmpty() || (needed && total >= *needed);
      if (last) {
        ++collection;
        count = 0;
        firstPage = true;
      } else {
        count = total;
        firstPage = false;
      }
      pageToken = last ? QString() : page->nextToken;
      if (collection < names.size()) {
        bearer = co_await session.token();
        pending.emplace(request(collection, pageToken, bearer));
      }
      while (writing.size() >= kPagesAhead) {
        QFuture<std::exception_ptr> oldest = writing.front();
        writing.pop_front();
        const std::exception_ptr error = co_await oldest;
        if (error) std::rethrow_exception(error);
      }
      writing.push_back(writer->push(names[current].toStdString(), std::move(page), first, last, total));
      if (!pending) break;
    }
    while (!writing.empty()) {
      QFuture<std::exception_ptr> oldest = writing.front();
      writing.pop_front();
      const std::exception_ptr error = co_await oldest;
      if (error) std::rethrow_exception(error);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Nothing of this read may still run once it has failed.
    if (pending) {
      try {
        QCoro::Task<FetchedPage> abandoned = std::move(*pending);
        pending.reset();
        co_await std::move(abandoned);
      } catch (...) {
      }
    }
    while (!writing.empty()) {
      QFuture<std::exception_ptr> oldest = writing.front();
      writing.pop_front();
      co_await oldest;
    }
    std::rethrow_exception(failure);
  }

  const QStringList counterPath{QStringLiteral("clubs"), clubId, QStringLiteral("counters"), QStringLiteral("students")};
  std::optional<Json> counter = co_await getDocument(counterPath, session);
  Json counters = otherCounters(co_await getCollection(QStringLiteral("counters"), clubPath, session));

  // The photos are read, checked and handed to the sink off the window's thread: a
  // club's thousand reads of the preferences would hold it. They are read on a
  // connection of their own, the store's being the window thread's, and opened there
  // as well: opening the preferences may wait for the disk (its first write is synced).
  auto skippedPhotos = std::make_shared<int>(0);
  std::function<void()> readPhotos = [sink, file = prefs::PreferencesStore::instanceFile(), clubId,
                                      ids = std::move(studentIds), skippedPhotos] {
    prefs::PreferencesStore reader(file);
    for (const QString& studentId : ids) {
      if (studentId.isEmpty()) continue;
      QString photoKey;
      try {
        // An identifier that cannot name a photo key has no photo.
        photoKey = StudentPhotoService::key(clubId, studentId);
      } catch (const platform::GeneralException&) {
        continue;
      }
      std::optional<QByteArray> bytes;
      try {
        bytes = StudentPhotoService::readPhoto(reader, photoKey);
      } catch (const platform::FormatException&) {
        // A damaged photo is left out rather than losing the whole backup.
        ++*skippedPhotos;
        continue;
      }
      if (bytes && !bytes->isEmpty()) sink->photo(studentId.toStdString(), bytes->toBase64());
    }
  };
  if (photos) co_await platform::offThread(std::move(readPhotos));
  const int skipped = *skippedPhotos;

  StreamedBackup streamed;
  streamed.head.format = kFormat.toStdString();
  streamed.head.formatVersion = kFormatVersion;
  streamed.head.createdAt = formatCreatedAt(nowMicros()).toStdString();
  streamed.head.clubId = clubId.toStdString();
  streamed.head.club = std::move(*club);
  streamed.head.counterStudents = counter ? std::move(*counter) : Json(nullptr);
  streamed.head.counters = std::move(counters);
  streamed.skippedPhotos = skipped;
  co_return streamed;
}

QString BackupRestService::formatCreatedAt(qint64 microsSinceEpoch) {
  const qint64 millis = microsSinceEpoch / 1000 - (microsSinceEpoch % 1000 < 0 ? 1 : 0);
  const qint64 micros = ((microsSinceEpoch % 1000) + 1000) % 1000;
  QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QChar(u'0'));
  return text + u'Z';
}

QString BackupRestService::fileName(qint64 msecsSinceEpoch) {
  return QStringLiteral("Velmaron_Sauvegarde_%1.vmrbackup").arg(msecsSinceEpoch);
}

std::string BackupRestService::toJsonText(const Json& map) {
  std::string text;
  serialise(map, std::make_shared<nlohmann::detail::output_string_adapter<char>>(text));
  return text;
}

QByteArray BackupRestService::compress(const Json& map) {
  archive::GzipWriter writer;
  auto output = std::make_shared<GzipOutput>(writer);
  serialise(map, output);
  output->flush();
  return writer.finish();
}

QCoro::Task<std::pair<QByteArray, int>> BackupRestService::packBackup(QString clubId) {
  // Written and compressed as it is read; only the compressed file is held.
  auto sink = std::make_shared<backupstream::BackupFileSink>();
  StreamedBackup streamed = co_await streamBackup(std::move(clubId), sink);
  auto head = std::make_shared<backupstream::BackupHead>(std::move(streamed.head));
  QFuture<std::pair<QByteArray, std::exception_ptr>> packed =
      QtConcurrent::run([sink, head]() -> std::pair<QByteArray, std::exception_ptr> {
        try {
          return {sink->finish(*head), nullptr};
        } catch (...) {
          return {QByteArray(), std::current_exception()};
        }
      });
  auto [bytes, error] = co_await packed;
  if (error) std::rethrow_exception(error);
  co_return std::make_pair(std::move(bytes), streamed.skippedPhotos);
}

QCoro::Task<SavedBackup> BackupRestService::saveBackup(QString clubId) {
  const std::optional<QString> token = co_await m_auth.getIdToken();
  if (!token || token->isEmpty()) throw platform::GeneralException(kNoSession);
  auto [bytes, skipped] = co_await packBackup(clubId);
  const QString name = fileName(QDateTime::currentMSecsSinceEpoch());
  const std::shared_ptr<platform::system::SaveFileDialog> dialog = platform::system::SystemServices::saveFileDialog();
  const platform::system::FileTypeGroup group{QStringLiteral("Sauvegarde Velmaron"), QStringLiteral("vmrbackup")};
  const std::optional<QString> path = co_await dialog->getSavePath(group, name);
  if (!path || path->isEmpty()) throw BackupCancelledException();
  // Replaced atomically: a failed write leaves an earlier backup there intact. The
  // write waits for the disk, so it runs off the window's thread.
  std::function<void()> write = [writer = platform::system::SystemServices::fileWriter(), file = *path,
                                 bytes = std::move(bytes)] { writer->writeFile(file, bytes); };
  co_await platform::offThread(std::move(write));
  co_return SavedBackup{*path, skipped};
}

QCoro::Task<SavedBackup> BackupRestService::uploadCloudBackup(QString clubId) {
  const std::optional<auth::AuthUser> user = m_auth.currentUser();
  if (!user) throw platform::GeneralException(QStringLiteral("Aucun utilisateur Firebase authentifie."));
  const std::optional<QString> token = co_await m_auth.getIdToken();
  if (!token || token->isEmpty()) throw platform::GeneralException(kNoSession);
  auto [bytes, skipped] = co_await packBackup(clubId);
  const QString path = QStringLiteral("clubs/") + clubId + QStringLiteral("/backups/") +
                       fileName(QDateTime::currentMSecsSinceEpoch());
  if (!m_storage) throw platform::StateError(QStringLiteral("No file storage is configured."));
  filestorage::UploadMetadata metadata;
  metadata.contentType = QStringLiteral("application/gzip");
  metadata.customMetadata = {{QStringLiteral("clubId"), clubId},
                             {QStringLiteral("userId"), user->uid},
                             {QStringLiteral("format"), kFormat},
                             {QStringLiteral("formatVersion"), QString::number(kFormatVersion)}};
  co_await m_storage->putData(path, bytes, metadata);
  co_return SavedBackup{path, skipped};
}

}  // namespace services
