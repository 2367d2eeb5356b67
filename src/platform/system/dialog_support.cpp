#include "platform/system/dialog_support.h"

#include <QApplication>
#include <coroutine>
#include <memory>

namespace platform::system {

namespace {

// Completes when the dialog finishes or is destroyed. It listens from its
// construction, so a native dialog that finishes inside open() is not missed.
class DialogDone {
 public:
  explicit DialogDone(QDialog* dialog) : m_state(std::make_shared<State>()) {
    std::weak_ptr<State> state = m_state;
    m_state->finished = QObject::connect(dialog, &QDialog::finished, [state](int code) {
      if (auto s = state.lock()) {
        s->result = code;
        s->complete();
      }
    });
    m_state->destroyed = QObject::connect(dialog, &QObject::destroyed, [state] {
      if (auto s = state.lock()) s->complete();
    });
  }

  bool await_ready() const noexcept { return m_state->done; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { m_state->waiting = handle; }
  int await_resume() const noexcept { return m_state->result; }

 private:
  struct State {
    ~State() { disconnect(); }
    void disconnect() {
      QObject::disconnect(finished);
      QObject::disconnect(destroyed);
    }
    void complete() {
      if (done) return;
      done = true;
      disconnect();
      // Resumed from the event loop, never from inside the dialog's own signal.
      if (waiting) QMetaObject::invokeMethod(qApp, [handle = waiting] { handle.resume(); }, Qt::QueuedConnection);
    }

    QMetaObject::Connection finished;
    QMetaObject::Connection destroyed;
    std::coroutine_handle<> waiting;
    int result = QDialog::Rejected;
    bool done = false;
  };

  std::shared_ptr<State> m_state;
};

}  // namespace

QWidget* dialogParent() {
  QWidget* window = QApplication::activeWindow();
  if (!window || !window->isVisible() || qobject_cast<QDialog*>(window)) return nullptr;
  return window;
}

QCoro::Task<int> runDialog(QDialog* dialog) {
  DialogDone done(dialog);
  dialog->open();
  co_return co_await done;
}

QString bareFileName(const QString& name) {
  const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  return cut >= 0 ? name.mid(cut + 1) : name;
}

}  // namespace platform::system
