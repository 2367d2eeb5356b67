/*
 * Addresses views by bare file name under the Velmaron resource folder. orPlaceholder falls back
 * to PlaceholderPage, given only the title, when the named view's file is missing from the
 * resources.
 */
#include "pages/components/page_route.h"

#include <QFile>

namespace pages {

QUrl PageRoute::urlOf(const QString& page) {
  return QUrl(QStringLiteral("qrc:/Velmaron/%1.qml").arg(page));
}

bool PageRoute::exists(const QString& page) {
  return !page.isEmpty() && QFile::exists(QStringLiteral(":/Velmaron/%1.qml").arg(page));
}

PageRoute PageRoute::orPlaceholder(const QString& page, const QVariantMap& properties, const QString& title) {
  if (exists(page)) return PageRoute(page, properties);
  return PageRoute(QStringLiteral("PlaceholderPage"), {{QStringLiteral("title"), title}});
}

}  // namespace pages
