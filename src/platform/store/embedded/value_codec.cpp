#include "platform/store/embedded/value_codec.h"

#include <cstring>
#include <stdexcept>

namespace store::embedded {

namespace {

enum Tag : unsigned char {
  kNull = 0,
  kFalse = 1,
  kTrue = 2,
  kInteger = 3,
  kDouble = 4,
  kTimestamp = 5,
  kString = 6,
  kBytes = 7,
  kReference = 8,
  kGeoPoint = 9,
  kArray = 10,
  kMap = 11,
};

void putVarint(QByteArray& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.append(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.append(static_cast<char>(v));
}

void putSigned(QByteArray& out, std::int64_t v) {
  putVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

void putDouble(QByteArray& out, double d) {
  char raw[8];
  std::memcpy(raw, &d, 8);
  out.append(raw, 8);
}

void putText(QByteArray& out, const QByteArray& utf8) {
  putVarint(out, static_cast<std::uint64_t>(utf8.size()));
  out.append(utf8);
}

void putValue(QByteArray& out, const Value& v);

void putMap(QByteArray& out, const Map& m) {
  putVarint(out, m.size());
  for (std::size_t i = 0; i < m.size(); ++i) {
    putText(out, m.keyAt(i).toUtf8());
    putValue(out, m.valueAt(i));
  }
}

void putValue(QByteArray& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      out.append(char(kNull));
      break;
    case Value::Kind::Boolean:
      out.append(char(v.toBool() ? kTrue : kFalse));
      break;
    case Value::Kind::Integer:
      out.append(char(kInteger));
      putSigned(out, v.toInteger());
      break;
    case Value::Kind::Double:
      out.append(char(kDouble));
      putDouble(out, v.toDouble());
      break;
    case Value::Kind::Timestamp:
      out.append(char(kTimestamp));
      putSigned(out, v.toTimestamp().seconds);
      putSigned(out, v.toTimestamp().nanoseconds);
      break;
    case Value::Kind::String:
      out.append(char(kString));
      putText(out, v.toString().toUtf8());
      break;
    case Value::Kind::Bytes:
      out.append(char(kBytes));
      putText(out, v.toBytes());
      break;
    case Value::Kind::Reference:
      out.append(char(kReference));
      putText(out, v.toReference().toUtf8());
      break;
    case Value::Kind::GeoPoint:
      out.append(char(kGeoPoint));
      putDouble(out, v.toGeoPoint().latitude);
      putDouble(out, v.toGeoPoint().longitude);
      break;
    case Value::Kind::Array:
      out.append(char(kArray));
      putVarint(out, v.toArray().size());
      for (const Value& item : v.toArray()) putValue(out, item);
      break;
    case Value::Kind::Map:
      out.append(char(kMap));
      putMap(out, v.toMap());
      break;
    case Value::Kind::ServerTimestamp:
      throw std::logic_error("a server timestamp must be resolved before it is stored");
  }
}

class Reader {
 public:
  explicit Reader(const QByteArray& bytes)
      : m_p(reinterpret_cast<const unsigned char*>(bytes.constData())), m_end(m_p + bytes.size()) {}

  bool atEnd() const { return m_p == m_end; }

  unsigned char byte() {
    need(1);
    return *m_p++;
  }

  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const unsigned char b = byte();
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    throw std::runtime_error("malformed document: varint too long");
  }

  std::int64_t signedVarint() {
    const std::uint64_t z = varint();
    return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
  }

  double dbl() {
    need(8);
    double d;
    std::memcpy(&d, m_p, 8);
    m_p += 8;
    return d;
  }

  QByteArray text() {
    const std::uint64_t n = varint();
    need(n);
    QByteArray out(reinterpret_cast<const char*>(m_p), static_cast<qsizetype>(n));
    m_p += n;
    return out;
  }

  Value value(int depth) {
    if (depth > 100) throw std::runtime_error("malformed document: nesting too deep");
    switch (byte()) {
      case kNull: return Value();
      case kFalse: return Value(false);
      case kTrue: return Value(true);
      case kInteger: return Value(signedVarint());
      case kDouble: return Value(dbl());
      case kTimestamp: {
        Timestamp t;
        t.seconds = signedVarint();
        t.nanoseconds = static_cast<std::int32_t>(signedVarint());
        return Value(t);
      }
      case kString: return Value(QString::fromUtf8(text()));
      case kBytes: return Value::bytes(text());
      case kReference: return Value::reference(QString::fromUtf8(text()));
      case kGeoPoint: {
        GeoPoint g;
        g.latitude = dbl();
        g.longitude = dbl();
        return Value(g);
      }
      case kArray: {
        const std::uint64_t n = varint();
        Array a;
        a.reserve(std::min<std::uint64_t>(n, 4096));
        for (std::uint64_t i = 0; i < n; ++i) a.push_back(value(depth + 1));
        return Value(std::move(a));
      }
      case kMap: return Value(map(depth + 1));
      default: throw std::runtime_error("malformed document: unknown value tag");
    }
  }

  Map map(int depth) {
    const std::uint64_t n = varint();
    Map m;
    for (std::uint64_t i = 0; i < n; ++i) {
      QString key = QString::fromUtf8(text());
      m.insert(key, value(depth));
    }
    return m;
  }

 private:
  void need(std::uint64_t n) const {
    if (static_cast<std::uint64_t>(m_end - m_p) < n) throw std::runtime_error("malformed document: truncated");
  }
  const unsigned char* m_p;
  const unsigned char* m_end;
};

}  // namespace

QByteArray encodeMap(const Map& map) {
  QByteArray out;
  out.reserve(256);
  putMap(out, map);
  return out;
}

Map decodeMap(const QByteArray& bytes) {
  Reader r(bytes);
  Map m = r.map(0);
  if (!r.atEnd()) throw std::runtime_error("malformed document: trailing bytes");
  return m;
}

}  // namespace store::embedded
