#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "pages/components/route.h"

namespace pages {

// A page to show, by its route, with its initial properties. A default-made one is
// no page at all.
class PageRoute {
  Q_GADGET
  QML_VALUE_TYPE(pageRoute)
  Q_PROPERTY(QString page READ page CONSTANT)
  Q_PROPERTY(QUrl url READ url CONSTANT)
  Q_PROPERTY(QVariantMap properties READ properties CONSTANT)

 public:
  PageRoute() = default;
  PageRoute(Route route, QVariantMap properties = {}) : m_route(route), m_properties(std::move(properties)) {}

  bool isNull() const { return !m_route; }
  const std::optional<Route>& route() const { return m_route; }
  // The view's file name, empty for no page.
  QString page() const { return m_route ? pageName(*m_route) : QString(); }
  QUrl url() const { return m_route ? urlOf(*m_route) : QUrl(); }
  const QVariantMap& properties() const { return m_properties; }

  friend bool operator==(const PageRoute&, const PageRoute&) = default;

 private:
  std::optional<Route> m_route;
  QVariantMap m_properties;
};

}  // namespace pages
