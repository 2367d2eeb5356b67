#include "platform/store/embedded/write_rules.h"

#include "platform/store/errors.h"
#include "platform/store/paths.h"

namespace store::embedded {

namespace {

Value resolved(const Value& v, const Timestamp& now) {
  switch (v.kind()) {
    case Value::Kind::ServerTimestamp:
      return Value(now);
    case Value::Kind::Array: {
      Array out;
      out.reserve(v.toArray().size());
      for (const Value& item : v.toArray()) out.push_back(resolved(item, now));
      return Value(std::move(out));
    }
    case Value::Kind::Map: {
      const Map& m = v.toMap();
      Map out;
      for (std::size_t i = 0; i < m.size(); ++i) out.insert(m.keyAt(i), resolved(m.valueAt(i), now));
      return Value(std::move(out));
    }
    default:
      return v;
  }
}

Map resolvedMap(const Map& m, const Timestamp& now) { return resolved(Value(m), now).toMap(); }

// Deep merge: a non-empty map merges key by key into a stored map; any other value,
// an empty map included, replaces what was there.
void mergeInto(Map& target, const Map& source, const Timestamp& now) {
  for (std::size_t i = 0; i < source.size(); ++i) {
    const QString& key = source.keyAt(i);
    const Value& value = source.valueAt(i);
    Value* current = target.find(key);
    if (value.kind() == Value::Kind::Map && !value.toMap().isEmpty() && current &&
        current->kind() == Value::Kind::Map) {
      mergeInto(current->toMap(), value.toMap(), now);
    } else if (value.kind() == Value::Kind::Map && !value.toMap().isEmpty()) {
      Map fresh;
      mergeInto(fresh, value.toMap(), now);
      target.insert(key, Value(std::move(fresh)));
    } else {
      target.insert(key, resolved(value, now));
    }
  }
}

void setAtPath(Map& target, const QStringList& parts, qsizetype index, const Value& value) {
  const QString& key = parts[index];
  if (index == parts.size() - 1) {
    target.insert(key, value);
    return;
  }
  Value* current = target.find(key);
  if (!current || current->kind() != Value::Kind::Map) {
    target.insert(key, Value(Map()));
    current = target.find(key);
  }
  setAtPath(current->toMap(), parts, index + 1, value);
}

}  // namespace

std::optional<Map> applyWrite(const Write& write, const std::optional<Map>& existing, const Timestamp& now) {
  switch (write.op) {
    case Write::Op::Set:
      return resolvedMap(write.data, now);
    case Write::Op::Merge: {
      Map result = existing.value_or(Map());
      mergeInto(result, write.data, now);
      return result;
    }
    case Write::Op::Update: {
      if (!existing) {
        throw storeError(codes::notFound, QStringLiteral("No document to update: %1").arg(write.path));
      }
      Map result = *existing;
      for (std::size_t i = 0; i < write.data.size(); ++i) {
        setAtPath(result, paths::validateFieldPath(write.data.keyAt(i)), 0, resolved(write.data.valueAt(i), now));
      }
      return result;
    }
    case Write::Op::Delete:
      return std::nullopt;
  }
  return std::nullopt;
}

const Value* lookupField(const Map& map, const QString& fieldPath) {
  if (!fieldPath.contains(u'.')) return map.find(fieldPath);
  const QStringList parts = fieldPath.split(u'.');
  const Map* current = &map;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const Value* v = current->find(parts[i]);
    if (!v) return nullptr;
    if (i == parts.size() - 1) return v;
    if (v->kind() != Value::Kind::Map) return nullptr;
    current = &v->toMap();
  }
  return nullptr;
}

}  // namespace store::embedded
