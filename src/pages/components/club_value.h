#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "models/club.h"

namespace pages {

// The club resolved at sign-in, handed from page to page as a QML value.
class ClubValue {
  Q_GADGET
  QML_VALUE_TYPE(clubValue)
  Q_PROPERTY(QString id READ id CONSTANT)
  Q_PROPERTY(QString name READ name CONSTANT)

 public:
  ClubValue() = default;
  explicit ClubValue(models::Club club) : m_club(std::move(club)) {}

  const QString& id() const { return m_club.id; }
  const QString& name() const { return m_club.name; }
  const models::Club& club() const { return m_club; }

  friend bool operator==(const ClubValue&, const ClubValue&) = default;

 private:
  models::Club m_club;
};

}  // namespace pages
