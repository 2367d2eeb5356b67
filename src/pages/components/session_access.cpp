/*
 * Binds a session to a QML engine through an EngineSession child object and finds it again from
 * any object the engine made. SessionUser caches the session on first use, so one handed in
 * through setSession takes precedence over the engine's.
 */
#include "pages/components/session_access.h"

#include <QQmlEngine>

#include "platform/core/errors.h"

namespace pages {

void attachSession(QQmlEngine& engine, std::shared_ptr<services::Session> session) {
  // Deleting the earlier holder first makes a second attach replace the session instead of adding
  // a second child that a lookup might find.
  delete engine.findChild<EngineSession*>(QString(), Qt::FindDirectChildrenOnly);
  new EngineSession(std::move(session), &engine);
}

std::shared_ptr<services::Session> attachedSession(const QQmlEngine* engine) {
  const auto* holder = engine ? engine->findChild<EngineSession*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  return holder ? holder->session() : nullptr;
}

std::shared_ptr<services::Session> sessionOfEngine(const QObject* object) {
  // Walks up the parents because an object made in C++ under a QML-made object has no engine of
  // its own.
  for (const QObject* o = object; o; o = o->parent()) {
    if (QQmlEngine* engine = qmlEngine(o)) return attachedSession(engine);
  }
  return nullptr;
}

const std::shared_ptr<services::Session>& SessionUser::findSession() const {
  // Only a found session is cached; when there is none, the next call looks again.
  if (!m_session) m_session = sessionOfEngine(dynamic_cast<const QObject*>(this));
  return m_session;
}

const std::shared_ptr<services::Session>& SessionUser::sharedSession() const {
  if (!findSession()) throw platform::StateError(QStringLiteral("This page has no session."));
  return m_session;
}

}  // namespace pages
