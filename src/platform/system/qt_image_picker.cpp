#include "platform/system/qt_image_picker.h"

#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/system/dialog_support.h"
#include "platform/system/file_system_exception.h"

namespace platform::system {

QCoro::Task<std::optional<PickedImage>> QtImagePicker::pickImage() {
  QPointer<QFileDialog> dialog =
      new QFileDialog(dialogParent(), QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
  const DialogOwner owner(dialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"));
  const int result = co_await runDialog(dialog);
  if (!dialog || result != QDialog::Accepted) co_return std::nullopt;
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) co_return std::nullopt;

  const QString path = files.first();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw FileSystemException(QStringLiteral("Cannot open file"), path, file.errorString());
  }
  PickedImage picked{path, file.readAll()};
  if (file.error() != QFileDevice::NoError) {
    throw FileSystemException(QStringLiteral("Cannot read file"), path, file.errorString());
  }
  co_return picked;
}

}  // namespace platform::system
