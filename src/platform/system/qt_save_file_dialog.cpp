/*
 * Asks for a save path with a QFileDialog opened in the documents folder. The dialog offers one
 * file type and appends its extension when the user types none.
 */
#include "platform/system/qt_save_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/system/dialog_support.h"

namespace platform::system {

QCoro::Task<std::optional<QString>> QtSaveFileDialog::getSavePath(FileTypeGroup group, QString suggestedName) {
  const QDir folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  // The third argument is the dialog's starting directory and file: the documents folder joined
  // with bareFileName of the suggested name.
  QPointer<QFileDialog> dialog = new QFileDialog(dialogParent(), QString(), folder.filePath(bareFileName(suggestedName)));
  const DialogOwner owner(dialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(group.label, group.extension));
  dialog->setDefaultSuffix(group.extension);
  const int result = co_await runDialog(dialog);
  if (!dialog || result != QDialog::Accepted) co_return std::nullopt;
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) co_return std::nullopt;
  co_return files.first();
}

}  // namespace platform::system
