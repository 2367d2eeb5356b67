#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "pages/components/club_value.h"

namespace pages {

// The president's team page: the club, the cards' grid and the two account forms
// it opens. It reads and writes nothing.
class TeamManagementPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(QString clubName READ clubName NOTIFY clubChanged)

 public:
  explicit TeamManagementPageState(QObject* parent = nullptr) : QObject(parent) {}

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  QString clubName() const { return m_club.name(); }

  // Two cards side by side from 800 on, else one above the other.
  Q_INVOKABLE static int cardColumns(double available);
  // A card's height in a grid `gridWidth` wide with `spacing` between its columns.
  Q_INVOKABLE static double cardHeight(double gridWidth, double spacing, double available);

  Q_INVOKABLE void openSecretaryForm() const;
  Q_INVOKABLE void openTreasurerForm() const;

 Q_SIGNALS:
  void clubChanged();

 private:
  ClubValue m_club;
};

}  // namespace pages
