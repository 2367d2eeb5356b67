#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pages {

// A page of the module to show, by its file name, with its initial properties.
class PageRoute {
  Q_GADGET
  QML_VALUE_TYPE(pageRoute)
  Q_PROPERTY(QString page READ page CONSTANT)
  Q_PROPERTY(QUrl url READ url CONSTANT)
  Q_PROPERTY(QVariantMap properties READ properties CONSTANT)

 public:
  PageRoute() = default;
  PageRoute(QString page, QVariantMap properties = {}) : m_page(std::move(page)), m_properties(std::move(properties)) {}

  const QString& page() const { return m_page; }
  QUrl url() const { return urlOf(m_page); }
  const QVariantMap& properties() const { return m_properties; }

  // qrc:/Velmaron/<page>.qml
  static QUrl urlOf(const QString& page);
  // Whether the module ships that page; pages of features still to come do not.
  static bool exists(const QString& page);
  // `page` with `properties` when the module ships it, else the plain placeholder
  // page titled `title`.
  static PageRoute orPlaceholder(const QString& page, const QVariantMap& properties, const QString& title);

  friend bool operator==(const PageRoute&, const PageRoute&) = default;

 private:
  QString m_page;
  QVariantMap m_properties;
};

}  // namespace pages
