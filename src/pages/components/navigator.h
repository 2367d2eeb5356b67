#pragma once

#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

#include "pages/components/page_route.h"

class QQmlEngine;
class QJSEngine;

namespace pages {

// The window's one page stack. Pages and state classes ask it to push, pop or
// replace pages; the root view carries the requests out on its StackView. It keeps
// its own list of the pages so that state classes can be tested without a window.
class Navigator : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

 public:
  using ResultHandler = std::function<void(const QVariant& result)>;

  static Navigator& instance();
  static Navigator* create(QQmlEngine*, QJSEngine*);

  int depth() const { return static_cast<int>(m_entries.size()); }
  // The pages' view names from the bottom of the stack to its top.
  QStringList pages() const;

  // Pushes the page of `route`; `onResult` runs with what the page pops with.
  // (The enumeration by its own name, which QML tooling resolves, rather than the alias.)
  Q_INVOKABLE void push(pages::routes::Page route, const QVariantMap& properties = {}, const QJSValue& onResult = {});
  void push(const PageRoute& route, ResultHandler onResult = {});
  // Closes the top page, handing `result` to whoever pushed it. The first page stays.
  Q_INVOKABLE void pop(const QVariant& result = {});
  // Makes the page of `route` the only page of the stack.
  Q_INVOKABLE void replaceAll(pages::routes::Page route, const QVariantMap& properties = {});
  void replaceAll(const PageRoute& route);

 Q_SIGNALS:
  void pushRequested(const QUrl& url, const QVariantMap& properties);
  void popRequested();
  void replaceAllRequested(const QUrl& url, const QVariantMap& properties);
  void depthChanged();

 private:
  Navigator() = default;

  struct Entry {
    Route route;
    ResultHandler onResult;
  };
  std::vector<Entry> m_entries;
};

}  // namespace pages
