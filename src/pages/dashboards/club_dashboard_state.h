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

// The president's and the secretary's home pages: the club, one read of its figures
// per build of the page, the cards of the page's kind, and the sign-out.
class ClubDashboardState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY figuresChanged)
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(QString clubName READ clubName NOTIFY clubChanged)
  Q_PROPERTY(Status status READ status NOTIFY figuresChanged)
  Q_PROPERTY(QVariantList cards READ cardList NOTIFY figuresChanged)

 public:
  enum class Kind { President, Secretary };
  Q_ENUM(Kind)
  enum class Status { Loading, Ready, Unavailable };
  Q_ENUM(Status)

  explicit ClubDashboardState(QObject* parent = nullptr) : QObject(parent) {}

  Kind kind() const { return m_kind; }
  void setKind(Kind kind);
  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  QString clubName() const { return m_club.name(); }
  Status status() const { return m_status; }
  QVariantList cardList() const;

  Q_INVOKABLE static QString formatAmount(double amount);
  Q_INVOKABLE static double cardWidth(double available);
  Q_INVOKABLE static int cardColumns(double available);
  // Starts a new read of the club's figures, or takes over the one started for the
  // page being built (startEarlyRead).
  Q_INVOKABLE void load();

  // Starts the figures' read of `clubId` ahead of its page, for a caller that builds
  // that page at once (the session gate, while the shell's views are made); the next
  // page of that club to load takes it over instead of starting its own. Until then
  // it is the club's pending read; `dropEarlyRead` forgets it.
  static void startEarlyRead(const services::Session& session, const QString& clubId);
  static void dropEarlyRead();
  Q_INVOKABLE void logout();

 Q_SIGNALS:
  void clubChanged();
  void figuresChanged();

 private:
  QCoro::Task<void> readFigures(services::StatisticsService service, QString clubId, int generation);
  void show(const std::optional<models::ClubStatistics>& statistics);

  Kind m_kind = Kind::President;
  ClubValue m_club;
  Status m_status = Status::Loading;
  std::optional<models::ClubStatistics> m_statistics;
  int m_generation = 0;
};

// Signs out and, if `page` is still there, leaves the sign-in page alone on the stack.
// A failed sign-out leaves everything in place.
QCoro::Task<void> signOutToLogin(QObject* page, services::AuthService authService);

}  // namespace pages
