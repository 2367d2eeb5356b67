/*
 * Builds the operations journal's search index and answers the page's questions about its entries.
 * The constructor links each entry to its member through an identifier lookup, lower-cases
 * references and sums amounts, splitting long journals into parts. filter then scans entries in
 * loaded order against season, kind and the lower-cased query. remove keeps the per-entry vectors
 * aligned. The text accessors build each line and fall back to the student identifier when no
 * member matches. Free functions supply icons, kind choices, and amount and date formats.
 */
#include "pages/finance/financial_operations_journal.h"

#include <QHash>
#include <algorithm>
#include <array>

#include "models/text_rules.h"
#include "pages/dashboards/dashboard_figures.h"
#include "platform/core/off_thread.h"

namespace pages::operations {

using models::FinancialTransaction;
using models::FinancialTransactionType;

// A value outside the ten listed kinds gets an empty icon name.
QString typeIcon(FinancialTransactionType type) {
  switch (type) {
    case FinancialTransactionType::insurance:
      return QStringLiteral("health_and_safety");
    case FinancialTransactionType::training:
      return QStringLiteral("fitness_center");
    case FinancialTransactionType::registration:
      return QStringLiteral("person_add");
    case FinancialTransactionType::reRegistration:
      return QStringLiteral("replay");
    case FinancialTransactionType::dobok:
      return QStringLiteral("checkroom");
    case FinancialTransactionType::licenseInsurance:
      return QStringLiteral("badge");
    case FinancialTransactionType::passport:
      return QStringLiteral("menu_book");
    case FinancialTransactionType::reinsurance:
      return QStringLiteral("shield");
    case FinancialTransactionType::grade:
      return QStringLiteral("workspace_premium");
    case FinancialTransactionType::belt:
      return QStringLiteral("circle");
  }
  return {};
}

// Choice 0 means every kind and choice i means kind i-1, the mapping setTypeIndex uses.
QStringList typeChoices() {
  QStringList choices{QStringLiteral("Tous les types")};
  for (FinancialTransactionType type : models::kFinancialTransactionTypes) choices << typeLabel(type);
  return choices;
}

QString formatAmount(std::int64_t amount) { return dashboard::formatAmount(amount); }

QString formatDateTime(const models::LocalDateTime& at) {
  return at.date().toString(QStringLiteral("dd/MM/yyyy")) + u' ' + at.time().toString(QStringLiteral("HH:mm"));
}

QString countText(std::size_t count) { return QString::number(count) + QStringLiteral(" opération(s)"); }

Journal::Journal(std::vector<FinancialTransaction> entries, const std::vector<models::Student>& students)
    : m_entries(std::move(entries)) {
  // Maps a student identifier to its place in m_members; for a repeated identifier, insert keeps
  // the later student.
  QHash<QString, int> byId;
  m_members.reserve(students.size());
  for (const models::Student& s : students) {
    const QString name = s.fullName();
    byId.insert(s.id, static_cast<int>(m_members.size()));
    m_members.push_back({name, s.code, models::text::lowerCased(name), models::text::lowerCased(s.code)});
  }
  // A long journal is indexed in parts side by side, each part on a thread of the
  // pool but the first. References repeat (a month's fee for every member): each
  // part lower-cases each of its references once.
  constexpr std::size_t kPerPart = 5000;
  constexpr std::size_t kMaxParts = 4;
  const std::size_t count = m_entries.size();
  // One part per 5000 entries, between 1 and 4: 3000 entries give 1 part, 12000 give 2, and 30000
  // give 4 rather than 6.
  const std::size_t parts = std::clamp<std::size_t>(count / kPerPart, 1, kMaxParts);
  // The per-entry vectors are sized up front, so each part only writes its own slots and nothing
  // grows while the parts run.
  m_lowerReferences.resize(count);
  m_memberIndex.resize(count);
  std::vector<std::int64_t> totals(parts, 0);
  const auto index = [&](std::size_t part) {
    QHash<QString, QString> lowered;
    std::int64_t total = 0;
    // Part bounds are count*part/parts to count*(part+1)/parts: 12000 entries in 2 parts give
    // 0–6000 and 6000–12000. Integer rounding leaves no gap and no overlap.
    for (std::size_t i = count * part / parts; i < count * (part + 1) / parts; ++i) {
      const FinancialTransaction& e = m_entries[i];
      auto known = lowered.constFind(e.reference);
      if (known == lowered.constEnd()) known = lowered.insert(e.reference, models::text::lowerCased(e.reference));
      m_lowerReferences[i] = *known;
      // An entry whose student is not among the members gets -1.
      m_memberIndex[i] = byId.value(e.studentId, -1);
      total += e.amount;
    }
    // Each part writes only its own slot of totals; the slots are added once sideBySide returns,
    // so no lock is needed.
    totals[part] = total;
  };
  platform::sideBySide(parts, index);
  for (const std::int64_t total : totals) m_total += total;
}

const Journal::Member* Journal::memberOf(std::size_t position) const {
  const int index = m_memberIndex[position];
  return index < 0 ? nullptr : &m_members[static_cast<std::size_t>(index)];
}

std::vector<std::size_t> Journal::filter(const Filters& filters) const {
  // An empty or blank query skips text matching altogether.
  const QString query = models::text::lowerCased(models::text::trimmed(filters.search));
  const QString season = models::text::trimmed(filters.season);
  // The ten labels, lower-cased once per search rather than once per entry.
  std::array<bool, models::kFinancialTransactionTypes.size()> labelMatches{};
  // Each match is stored at the kind's place in the list and read back later with the entry's kind
  // value as the index.
  for (std::size_t t = 0; t < labelMatches.size(); ++t)
    labelMatches[t] = models::text::lowerCased(typeLabel(models::kFinancialTransactionTypes[t])).contains(query);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const FinancialTransaction& e = m_entries[i];
    // Only the filter's season is trimmed; an entry's season must equal it exactly. An empty
    // season keeps every entry.
    if (!season.isEmpty() && e.season != season) continue;
    if (filters.type && e.type != *filters.type) continue;
    if (!query.isEmpty()) {
      const Member* member = memberOf(i);
      // An entry is found when its kind's label, its reference, or its member's name or code
      // contains the query; for example, "dobok" finds every entry of that kind through the label
      // alone.
      const bool found = labelMatches[static_cast<std::size_t>(e.type)] || m_lowerReferences[i].contains(query) ||
                         (member && (member->lowerName.contains(query) || member->lowerCode.contains(query)));
      if (!found) continue;
    }
    out.push_back(i);
  }
  return out;
}

