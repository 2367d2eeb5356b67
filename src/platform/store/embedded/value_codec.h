#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <string_view>
#include <vector>

#include "platform/store/value.h"

namespace store::embedded {

// Key texts shared across the documents one engine decodes, so that a key common
// to many documents is one string, not one per document.
class KeyCache {
 public:
  QString get(std::string_view utf8);

 private:
  static constexpr qsizetype kMaxKeyBytes = 64;
  static constexpr qsizetype kMaxKeys = 4096;
  QHash<QByteArray, QString> m_keys;
};

// The fields a read asks for, as a tree of field path segments; a segment selected
// whole takes its value with everything inside it.
class FieldSelection {
 public:
  struct Node {
    QByteArray name;  // UTF-8
    bool whole = false;
    std::vector<Node> children;
  };

  explicit FieldSelection(const std::vector<QString>& paths);
  void add(const QString& path);
  const std::vector<Node>& roots() const { return m_roots; }
  // The selected fields of `map` that it has; a nested field keeps its enclosing maps.
  Map project(const Map& map) const;

  static const Node* find(const std::vector<Node>& level, std::string_view name);

 private:
  std::vector<Node> m_roots;
};

// Compact binary form of a document's fields, keeping kinds and key order exactly.
QByteArray encodeMap(const Map& map);
// Throw std::runtime_error on malformed input. `keys` may be null.
Map decodeMap(const QByteArray& bytes);
Map decodeMap(const char* data, qsizetype size, KeyCache* keys);
// Only the selected fields, stepping over the others without building them.
Map decodeFields(const char* data, qsizetype size, const FieldSelection& selection, KeyCache* keys);

}  // namespace store::embedded
