#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "models/club_statistics.h"
#include "pages/components/club_value.h"
#include "pages/components/session_access.h"

namespace pages {

// The club statistics page: one read of the club's figures per load, laid out as
// summary cards, distributions, attendance and revenue.
class StatisticsPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(QString clubName READ clubName NOTIFY clubChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
  Q_PROPERTY(QVariantList cards READ cards NOTIFY figuresChanged)
  Q_PROPERTY(QVariantList gradeRows READ gradeRows NOTIFY figuresChanged)
  Q_PROPERTY(QVariantList kupRows READ kupRows NOTIFY figuresChanged)
  Q_PROPERTY(QVariantList attendanceRows READ attendanceRows NOTIFY figuresChanged)
  Q_PROPERTY(QVariantList revenueRows READ revenueRows NOTIFY figuresChanged)
  Q_PROPERTY(QVariantList monthRows READ monthRows NOTIFY figuresChanged)

 public:
  explicit StatisticsPageState(QObject* parent = nullptr) : QObject(parent) {}

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  QString clubName() const { return m_club.name(); }
  // Set from creation until the first read ends, and during every reload.
  bool loading() const { return m_loading; }
  const QString& errorMessage() const { return m_error; }
  // Figures to show: read, and neither loading nor failed.
  bool ready() const { return !m_loading && m_error.isEmpty() && m_statistics.has_value(); }
  const std::optional<models::ClubStatistics>& statistics() const { return m_statistics; }
  QVariantList cards() const;
  QVariantList gradeRows() const;
  QVariantList kupRows() const;
  QVariantList attendanceRows() const;
  QVariantList revenueRows() const;
  QVariantList monthRows() const;

  Q_INVOKABLE static int cardColumns(double available);
  Q_INVOKABLE static double cardWidth(double available);
  // Reads the figures again; a read overtaken by a newer one changes nothing.
  Q_INVOKABLE void load();

 Q_SIGNALS:
  void clubChanged();
  void stateChanged();
  // New figures were read: emitted before the state that shows them, so that views
  // made when the page turns ready find them.
  void figuresChanged();

 private:
  QCoro::Task<void> readStatistics(QString clubId, int generation);

  ClubValue m_club;
  bool m_loading = true;
  QString m_error;
  std::optional<models::ClubStatistics> m_statistics;
  int m_generation = 0;
};

}  // namespace pages
