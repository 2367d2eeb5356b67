/*
 * Serves the finance history list from the page's borrowed entry and member vectors, and builds
 * only the one role of one row that the view asks for. reset swaps the sources under a model reset
 * and rebuilds a table from identifier to name, so that an entry line can show its member's name.
 * count lays the sections out and value decodes a row through the same order: heading, entry
 * section, heading, member section.
 */
#include "pages/finance/finance_page_history_model.h"

#include "pages/finance/finance_page_format.h"
#include "pages/finance/finance_page_state.h"

namespace pages {

FinanceHistoryModel::FinanceHistoryModel(QObject* parent)
    : RoleListModel({{KindRole, "kind"},
                     {TitleRole, "title"},
                     {SubtitleRole, "subtitle"},
                     {AmountRole, "amount"},
                     {StudentIdRole, "studentId"}},
                    parent) {}

void FinanceHistoryModel::reset(const std::vector<models::FinancialTransaction>* entries, const QString& historyError,
                                const std::vector<models::Student>* students, const QString& membersError) {
  beginResetModel();
  m_entries = entries;
  m_students = students;
  m_historyError = historyError;
  m_membersError = membersError;
  // Cleared on each reset, so a member dropped from the new list no longer names an entry.
  m_names.clear();
  if (m_students) {
    m_names.reserve(static_cast<qsizetype>(m_students->size()));
    for (const models::Student& s : *m_students) m_names.insert(s.id, s.fullName());
  }
  endResetModel();
}

int FinanceHistoryModel::entryLines() const {
  // An error or an empty list still takes one line to say so, so the entry section never has zero
  // rows.
  if (!m_historyError.isEmpty() || !m_entries || m_entries->empty()) return 1;
  return static_cast<int>(m_entries->size());
}

int FinanceHistoryModel::count() const {
  // For example, 3 entries and 5 members give 1 + 3 + 1 + 5 = 10 rows, and a members error puts
  // one line in place of the members.
  const int members = !m_membersError.isEmpty() ? 1 : m_students ? static_cast<int>(m_students->size()) : 0;
  return 1 + entryLines() + 1 + members;
}

QVariant FinanceHistoryModel::value(int row, int role) const {
  // Only the role asked for is made: the heading, the entries (or why there are none),
  // the heading, the members (or why they are missing).
  const auto line = [role](const QString& kind, const QString& title) -> QVariant {
    if (role == KindRole) return kind;
    // Heading, error and empty lines carry only a kind and a title; any other role reads empty.
    return role == TitleRole ? title : QString();
  };
  if (row == 0) return line(QStringLiteral("heading"), QStringLiteral("Historique des paiements"));
  int at = row - 1;
  if (at < entryLines()) {
    if (!m_historyError.isEmpty()) return line(QStringLiteral("error"), m_historyError);
    if (!m_entries || m_entries->empty())
      return line(QStringLiteral("empty"), QStringLiteral("Aucun paiement enregistré pour cette saison."));
    const models::FinancialTransaction& t = (*m_entries)[static_cast<std::size_t>(at)];
    switch (role) {
      case KindRole:
        return QStringLiteral("entry");
      case TitleRole:
        // Falls back to the entry's own member identifier when the table has no such member.
        return m_names.value(t.studentId, t.studentId);
      case SubtitleRole:
        return finance::entrySubtitle(t);
      case AmountRole:
        return finance::fcfa(t.amount);
      default:
        return QString();
    }
  }
  // After this step, 0 is the second heading and 1 onward are the members; with 3 entries, row 5
  // gives 1 here and then member 0.
  at -= entryLines();
  if (at == 0) return line(QStringLiteral("heading"), QStringLiteral("Impayés par élève"));
  at -= 1;
  if (!m_membersError.isEmpty()) return line(QStringLiteral("error"), m_membersError);
  const models::Student& s = (*m_students)[static_cast<std::size_t>(at)];
  switch (role) {
    case KindRole:
      return QStringLiteral("member");
    case TitleRole:
      return s.fullName();
    case SubtitleRole:
      return s.code;
    case StudentIdRole:
      return s.id;
    default:
      return QString();
  }
}

}  // namespace pages
