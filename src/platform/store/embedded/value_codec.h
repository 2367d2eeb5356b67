#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/store/value.h"

namespace store::embedded {

// A text of its own, with room for its characters and no more: what is built from it
// (a copy appended to, two texts joined) is sized by what it holds. ASCII, the
// usual case, is widened without the UTF-8 decoder.
QString ownText(std::string_view utf8);

// Texts shared across the documents one engine decodes: documents of one
// collection hold the same keys at the same places and repeat short values (a
// status, a kind), so each is one string instead of one per document. A text is
// looked for where it was last seen (its slot), which costs a comparison, not a
// hash. Keys, and values seen twice in one place, come from pools for the whole
// process, whose strings are never freed and so are copied without counting
// references; other values are strings of their own.
class KeyCache {
 public:
  QString key(std::string_view utf8, std::size_t slot);
  QString text(std::string_view utf8, std::size_t slot);

 private:
  static constexpr std::size_t kSlots = 64;
  static constexpr std::size_t kMaxTextBytes = 40;
  static constexpr std::size_t kMaxKeyBytes = 64;
  static constexpr unsigned char kMissesBeforeKeepingStops = 3;
  // A string with its UTF-8 bytes beside it, which a stored text is compared with.
  struct Slot {
    QString text;
    std::uint8_t size = 0;
    bool pooled = false;  // the text is the process's shared one, or could not be
    char bytes[kMaxKeyBytes];
    bool holds(std::string_view utf8) const {
      return !text.isNull() && size == utf8.size() && std::memcmp(bytes, utf8.data(), size) == 0;
    }
    void keep(const QString& s, std::string_view utf8) {
      text = s;
      pooled = false;
      size = static_cast<std::uint8_t>(utf8.size());
      std::memcpy(bytes, utf8.data(), utf8.size());
    }
  };
  Slot m_keySlots[kSlots];
  Slot m_textSlots[kSlots][2];
  unsigned char m_textNext[kSlots] = {};
  // Misses in a row (counting round): a place whose text differs in every document
  // (an identifier, a time) mostly stops replacing what it holds.
  unsigned char m_textMisses[kSlots] = {};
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
