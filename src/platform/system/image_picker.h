#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace platform::system {

struct PickedImage {
  QString path{};
  QByteArray bytes{};
};

class ImagePicker {
 public:
  virtual ~ImagePicker() = default;
  // Lets the user choose one image file (JPEG, PNG, BMP, WebP, GIF, TIFF, APNG) and
  // reads it. None when the user cancelled; FileSystemException when the file
  // cannot be read.
  virtual QCoro::Task<std::optional<PickedImage>> pickImage() = 0;
};

}  // namespace platform::system
