/*
 * Keeps the page stack as a list of routes, each with an optional result callback, and reports
 * every change as a request signal that the view carries out. The invokable push and replaceAll
 * take a route number from QML, check it, and pass a PageRoute to the C++ overloads, which are the
 * only ones that change the list.
 */
#include "pages/components/navigator.h"

#include <QJSEngine>

namespace pages {

Navigator& Navigator::instance() {
  // Lives as long as the process; every engine shares it.
  static Navigator* navigator = new Navigator;
  return *navigator;
}

Navigator* Navigator::create(QQmlEngine*, QJSEngine*) {
  // Marked as owned by C++ so that no engine deletes the shared object when the engine is
  // destroyed.
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

QStringList Navigator::pages() const {
  QStringList names;
  for (const Entry& entry : m_entries) names << pageName(entry.route);
  return names;
}

namespace {

// Only booleans, numbers and strings reach a script callback as values, and every number becomes a
// double. Maps, lists and anything else arrive as undefined.
QJSValue toScript(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return QJSValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
      return QJSValue(value.toDouble());
    case QMetaType::QString:
      return QJSValue(value.toString());
    default:
      return QJSValue(QJSValue::UndefinedValue);
  }
}

}  // namespace

void Navigator::push(Route route, const QVariantMap& properties, const QJSValue& onResult) {
  if (!isKnown(route)) return;
  ResultHandler handler;
  if (onResult.isCallable()) {
    handler = [onResult](const QVariant& result) {
      // QJSValue::call is not const, so the lambda's captured function is copied before the call.
      QJSValue callback = onResult;
      callback.call({toScript(result)});
    };
  }
  push(PageRoute(route, properties), std::move(handler));
}

void Navigator::push(const PageRoute& route, ResultHandler onResult) {
  if (route.isNull()) return;
  m_entries.push_back({*route.route(), std::move(onResult)});
  Q_EMIT pushRequested(route.url(), route.properties());
  Q_EMIT depthChanged();
}

void Navigator::pop(const QVariant& result) {
  if (m_entries.size() < 2) return;
  // The handler is taken out before the entry is removed and runs only after both signals. A
  // callback that pushes or pops again therefore sees the stack already shortened.
  ResultHandler handler = std::move(m_entries.back().onResult);
  m_entries.pop_back();
  Q_EMIT popRequested();
  Q_EMIT depthChanged();
  if (handler) handler(result);
}

void Navigator::replaceAll(Route route, const QVariantMap& properties) {
  if (isKnown(route)) replaceAll(PageRoute(route, properties));
}

void Navigator::replaceAll(const PageRoute& route) {
  if (route.isNull()) return;
  // Any pending result callbacks are dropped without being called.
  m_entries.clear();
  m_entries.push_back({*route.route(), {}});
  Q_EMIT replaceAllRequested(route.url(), route.properties());
  Q_EMIT depthChanged();
}

}  // namespace pages
