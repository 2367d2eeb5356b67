#pragma once

#include <QFileDialog>
#include <QString>

#include "platform/system/image_picker.h"

namespace platform::system {

// An open-file dialog filtered to images, starting in the user's pictures folder
// (the home folder where there is none) with no file name typed.
class QtImagePicker : public ImagePicker {
 public:
  QCoro::Task<std::optional<PickedImage>> pickImage() override;

  // `pictures` when that folder exists, else `home`.
  static QString startFolder(const QString& pictures, const QString& home);
  // The dialog, open in `folder`, its file name empty.
  static QFileDialog* makeDialog(QWidget* parent, const QString& folder);
};

}  // namespace platform::system
