#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "models/club_statistics.h"
#include "pages/components/club_value.h"

namespace pages {

// What the president's and the secretary's home pages share: the club, one read of
// its figures per build of the page, and the sign-out.
class ClubDashboardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The home pages create their own.")
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(QString clubName READ clubName NOTIFY clubChanged)
  Q_PROPERTY(Status status READ status NOTIFY figuresChanged)
  Q_PROPERTY(QVariantList cards READ cardList NOTIFY figuresChanged)

 public:
  enum class Status { Loading, Ready, Unavailable };
  Q_ENUM(Status)

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  QString clubName() const { return m_club.name(); }
  Status status() const { return m_status; }
  QVariantList cardList() const;

  Q_INVOKABLE static double cardWidth(double available);
  // Starts a new read of the club's figures.
  Q_INVOKABLE void load();
  Q_INVOKABLE void logout();

 Q_SIGNALS:
  void clubChanged();
  void figuresChanged();

 protected:
  explicit ClubDashboardState(QObject* parent) : QObject(parent) {}
  virtual QVariantList cardsFor(const models::ClubStatistics& stats) const = 0;

 private:
  QCoro::Task<void> readFigures(QString clubId, int generation);

  ClubValue m_club;
  Status m_status = Status::Loading;
  std::optional<models::ClubStatistics> m_statistics;
  int m_generation = 0;
};

class PresidentDashboardState : public ClubDashboardState {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit PresidentDashboardState(QObject* parent = nullptr) : ClubDashboardState(parent) {}
  Q_INVOKABLE static QString formatAmount(double amount);

 protected:
  QVariantList cardsFor(const models::ClubStatistics& stats) const override;
};

class SecretaryDashboardState : public ClubDashboardState {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit SecretaryDashboardState(QObject* parent = nullptr) : ClubDashboardState(parent) {}

 protected:
  QVariantList cardsFor(const models::ClubStatistics& stats) const override;
};

// Signs out and, if `page` is still there, leaves the sign-in page alone on the stack.
// A failed sign-out leaves everything in place.
QCoro::Task<void> signOutToLogin(QObject* page);

}  // namespace pages
