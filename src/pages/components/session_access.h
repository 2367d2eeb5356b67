#pragma once

#include <QObject>
#include <memory>

#include "services/session.h"

class QQmlEngine;

namespace pages {

// Holds the session for the page states of one QML engine; a child of the engine.
class EngineSession : public QObject {
  Q_OBJECT

 public:
  EngineSession(std::shared_ptr<services::Session> session, QObject* parent)
      : QObject(parent), m_session(std::move(session)) {}
  const std::shared_ptr<services::Session>& session() const { return m_session; }

 private:
  std::shared_ptr<services::Session> m_session;
};

// The program (or a window test) attaches its session to the engine once, before the
// root view loads; attaching again replaces it.
void attachSession(QQmlEngine& engine, std::shared_ptr<services::Session> session);
// The session attached to `engine`, or none.
std::shared_ptr<services::Session> attachedSession(const QQmlEngine* engine);
// The session of the engine that made `object` or its nearest parent made by one.
std::shared_ptr<services::Session> sessionOfEngine(const QObject* object);

// What a page state that uses the session derives from, beside QObject: C++ (tests,
// benchmarks) hands the session in; a state made by QML finds it on its engine the
// first time it needs it.
class SessionUser {
 public:
  virtual ~SessionUser() = default;

  void setSession(std::shared_ptr<services::Session> session) { m_session = std::move(session); }

 protected:
  // Throws StateError when none was handed in and the engine has none.
  services::Session& session() const { return *sharedSession(); }
  // The same, for coroutines that keep it past their page.
  const std::shared_ptr<services::Session>& sharedSession() const;
  // The session, or none where there is none.
  const std::shared_ptr<services::Session>& findSession() const;

 private:
  mutable std::shared_ptr<services::Session> m_session;
};

}  // namespace pages
