#include "platform/auth/auth_client.h"

#include <QPointer>
#include <QTimer>

namespace auth {

QMetaObject::Connection AuthClient::subscribe(QObject* context, Listener listener) {
  auto shared = std::make_shared<Listener>(std::move(listener));
  if (m_hasState) {
    // Like any later state, the current one arrives from the event loop, never
    // inside the call that subscribed.
    QPointer<AuthClient> self(this);
    QTimer::singleShot(0, context, [self, shared] {
      if (self) (*shared)(self->state());
    });
  }
  // Each state is copied when it is published, so that a listener sees every state
  // in order even when several are published before the event loop runs.
  QPointer<QObject> target(context);
  return connect(
      this, &AuthClient::stateChanged, context,
      [this, shared, target] {
        if (!target) return;
        AuthState snapshot = m_state;
        QTimer::singleShot(0, target.data(), [shared, snapshot] { (*shared)(snapshot); });
      },
      Qt::DirectConnection);
}

void AuthClient::publish(AuthState state) {
  m_hasState = true;
  m_state = std::move(state);
  Q_EMIT stateChanged();
}

}  // namespace auth
