#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "models/financial_transaction.h"
#include "models/student.h"
#include "pages/finance/finance_type_labels.h"

namespace pages::operations {

// The journal page's label of each kind is the finance page's; its icon is its own.
using finance::typeLabel;
QString typeIcon(models::FinancialTransactionType type);
// "Tous les types", then the ten labels in the kinds' order.
QStringList typeChoices();
// Digits grouped by three with blanks, then " F CFA".
QString formatAmount(std::int64_t amount);
// dd/MM/yyyy HH:mm.
QString formatDateTime(const models::LocalDateTime& at);

// What the list is narrowed by, as typed.
struct Filters {
  QString search;
  QString season;
  std::optional<models::FinancialTransactionType> type;

  friend bool operator==(const Filters&, const Filters&) = default;
};

// The loaded journal, newest first, beside the club's members, with the lower-case
// texts that the search looks in worked out once per load.
class Journal {
 public:
  Journal() = default;
  Journal(std::vector<models::FinancialTransaction> entries, const std::vector<models::Student>& students);

  const std::vector<models::FinancialTransaction>& entries() const { return m_entries; }
  // The positions of the entries that pass the filters, in the loaded order.
  std::vector<std::size_t> filter(const Filters& filters) const;
  // The sum of every entry, worked out as the journal is built or changed.
  std::int64_t total() const { return m_total; }
  std::int64_t totalOf(const std::vector<std::size_t>& positions) const;
  // Takes out every entry with that identifier; how many there were.
  std::size_t remove(const QString& id);
  // The position of the first entry with that identifier, or none.
  std::optional<std::size_t> positionOf(const QString& id) const;

  // The member's full name, or "Élève " and the member's identifier when the member is
  // unknown or nameless.
  QString titleOf(std::size_t position) const;
  // The member's code, or the member's identifier when the member is unknown.
  QString codeOf(std::size_t position) const;
  // The member's full name, or the member's identifier.
  QString nameOf(std::size_t position) const;
  // "<code> • <type> • <reference>".
  QString detailsOf(std::size_t position) const;
  // "<season> • <date and time> • Enregistré par <account>".
  QString stampOf(std::size_t position) const;

 private:
  struct Member {
    QString name;
    QString code;
    QString lowerName;
    QString lowerCode;
  };
  const Member* memberOf(std::size_t position) const;

  std::vector<models::FinancialTransaction> m_entries;
  std::vector<QString> m_lowerReferences;
  // Per entry, its member in m_members, or -1.
  std::vector<int> m_memberIndex;
  std::vector<Member> m_members;
  std::int64_t m_total = 0;
};

// The list heading's count: "3 opération(s)".
QString countText(std::size_t count);

}  // namespace pages::operations
