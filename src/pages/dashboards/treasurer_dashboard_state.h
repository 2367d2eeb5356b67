/*
 * Declares the QML element behind the treasurer's home page. It exposes the club, its name and a
 * constant list of module cards, with static layout helpers and open and logout as invokables.
 */
#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "pages/components/club_value.h"
#include "pages/components/page_route.h"
#include "pages/dashboards/dashboard_figures.h"
#include "pages/components/session_access.h"

namespace pages {

// The treasurer's home: five finance module cards and the sign-out. Reads nothing.
class TreasurerDashboardState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(QString clubName READ clubName NOTIFY clubChanged)
  Q_PROPERTY(QVariantList cards READ cardList CONSTANT)

 public:
  explicit TreasurerDashboardState(QObject* parent = nullptr) : QObject(parent) {}

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  QString clubName() const { return m_club.name(); }

  static std::vector<dashboard::Card> cards();
  // cards() reads no state, which suits the CONSTANT property, and the list is rebuilt on every
  // read.
  QVariantList cardList() const { return dashboard::toVariantList(cards()); }
  // The page a module card opens over the window.
  PageRoute routeFor(int index) const;

  Q_INVOKABLE static double cardWidth(double available);
  Q_INVOKABLE static int cardColumns(double available);
  // index is a position in cards(), and any position outside it does nothing.
  Q_INVOKABLE void open(int index);
  Q_INVOKABLE void logout();

 Q_SIGNALS:
  void clubChanged();

 private:
  ClubValue m_club;
};

}  // namespace pages
