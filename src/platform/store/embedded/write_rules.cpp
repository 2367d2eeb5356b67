#include "platform/store/embedded/write_rules.h"

#include "platform/store/errors.h"
#include "platform/store/paths.h"

namespace store::embedded {

namespace {

// Field order follows the cloud store: a write removes each field it touches and
// appends it again, along the whole path, in the order the paths were written;
// server timestamps are set afterwards.

void putAtPath(Map& target, const QStringList& parts, qsizetype index, const Value& value) {
  const QString& key = parts[index];
  if (index == parts.size() - 1) {
    target.remove(key);
    target.insert(key, value);
    return;
  }
  const Value* current = target.find(key);
  Value child = current && current->kind() == Value::Kind::Map ? *current : Value(Map());
  target.remove(key);
  putAtPath(child.toMap(), parts, index + 1, value);
  target.insert(key, std::move(child));
}

// The value without its server-timestamp sentinels; a map that held nothing else is
// left out, as its timestamps will make it.
std::optional<Value> withoutSentinels(const Value& v) {
  if (v.kind() == Value::Kind::ServerTimestamp) return std::nullopt;
  if (v.kind() != Value::Kind::Map || v.toMap().isEmpty()) return v;
  const Map& m = v.toMap();
  Map out;
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (auto kept = withoutSentinels(m.valueAt(i))) out.insert(m.keyAt(i), std::move(*kept));
  }
  if (out.isEmpty()) return std::nullopt;
  return Value(std::move(out));
}

void collectSentinels(const Value& v, const QStringList& path, std::vector<QStringList>& out) {
  if (v.kind() == Value::Kind::ServerTimestamp) {
    out.push_back(path);
  } else if (v.kind() == Value::Kind::Map) {
    const Map& m = v.toMap();
    for (std::size_t i = 0; i < m.size(); ++i) collectSentinels(m.valueAt(i), path + QStringList{m.keyAt(i)}, out);
  }
}

using FieldWrites = std::vector<std::pair<QStringList, Value>>;

// What a merge writes: every leaf, an empty map being a leaf of its own.
void collectMergeLeaves(const Map& m, const QStringList& prefix, FieldWrites& out) {
  for (std::size_t i = 0; i < m.size(); ++i) {
    const Value& v = m.valueAt(i);
    const QStringList path = prefix + QStringList{m.keyAt(i)};
    if (v.kind() == Value::Kind::ServerTimestamp) continue;
    if (v.kind() == Value::Kind::Map && !v.toMap().isEmpty()) {
      collectMergeLeaves(v.toMap(), path, out);
    } else {
      out.emplace_back(path, v);
    }
  }
}

Map applyFields(Map result, const FieldWrites& fields, const std::vector<QStringList>& stamps, const Timestamp& now) {
  for (const auto& [path, value] : fields) putAtPath(result, path, 0, value);
  for (const QStringList& path : stamps) putAtPath(result, path, 0, Value(now));
  return result;
}

// Whether the data's values are all plain: no server timestamp, no map that holds
// anything. Such a write sets its top-level fields as they are (the common case).
bool isFlat(const Map& data) {
  for (std::size_t i = 0; i < data.size(); ++i) {
    const Value& v = data.valueAt(i);
    if (v.kind() == Value::Kind::ServerTimestamp) return false;
    if (v.kind() == Value::Kind::Map && !v.toMap().isEmpty()) return false;
  }
  return true;
}

}  // namespace

std::optional<Map> applyWrite(const Write& write, const std::optional<Map>& existing, const Timestamp& now) {
  std::vector<QStringList> stamps;
  FieldWrites fields;
  switch (write.op) {
    case Write::Op::Set: {
      if (isFlat(write.data)) return write.data;
      Map result;
      for (std::size_t i = 0; i < write.data.size(); ++i) {
        if (auto kept = withoutSentinels(write.data.valueAt(i))) result.insert(write.data.keyAt(i), std::move(*kept));
      }
      collectSentinels(Value(write.data), {}, stamps);
      return applyFields(std::move(result), {}, stamps, now);
    }
    case Write::Op::Merge:
      if (isFlat(write.data)) {
        if (!existing) return write.data;
        // Each field taken out and put back at the end, as the general path does.
        Map result = existing.value_or(Map());
        result.reserve(result.size() + write.data.size());
        for (std::size_t i = 0; i < write.data.size(); ++i) {
          result.remove(write.data.keyAt(i));
          result.append(write.data.keyAt(i), write.data.valueAt(i));
        }
        return result;
      }
      collectMergeLeaves(write.data, {}, fields);
      collectSentinels(Value(write.data), {}, stamps);
      return applyFields(existing.value_or(Map()), fields, stamps, now);
    case Write::Op::Update: {
      if (!existing) {
        throw storeError(codes::notFound, QStringLiteral("No document to update: %1").arg(write.path));
      }
      for (std::size_t i = 0; i < write.data.size(); ++i) {
        const QStringList path = paths::validateFieldPath(write.data.keyAt(i));
        const Value& v = write.data.valueAt(i);
        // A map given here replaces the stored one whole.
        if (v.kind() != Value::Kind::ServerTimestamp)
          fields.emplace_back(path, withoutSentinels(v).value_or(Value(Map())));
        collectSentinels(v, path, stamps);
      }
      return applyFields(*existing, fields, stamps, now);
    }
    case Write::Op::Delete:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace store::embedded