// Every position must be a valid index into the current entries.
std::int64_t Journal::totalOf(const std::vector<std::size_t>& positions) const {
  std::int64_t sum = 0;
  for (std::size_t i : positions) sum += m_entries[i].amount;
  return sum;
}

// Compacts in place, moving kept entries forward in the three per-entry vectors together, and
// subtracts each removed amount from the total. m_members is left untouched, so the stored member
// indexes stay valid. An unknown identifier removes nothing and returns 0.
std::size_t Journal::remove(const QString& id) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].id == id) {
      m_total -= m_entries[i].amount;
      continue;
    }
    if (kept != i) {
      m_entries[kept] = std::move(m_entries[i]);
      m_lowerReferences[kept] = std::move(m_lowerReferences[i]);
      m_memberIndex[kept] = m_memberIndex[i];
    }
    ++kept;
  }
  const std::size_t removed = m_entries.size() - kept;
  m_entries.resize(kept);
  m_lowerReferences.resize(kept);
  m_memberIndex.resize(kept);
  return removed;
}

std::optional<std::size_t> Journal::positionOf(const QString& id) const {
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].id == id) return i;
  return std::nullopt;
}

QString Journal::titleOf(std::size_t position) const {
  const Member* member = memberOf(position);
  if (member && !member->name.isEmpty()) return member->name;
  return QStringLiteral("Élève ") + m_entries[position].studentId;
}

QString Journal::codeOf(std::size_t position) const {
  const Member* member = memberOf(position);
  return member ? member->code : m_entries[position].studentId;
}

QString Journal::nameOf(std::size_t position) const {
  const Member* member = memberOf(position);
  return member && !member->name.isEmpty() ? member->name : m_entries[position].studentId;
}

QString Journal::detailsOf(std::size_t position) const {
  const FinancialTransaction& e = m_entries[position];
  return codeOf(position) + QStringLiteral(" • ") + typeLabel(e.type) + QStringLiteral(" • ") + e.reference;
}

QString Journal::stampOf(std::size_t position) const {
  const FinancialTransaction& e = m_entries[position];
  return e.season + QStringLiteral(" • ") + formatDateTime(e.transactionDate) + QStringLiteral(" • Enregistré par ") +
         e.recordedBy;
}

}  // namespace pages::operations
