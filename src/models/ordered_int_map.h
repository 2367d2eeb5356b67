#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace models {

// A map of texts to whole numbers that keeps its keys in the order they were first
// added, as the stored fee tables and the computed distributions do. The tables are
// small (a few dozen keys), so lookups are linear.
class OrderedIntMap {
 public:
  using Entry = std::pair<QString, std::int64_t>;

  OrderedIntMap() = default;
  OrderedIntMap(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) insert(e.first, e.second);
  }

  std::size_t size() const { return m_entries.size(); }
  bool isEmpty() const { return m_entries.empty(); }
  bool contains(const QString& key) const { return find(key) != nullptr; }

  // The value under `key`, or `fallback` when the key is absent.
  std::int64_t value(const QString& key, std::int64_t fallback = 0) const {
    const std::int64_t* v = find(key);
    return v ? *v : fallback;
  }

  // Sets `key` to `value`; an existing key keeps its place.
  void insert(const QString& key, std::int64_t value) {
    if (std::int64_t* v = find(key)) {
      *v = value;
    } else {
      m_entries.emplace_back(key, value);
    }
  }

  // Adds `delta` to `key`, which starts at 0 when absent.
  void add(const QString& key, std::int64_t delta) {
    if (std::int64_t* v = find(key)) {
      *v += delta;
    } else {
      m_entries.emplace_back(key, delta);
    }
  }

  const std::vector<Entry>& entries() const { return m_entries; }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }

  friend bool operator==(const OrderedIntMap&, const OrderedIntMap&) = default;

 private:
  const std::int64_t* find(const QString& key) const {
    for (const Entry& e : m_entries)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  std::int64_t* find(const QString& key) {
    for (Entry& e : m_entries)
      if (e.first == key) return &e.second;
    return nullptr;
  }

  std::vector<Entry> m_entries;
};

}  // namespace models
