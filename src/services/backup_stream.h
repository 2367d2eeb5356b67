#pragma once

// The club as the backup reads it, page by page: decoded values as events, the
// writers that take them (the backup file's JSON, a map, the exports' texts) and the
// backup file itself, compressed as its text comes.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/store_types.h"

namespace services::backupstream {

using Json = nlohmann::ordered_json;

// A decoded value (text, number, boolean, null, list, map, marked map) as events. A
// container announces its size before its items.
class ValueEvents {
 public:
  virtual ~ValueEvents() = default;
  virtual void null() = 0;
  virtual void boolean(bool value) = 0;
  virtual void integer(std::int64_t value) = 0;
  virtual void unsignedInteger(std::uint64_t value) = 0;
  virtual void floating(double value) = 0;
  virtual void string(std::string_view utf8) = 0;
  virtual void beginObject(std::size_t size) = 0;
  virtual void key(std::string_view utf8) = 0;
  virtual void endObject() = 0;
  virtual void beginArray(std::size_t size) = 0;
  virtual void endArray() = 0;
};

// A decoded value held as JSON.
void emitJson(const Json& value, ValueEvents& out);
// A stored value as the REST interface gives it and the reader decodes it: time
// stamps, bytes, references and points as marked maps; `databaseName` is what the
// references' resource names begin with.
void emitStored(const store::Value& value, const QString& databaseName, ValueEvents& out);
void emitStoredFields(const store::Map& fields, const QString& databaseName, ValueEvents& out);

// A document's "data", whichever form it was read in.
class Fields {
 public:
  virtual ~Fields() = default;
  virtual void emitTo(ValueEvents& out) const = 0;
};

class JsonFields final : public Fields {
 public:
  explicit JsonFields(const Json& data) : m_data(data) {}
  void emitTo(ValueEvents& out) const override { emitJson(m_data, out); }

 private:
  const Json& m_data;
};

class StoredFields final : public Fields {
 public:
  StoredFields(const store::Map& data, const QString& databaseName) : m_data(data), m_databaseName(databaseName) {}
  void emitTo(ValueEvents& out) const override { emitStoredFields(m_data, m_databaseName, out); }

 private:
  const store::Map& m_data;
  const QString& m_databaseName;
};

// The text of a value as the backup file holds it: two blanks per level (`level`:
// the value's own), members in their order, characters beyond ASCII as themselves,
// floating-point numbers with a decimal point or an exponent, NaN and infinities as
// null.
class JsonText final : public ValueEvents {
 public:
  JsonText(std::string& out, int level) : m_out(out), m_level(level) {}

  void null() override;
  void boolean(bool value) override;
  void integer(std::int64_t value) override;
  void unsignedInteger(std::uint64_t value) override;
  void floating(double value) override;
  void string(std::string_view utf8) override;
  void beginObject(std::size_t size) override;
  void key(std::string_view utf8) override;
  void endObject() override;
  void beginArray(std::size_t size) override;
  void endArray() override;

  // A JSON string, escaped.
  static void quote(std::string& out, std::string_view utf8);
  static void indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

 private:
  struct Frame {
    bool empty;
    bool first;
    bool object;
  };
  void beforeValue();
  void begin(std::size_t size, bool object);
  void end();

  std::string& m_out;
  int m_level;
  std::vector<Frame> m_frames;
};

// Builds the value as JSON.
class JsonBuilder final : public ValueEvents {
 public:
  void null() override { add(nullptr); }
  void boolean(bool value) override { add(value); }
  void integer(std::int64_t value) override { add(value); }
  void unsignedInteger(std::uint64_t value) override { add(value); }
  void floating(double value) override { add(value); }
  void string(std::string_view utf8) override { add(std::string(utf8)); }
  void beginObject(std::size_t size) override;
  void key(std::string_view utf8) override { m_key = utf8; }
  void endObject() override { end(); }
  void beginArray(std::size_t size) override;
  void endArray() override { end(); }

  Json take() { return std::move(m_root); }

 private:
  void add(Json value);
  void end();

  Json m_root;
  std::vector<Json> m_stack;
  std::vector<std::string> m_keys;
  std::string m_key;
};

// What the backup's reading hands its consumer, in the order read: each collection's
// documents page by page (on a worker thread, one call at a time), then the photos.
// The club, its counters and the time of the read's end come with finish().
class ClubSink {
 public:
  virtual ~ClubSink() = default;
  virtual void beginCollection(const std::string& name) = 0;
  virtual void document(std::string_view id, const Fields& data) = 0;
  // `count`: the collection's documents handed over.
  virtual void endCollection(std::size_t count) = 0;
  // A member's photo as base64 text, in the members' order.
  virtual void photo(std::string_view studentId, const QByteArray& base64) = 0;

  // How many of a collection's first documents it takes, when not all of them: once
  // that many are handed over, the rest of the page at most follows and the read goes
  // on with the next collection. A backup and the workbook take every document.
  virtual std::optional<std::size_t> documentsNeeded() const { return std::nullopt; }
  // Whether the members' photos are read for it.
  virtual bool takesPhotos() const { return true; }
};

// The parts of the backup data map read before and after the collections.
struct BackupHead {
  std::string format;
  int formatVersion = 0;
  std::string createdAt;
  std::string clubId;
  Json club;
  Json counterStudents;  // null when there is none
  Json counters = Json::array();  // the other counters; left out of the file when empty
};

// The backup file (gzip of the map's JSON), compressed as its text comes, in pieces
// side by side on the thread pool that together make one deflate stream. Its head
// (up to the counters) is known last, when the read ends: it is compressed on its
// own then and put before the rest, in one gzip stream.
class BackupFileSink final : public ClubSink {
 public:
  BackupFileSink();
  ~BackupFileSink() override;
  BackupFileSink(const BackupFileSink&) = delete;
  BackupFileSink& operator=(const BackupFileSink&) = delete;

  void beginCollection(const std::string& name) override;
  void document(std::string_view id, const Fields& data) override;
  void endCollection(std::size_t count) override;
  void photo(std::string_view studentId, const QByteArray& base64) override;

  // The whole file.
  QByteArray finish(const BackupHead& head);

  // The head's text: from the opening brace to the counters, each member's line ended.
  static std::string headText(const BackupHead& head);

 private:
  struct Deflater;
  void flushText(bool last);
  void closeCollections();

  std::unique_ptr<Deflater> m_body;
  std::string m_text;
  bool m_firstCollection = true;
  bool m_collectionsClosed = false;
  std::size_t m_inCollection = 0;
  std::size_t m_photos = 0;
};

// The backup data map, for the callers that want it whole.
class MapSink final : public ClubSink {
 public:
  void beginCollection(const std::string& name) override;
  void document(std::string_view id, const Fields& data) override;
  void endCollection(std::size_t) override {}
  void photo(std::string_view studentId, const QByteArray& base64) override;

  Json finish(BackupHead head);

 private:
  Json m_collections = Json::object();
  Json* m_current = nullptr;
  Json m_photos = Json::object();
};

}  // namespace services::backupstream
