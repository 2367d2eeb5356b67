/*
 * Turns a club's data into backup output. The emitters walk JSON values or stored document values
 * as a stream of events into a ValueEvents receiver: JsonText appends indented JSON text to a
 * string, and JsonBuilder assembles a JSON tree. BackupFileSink writes collections, documents and
 * photos as text and hands off each piece of about half a megabyte to the thread pool for raw
 * deflate; each piece is primed with the 32 KiB before it, so the pieces join into one stream. Its
 * finish compresses the head last as the gzip stream's start, puts it before the body and appends
 * the combined trailer. MapSink takes the same calls and builds one ordered JSON map instead; for
 * both sinks, collections come before photos and finish comes last.
 */
#include "services/backup_stream.h"

#include <zlib.h>

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <limits>

#include "platform/archive/archive_error.h"
#include "platform/store/firestore/rest_values.h"

namespace services::backupstream {

namespace {

std::string utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Writes a one-member tagged object, {"__type": type, key: value}, which is how values with no
// plain JSON form are kept in the backup.
void marked(ValueEvents& out, std::string_view type, std::string_view key, const std::string& value) {
  out.beginObject(2);
  out.key("__type");
  out.string(type);
  out.key(key);
  out.string(value);
  out.endObject();
}

// The text is compressed in pieces of about this size, several side by side.
constexpr std::size_t kTextPiece = 512 * 1024;
// What deflate can refer back to: each piece is primed with this much of the text
// before it, so that the pieces compress as one stream would.
constexpr std::size_t kWindow = 32 * 1024;
// Kept free before the body for the head's compressed bytes, so that the file is
// put together where the body is (a club's head takes a few kilobytes).
constexpr qsizetype kHeadRoom = 64 * 1024;
constexpr int kLevel = 6;  // zlib's own default
constexpr int kMemLevel = 8;

// Runs `stream` over `input` with `flush`, appending what comes out to `out`.
void deflateInto(z_stream& stream, const char* input, std::size_t size, int flush, QByteArray& out) {
  // avail_in is a uInt, so input longer than that is fed in several slices, each taken only once
  // deflate has used up the one before.
  constexpr std::size_t maxPiece = std::numeric_limits<uInt>::max();
  const auto* in = reinterpret_cast<const Bytef*>(input);
  std::size_t remaining = size;
  for (;;) {
    if (stream.avail_in == 0 && remaining > 0) {
      const std::size_t piece = std::min(remaining, maxPiece);
      stream.next_in = const_cast<Bytef*>(in);
      stream.avail_in = static_cast<uInt>(piece);
      in += piece;
      remaining -= piece;
    }
    // The caller's flush applies only to the last slice; earlier slices must not end the stream or
    // add sync markers in the middle of it.
    const int mode = remaining == 0 ? flush : Z_NO_FLUSH;
    char buffer[64 * 1024];
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    const int status = ::deflate(&stream, mode);
    // Only Z_STREAM_ERROR is fatal; Z_BUF_ERROR just means no progress was possible on this call,
    // and the loop goes on.
    if (status == Z_STREAM_ERROR) throw archive::ArchiveError("gzip: the compressor failed");
    out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    // Input still waiting, whether in the caller's buffer or inside the stream, means another
    // round.
    if (remaining > 0 || stream.avail_in > 0) continue;
    // Z_FINISH is done only at Z_STREAM_END. For a sync or no flush, output space left over means
    // deflate had nothing more to write; a full 64 KiB buffer may mean more is pending.
    if (mode == Z_FINISH ? status == Z_STREAM_END : stream.avail_out != 0) return;
  }
}

// One piece of the body compressed: raw deflate, primed with the text before it,
// ended on a byte boundary (a sync flush) unless it is the last, which closes the
// stream. Such pieces put one after the other are one deflate stream.
struct CompressedPiece {
  QByteArray out;
  uLong crc = 0;
  std::size_t length = 0;
  std::exception_ptr error;
};

CompressedPiece compressPiece(const std::string& text, const std::string& before, bool last) {
  CompressedPiece piece;
  z_stream stream{};
  // Window bits of -15 give raw deflate with no gzip header or trailer, because the pieces are
  // joined under the head's single gzip wrapper.
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, -15, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    piece.error = std::make_exception_ptr(archive::ArchiveError("gzip: cannot initialise the compressor"));
    return piece;
  }
  try {
    // The dictionary lets this piece's matches reach back into the text before it, as one
    // continuous stream would. The first piece has an empty primer and skips this.
    if (!before.empty() &&
        deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(before.data()), static_cast<uInt>(before.size())) != Z_OK)
      throw archive::ArchiveError("gzip: the compressor failed");
    // One quarter of the text is only a guess at the compressed size, to cut down reallocations.
    piece.out.reserve(static_cast<qsizetype>(text.size() / 4));
    deflateInto(stream, text.data(), text.size(), last ? Z_FINISH : Z_SYNC_FLUSH, piece.out);
  } catch (...) {
    // This runs on a pool thread, so a failure is kept in the piece and rethrown where the pieces
    // are collected, in order.
    piece.error = std::current_exception();
  }
  deflateEnd(&stream);
  // The CRC covers the uncompressed text, even if compression failed, and is later merged with
  // crc32_combine using `length`.
  piece.crc = crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), text.size());
  piece.length = text.size();
  return piece;
}

