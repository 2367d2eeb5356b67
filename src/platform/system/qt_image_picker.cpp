/*
 * Lets the user choose one existing image file and reads it whole. pickImage takes the folder from
 * startFolder, builds the dialog with makeDialog, limits it to one existing file that matches the
 * image filter, and awaits it through runDialog. Cancelling, or losing the dialog, yields none; a
 * failed open or read throws FileSystemException.
 */
#include "platform/system/qt_image_picker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/system/dialog_support.h"
#include "platform/system/file_system_exception.h"

namespace platform::system {

QString QtImagePicker::startFolder(const QString& pictures, const QString& home) {
  // A folder that does not exist would be taken for a file name to type.
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return QDir(pictures).absolutePath();
  return home;
}

QFileDialog* QtImagePicker::makeDialog(QWidget* parent, const QString& folder) {
  auto* dialog = new QFileDialog(parent);
  dialog->setDirectory(folder);
  // Selecting an empty name leaves the name field blank, so the dialog opens on the folder alone.
  dialog->selectFile(QString());
  return dialog;
}

QCoro::Task<std::optional<PickedImage>> QtImagePicker::pickImage() {
  const QString folder = startFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                     QDir::homePath());
  QPointer<QFileDialog> dialog = makeDialog(dialogParent(), folder);
  const DialogOwner owner(dialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"));
  const int result = co_await runDialog(dialog);
  // The QPointer is null if the dialog was destroyed during the await, so it is checked before any
  // other use.
  if (!dialog || result != QDialog::Accepted) co_return std::nullopt;
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) co_return std::nullopt;

  const QString path = files.first();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw FileSystemException(QStringLiteral("Cannot open file"), path, file.errorString());
  }
  PickedImage picked{path, file.readAll()};
  // A failed read shows in the device error rather than in the returned bytes, so the error is
  // checked after readAll.
  if (file.error() != QFileDevice::NoError) {
    throw FileSystemException(QStringLiteral("Cannot read file"), path, file.errorString());
  }
  co_return picked;
}

}  // namespace platform::system
