#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <optional>

#include "pages/components/club_value.h"
#include "pages/finance/finance_page_state.h"
#include "pages/components/session_access.h"

namespace pages {

// The fee settings tab: the three amounts of the club's fees, read when the tab is
// built and saved together.
class FinanceTariffsState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  // The page whose settings and dashboard reload after a save.
  Q_PROPERTY(pages::FinancePageState* page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(QString assuranceText MEMBER m_assuranceText NOTIFY fieldsChanged)
  Q_PROPERTY(QString trainingText MEMBER m_trainingText NOTIFY fieldsChanged)
  Q_PROPERTY(QString registrationText MEMBER m_registrationText NOTIFY fieldsChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY busyChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)

 public:
  explicit FinanceTariffsState(QObject* parent = nullptr) : QObject(parent) {}

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  FinancePageState* page() const { return m_page; }
  void setPage(FinancePageState* page);
  bool loading() const { return m_loading; }
  bool saving() const { return m_saving; }
  void setFields(const QString& assurance, const QString& training, const QString& registration);
  const QString& assuranceText() const { return m_assuranceText; }
  const QString& trainingText() const { return m_trainingText; }
  const QString& registrationText() const { return m_registrationText; }

  // A field's trimmed text as a whole decimal number of at least 0; none otherwise.
  static std::optional<std::int64_t> amountOf(const QString& text);

  Q_INVOKABLE void load();
  QCoro::Task<void> loadFields();
  Q_INVOKABLE void save();
  QCoro::Task<void> saveFees();

 Q_SIGNALS:
  void clubChanged();
  void pageChanged();
  void fieldsChanged();
  void busyChanged();

 private:
  store::DocumentStore store() const;

  ClubValue m_club;
  QPointer<FinancePageState> m_page;
  QString m_assuranceText;
  QString m_trainingText;
  QString m_registrationText;
  bool m_loading = true;
  bool m_saving = false;
};

}  // namespace pages
