#include "pages/finance/finance_page_history_model.h"

#include "pages/finance/finance_page_format.h"
#include "pages/finance/finance_page_state.h"

namespace pages {

void FinanceHistoryModel::reset(const std::vector<models::FinancialTransaction>* entries, const QString& historyError,
                                const std::vector<models::Student>* students, const QString& membersError) {
  beginResetModel();
  m_entries = entries;
  m_students = students;
  m_historyError = historyError;
  m_membersError = membersError;
  m_names.clear();
  if (m_students) {
    m_names.reserve(static_cast<qsizetype>(m_students->size()));
    for (const models::Student& s : *m_students) m_names.insert(s.id, s.fullName());
  }
  endResetModel();
}

int FinanceHistoryModel::entryLines() const {
  if (!m_historyError.isEmpty() || !m_entries || m_entries->empty()) return 1;
  return static_cast<int>(m_entries->size());
}

int FinanceHistoryModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  const int members = !m_membersError.isEmpty() ? 1 : m_students ? static_cast<int>(m_students->size()) : 0;
  return 1 + entryLines() + 1 + members;
}

QHash<int, QByteArray> FinanceHistoryModel::roleNames() const {
  return {{KindRole, "kind"},
          {TitleRole, "title"},
          {SubtitleRole, "subtitle"},
          {AmountRole, "amount"},
          {StudentIdRole, "studentId"}};
}

QVariantMap FinanceHistoryModel::line(int row) const {
  const auto of = [](const QString& kind, const QString& title, const QString& subtitle = {},
                     const QString& amount = {}, const QString& id = {}) {
    return QVariantMap{{QStringLiteral("kind"), kind},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("subtitle"), subtitle},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("studentId"), id}};
  };
  if (row == 0) return of(QStringLiteral("heading"), QStringLiteral("Historique des paiements"));
  int at = row - 1;
  if (at < entryLines()) {
    if (!m_historyError.isEmpty()) return of(QStringLiteral("error"), m_historyError);
    if (!m_entries || m_entries->empty())
      return of(QStringLiteral("empty"), QStringLiteral("Aucun paiement enregistré pour cette saison."));
    const models::FinancialTransaction& t = (*m_entries)[static_cast<std::size_t>(at)];
    return of(QStringLiteral("entry"), m_names.value(t.studentId, t.studentId),
              finance::entrySubtitle(t), finance::fcfa(t.amount));
  }
  at -= entryLines();
  if (at == 0) return of(QStringLiteral("heading"), QStringLiteral("Impayés par élève"));
  at -= 1;
  if (!m_membersError.isEmpty()) return of(QStringLiteral("error"), m_membersError);
  const models::Student& s = (*m_students)[static_cast<std::size_t>(at)];
  return of(QStringLiteral("member"), s.fullName(), s.code, {}, s.id);
}

QVariant FinanceHistoryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const QHash<int, QByteArray> names = roleNames();
  if (!names.contains(role)) return {};
  return line(index.row()).value(QString::fromLatin1(names.value(role)));
}

}  // namespace pages