// The gzip trailer stores its CRC and size least significant byte first.
void appendLittleEndian(QByteArray& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// Maps each JSON type to one event, recursing into objects and arrays with their sizes known up
// front.
void emitJson(const Json& value, ValueEvents& out) {
  switch (value.type()) {
    // Types with no JSON text form come out as null.
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::binary:
      out.null();
      return;
    case Json::value_t::boolean: out.boolean(value.get<bool>()); return;
    case Json::value_t::number_integer: out.integer(value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: out.unsignedInteger(value.get<std::uint64_t>()); return;
    case Json::value_t::number_float: out.floating(value.get<double>()); return;
    case Json::value_t::string: out.string(value.get_ref<const std::string&>()); return;
    case Json::value_t::object:
      out.beginObject(value.size());
      for (const auto& [key, item] : value.items()) {
        out.key(key);
        emitJson(item, out);
      }
      out.endObject();
      return;
    case Json::value_t::array:
      out.beginArray(value.size());
      for (const Json& item : value) emitJson(item, out);
      out.endArray();
      return;
  }
}

// Turns a stored document value into events. Timestamps, bytes and references become tagged
// objects through marked, and geopoints become a three-member tagged object.
void emitStored(const store::Value& value, const QString& databaseName, ValueEvents& out) {
  using Kind = store::Value::Kind;
  switch (value.kind()) {
    case Kind::Null:
    case Kind::ServerTimestamp:  // never stored: the store writes its time in its place
      out.null();
      return;
    case Kind::Boolean: out.boolean(value.toBool()); return;
    case Kind::Integer: out.integer(value.toInteger()); return;
    case Kind::Double: out.floating(value.toDouble()); return;
    case Kind::String: {
      const QByteArray bytes = value.toString().toUtf8();
      out.string(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
      return;
    }
    case Kind::Timestamp:
      marked(out, "timestamp", "value", utf8(store::firestore::formatTimestamp(value.toTimestamp())));
      return;
    case Kind::Bytes: marked(out, "bytes", "value", value.toBytes().toBase64().toStdString()); return;
    case Kind::Reference:
      // A reference holds a path relative to the documents. The full resource name is rebuilt, for
      // example databaseName + "/documents/" + "clubs/c1".
      marked(out, "reference", "path", utf8(databaseName + QStringLiteral("/documents/") + value.toReference()));
      return;
    case Kind::GeoPoint:
      out.beginObject(3);
      out.key("__type");
      out.string("geopoint");
      out.key("latitude");
      out.floating(value.toGeoPoint().latitude);
      out.key("longitude");
      out.floating(value.toGeoPoint().longitude);
      out.endObject();
      return;
    case Kind::Array: {
      const store::Array& items = value.toArray();
      out.beginArray(items.size());
      for (const store::Value& item : items) emitStored(item, databaseName, out);
      out.endArray();
      return;
    }
    case Kind::Map: emitStoredFields(value.toMap(), databaseName, out); return;
  }
}

// Emits the fields in the map's own index order, so the output follows that order.
void emitStoredFields(const store::Map& fields, const QString& databaseName, ValueEvents& out) {
  out.beginObject(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const QByteArray key = fields.keyAt(i).toUtf8();
    out.key(std::string_view(key.constData(), static_cast<std::size_t>(key.size())));
    emitStored(fields.valueAt(i), databaseName, out);
  }
  out.endObject();
}

// ---- JsonText ----------------------------------------------------------------

void JsonText::quote(std::string& out, std::string_view text) {
  // Copies runs of plain bytes in one append and escapes only quotes, backslashes and control
  // characters. Bytes at 0x80 and above, the UTF-8 of non-ASCII text, pass through unchanged.
  out += '"';
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + start, i - start);
    start = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out += escaped;
      }
    }
  }
  out.append(text.data() + start, text.size() - start);
  out += '"';
}

