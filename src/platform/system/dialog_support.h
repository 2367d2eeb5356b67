#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform::system {

// The window a dialog belongs to: the active widget window, if any (a QML window is
// not one, and a closing dialog must not own the next one).
QWidget* dialogParent();

// Opens `dialog` window-modal and waits until it closes or is destroyed with its
// parent; the dialog's result code (Rejected when it was destroyed).
QCoro::Task<int> runDialog(QDialog* dialog);

// Deletes a dialog later, once the code that awaited it is done, unless it is gone.
class DialogOwner {
 public:
  explicit DialogOwner(QDialog* dialog) : m_dialog(dialog) {}
  ~DialogOwner() {
    if (m_dialog) m_dialog->deleteLater();
  }
  DialogOwner(const DialogOwner&) = delete;
  DialogOwner& operator=(const DialogOwner&) = delete;
  bool alive() const { return !m_dialog.isNull(); }

 private:
  QPointer<QDialog> m_dialog;
};

// The name alone: a suggested file name must never choose the folder.
QString bareFileName(const QString& name);

}  // namespace platform::system