void JsonText::beforeValue() {
  // Only array elements and top-level values get their own line here; key() already laid out the
  // line for an object member.
  if (m_frames.empty() || m_frames.back().object) return;  // a member's key came first
  Frame& frame = m_frames.back();
  m_out += frame.first ? "\n" : ",\n";
  frame.first = false;
  indent(m_out, m_level + static_cast<int>(m_frames.size()));
}

void JsonText::null() {
  beforeValue();
  m_out += "null";
}

void JsonText::boolean(bool value) {
  beforeValue();
  m_out += value ? "true" : "false";
}

void JsonText::integer(std::int64_t value) {
  beforeValue();
  m_out += std::to_string(value);
}

void JsonText::unsignedInteger(std::uint64_t value) {
  beforeValue();
  m_out += std::to_string(value);
}

void JsonText::floating(double value) {
  beforeValue();
  // JSON has no form for NaN or infinity, so they are written as null.
  if (!std::isfinite(value)) {
    m_out += "null";
    return;
  }
  // The JSON library's own shortest form, with ".0" on whole numbers.
  char buffer[64];
  const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
  m_out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void JsonText::string(std::string_view text) {
  beforeValue();
  quote(m_out, text);
}

void JsonText::begin(std::size_t size, bool object) {
  beforeValue();
  // An empty container is closed at once on the same line. Its frame is still pushed, marked
  // empty, so end() pops it without writing anything.
  if (size == 0) {
    m_out += object ? "{}" : "[]";
    m_frames.push_back({true, true, object});
    return;
  }
  m_out += object ? '{' : '[';
  m_frames.push_back({false, true, object});
}

void JsonText::end() {
  // The frame is copied before popping, because the closing indent is one level out from the
  // container's contents.
  const Frame frame = m_frames.back();
  m_frames.pop_back();
  if (frame.empty) return;
  m_out += '\n';
  indent(m_out, m_level + static_cast<int>(m_frames.size()));
  m_out += frame.object ? '}' : ']';
}

void JsonText::beginObject(std::size_t size) { begin(size, true); }
void JsonText::endObject() { end(); }
void JsonText::beginArray(std::size_t size) { begin(size, false); }
void JsonText::endArray() { end(); }

void JsonText::key(std::string_view text) {
  // A key must come inside an object frame; the value that follows it then writes nothing before
  // itself (see beforeValue).
  Frame& frame = m_frames.back();
  m_out += frame.first ? "\n" : ",\n";
  frame.first = false;
  indent(m_out, m_level + static_cast<int>(m_frames.size()));
  quote(m_out, text);
  m_out += ": ";
}

// ---- JsonBuilder -------------------------------------------------------------

void JsonBuilder::beginObject(std::size_t size) {
  Json object = Json::object();
  // Sized first: a growing ordered object copies its members.
  object.get_ref<Json::object_t&>().reserve(size);
  m_stack.push_back(std::move(object));
  // Saves the key this container will be stored under in its parent, since keys inside the
  // container overwrite m_key.
  m_keys.push_back(std::move(m_key));
}

void JsonBuilder::beginArray(std::size_t size) {
  Json array = Json::array();
  array.get_ref<Json::array_t&>().reserve(size);
  m_stack.push_back(std::move(array));
  m_keys.push_back(std::move(m_key));
}

void JsonBuilder::end() {
  Json value = std::move(m_stack.back());
  m_stack.pop_back();
  // Restores the parent's pending key so that add stores the finished container under the right
  // name.
  m_key = std::move(m_keys.back());
  m_keys.pop_back();
  add(std::move(value));
}

void JsonBuilder::add(Json value) {
  // With nothing open, the value is the whole result.
  if (m_stack.empty()) {
    m_root = std::move(value);
  } else if (m_stack.back().is_object()) {
    m_stack.back()[m_key] = std::move(value);
  } else {
    m_stack.back().push_back(std::move(value));
  }
}

// ---- BackupFileSink ----------------------------------------------------------

// The body's pieces, compressed on the thread pool as they come and gathered in
// their order; a few at a time, so that the text waiting is never much.
struct BackupFileSink::Deflater {
  std::deque<QFuture<CompressedPiece>> pending;
  // Four at most: past that the text waiting costs more memory than it saves time.
  std::size_t maxPending = static_cast<std::size_t>(std::clamp(QThread::idealThreadCount(), 2, 4));
  std::string before;  // the end of the text handed over so far
  // The file as it grows: room for its head (compressed last), then the body.
  QByteArray out = QByteArray(kHeadRoom, '\0');
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t length = 0;

  void submit(std::string text, bool last) {
    while (pending.size() >= maxPending) collectOldest();
    // The primer is the 32 KiB before this text, copied before `before` moves on to this text's
    // own end.
    std::string primer = before;
    // A text of at least one window replaces the primer outright; a shorter one is appended and
    // trimmed. Example: 30 KiB kept plus a 10 KiB text gives 40 KiB, trimmed to the last 32 KiB.
    if (text.size() >= kWindow) {
      before.assign(text, text.size() - kWindow, kWindow);
    } else {
      before += text;
      if (before.size() > kWindow) before.erase(0, before.size() - kWindow);
    }
    pending.push_back(QtConcurrent::run(QThreadPool::globalInstance(),
                                        [text = std::move(text), primer = std::move(primer), last] {
                                          return compressPiece(text, primer, last);
                                        }));
  }

  // Waits for the oldest piece (running it here if no thread has taken it yet).
  void collectOldest() {
    QFuture<CompressedPiece> future = std::move(pending.front());
    pending.pop_front();
    // takeResult blocks until the piece is done. Collecting from the front keeps the pieces in
    // file order whatever order the threads finish in.
    CompressedPiece piece = future.takeResult();
    if (piece.error) std::rethrow_exception(piece.error);
    out.append(piece.out);
    // Each piece's CRC is merged into the running one by its uncompressed length, giving the CRC
    // of the whole body without reading it again.
    crc = crc32_combine(crc, piece.crc, static_cast<z_off_t>(piece.length));
    length += piece.length;
  }

  void drain() {
    while (!pending.empty()) collectOldest();
  }
};

// The text gets room for one piece plus slack, since a piece is flushed only after the document or
// photo that crosses kTextPiece. It starts inside the root object; the head written later supplies
// the opening brace.
BackupFileSink::BackupFileSink() : m_body(std::make_unique<Deflater>()) {
  m_text.reserve(kTextPiece + 64 * 1024);
  m_text += "  \"collections\": {";
}

// Pieces still running hold only their own text: they end on their own.
BackupFileSink::~BackupFileSink() = default;

void BackupFileSink::flushText(bool last) {
  std::string piece = std::move(m_text);
  m_text = std::string();
  // The last flush leaves m_text empty and unreserved, since nothing follows it.
  if (!last) m_text.reserve(kTextPiece + 64 * 1024);
  m_body->submit(std::move(piece), last);
  if (last) m_body->drain();
}

void BackupFileSink::beginCollection(const std::string& name) {
  m_text += m_firstCollection ? "\n    " : ",\n    ";
  m_firstCollection = false;
  JsonText::quote(m_text, name);
  m_text += ": ";
  m_inCollection = 0;
}

void BackupFileSink::document(std::string_view id, const Fields& data) {
  // The first document of a collection opens its array; later ones are separated by commas.
  m_text += m_inCollection == 0 ? "[\n      {\n        \"id\": " : ",\n      {\n        \"id\": ";
  ++m_inCollection;
  JsonText::quote(m_text, id);
  m_text += ",\n        \"data\": ";
  // Level 4 matches the depth of the "data" member written just above, so the document's fields
  // indent under it.
  JsonText text(m_text, 4);
  data.emitTo(text);
  m_text += "\n      }";
  // Pieces are cut only between documents or photos, so a piece can run past kTextPiece by one
  // entry.
  if (m_text.size() >= kTextPiece) flushText(false);
}

// A collection with no documents never opened its array and is written as [].
void BackupFileSink::endCollection(std::size_t) { m_text += m_inCollection == 0 ? "[]" : "\n    ]"; }

void BackupFileSink::closeCollections() {
  if (m_collectionsClosed) return;
  m_collectionsClosed = true;
  // Runs at most once, from the first photo or from finish, ending the collections object and
  // starting the photos member; any collection after that would land inside the photos.
  m_text += m_firstCollection ? "}" : "\n  }";
  m_text += ",\n  \"photos\": ";
}

void BackupFileSink::photo(std::string_view studentId, const QByteArray& base64) {
  closeCollections();
  m_text += m_photos == 0 ? "{\n    " : ",\n    ";
  ++m_photos;
  JsonText::quote(m_text, studentId);
  m_text += ": ";
  JsonText::quote(m_text, std::string_view(base64.constData(), static_cast<std::size_t>(base64.size())));
  if (m_text.size() >= kTextPiece) flushText(false);
}

std::string BackupFileSink::headText(const BackupHead& head) {
  // Writes the root's opening brace and the members before "collections". It ends with ",\n" so
  // that the body's first text continues it; "counters" is left out when empty.
  std::string text = "{\n  \"format\": ";
  JsonText::quote(text, head.format);
  text += ",\n  \"formatVersion\": " + std::to_string(head.formatVersion) + ",\n  \"createdAt\": ";
  JsonText::quote(text, head.createdAt);
  text += ",\n  \"clubId\": ";
  JsonText::quote(text, head.clubId);
  text += ",\n  \"club\": ";
  {
    JsonText club(text, 1);
    emitJson(head.club, club);
  }
  text += ",\n  \"counterStudents\": ";
  {
    JsonText counter(text, 1);
    emitJson(head.counterStudents, counter);
  }
  text += ",\n";
  if (!head.counters.empty()) {
    text += "  \"counters\": ";
    JsonText counters(text, 1);
    emitJson(head.counters, counters);
    text += ",\n";
  }
  return text;
}

QByteArray BackupFileSink::finish(const BackupHead& head) {
  closeCollections();
  // Closes the photos object, or writes it empty, and then the root object; the last piece then
  // ends the deflate stream.
  m_text += m_photos == 0 ? "{}\n}" : "\n  }\n}";
  flushText(true);

  // The head as the start of a gzip stream, ended on a byte boundary (a sync flush)
  // so that the body's blocks follow it; the trailer counts both.
  const std::string text = headText(head);
  z_stream stream{};
  // Window bits of 15 + 16 ask zlib for a gzip header. The sync flush without a finish leaves the
  // stream open, with no trailer, so that the body's raw blocks follow on a byte boundary.
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, 15 + 16, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    throw archive::ArchiveError("gzip: cannot initialise the compressor");
  QByteArray start;
  try {
    deflateInto(stream, text.data(), text.size(), Z_SYNC_FLUSH, start);
  } catch (...) {
    deflateEnd(&stream);
    throw;
  }
  deflateEnd(&stream);
  QByteArray file = std::move(m_body->out);
  // The head normally fits in the room kept for it, so the body need not be copied.
  if (start.size() <= kHeadRoom) {
    // Written into the room left for it; what stays free of that room is dropped.
    const qsizetype unused = kHeadRoom - start.size();
    // The head is written at the end of the room so that it touches the body. Example: a 3000-byte
    // head leaves 62536 unused bytes, and the head is copied at offset 62536 before that prefix is
    // removed.
    std::copy(start.cbegin(), start.cend(), file.begin() + unused);
    file.remove(0, unused);
  } else {
    file = start + file.mid(kHeadRoom);
  }
  // The head's CRC is combined with the body's so that the trailer covers all the uncompressed
  // text.
  const uLong headCrc = crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), text.size());
  const uLong crc = crc32_combine(headCrc, m_body->crc, static_cast<z_off_t>(m_body->length));
  appendLittleEndian(file, static_cast<std::uint32_t>(crc));
  // The gzip size field keeps the uncompressed length modulo 2^32.
  appendLittleEndian(file, static_cast<std::uint32_t>((text.size() + m_body->length) & 0xFFFFFFFFu));
  return file;
}

// ---- MapSink -----------------------------------------------------------------

void MapSink::beginCollection(const std::string& name) {
  m_collections.get_ref<Json::object_t&>().reserve(16);
  m_collections[name] = Json::array();
  m_current = &m_collections[name];
}

void MapSink::document(std::string_view id, const Fields& data) {
  JsonBuilder builder;
  data.emitTo(builder);
  Json entry = Json::object();
  entry.get_ref<Json::object_t&>().reserve(2);
  // Each entry has exactly two members, id then data, in the same order as the file sink writes
  // them.
  entry["id"] = std::string(id);
  entry["data"] = builder.take();
  m_current->push_back(std::move(entry));
}

void MapSink::photo(std::string_view studentId, const QByteArray& base64) {
  m_photos[std::string(studentId)] = base64.toStdString();
}

Json MapSink::finish(BackupHead head) {
  Json map = Json::object();
  // Nine members at most: the seven head members, counters included, plus collections and photos.
  map.get_ref<Json::object_t&>().reserve(9);
  map["format"] = head.format;
  map["formatVersion"] = head.formatVersion;
  map["createdAt"] = std::move(head.createdAt);
  map["clubId"] = std::move(head.clubId);
  map["club"] = std::move(head.club);
  map["counterStudents"] = std::move(head.counterStudents);
  // Only when there are any: a club without them keeps the file it always had.
  if (!head.counters.empty()) map["counters"] = std::move(head.counters);
  map["collections"] = std::move(m_collections);
  map["photos"] = std::move(m_photos);
  return map;
}

}  // namespace services::backupstream
