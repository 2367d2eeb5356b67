#pragma once

#include "platform/system/image_picker.h"

namespace platform::system {

// An open-file dialog filtered to images, starting in the user's pictures folder.
class QtImagePicker : public ImagePicker {
 public:
  QCoro::Task<std::optional<PickedImage>> pickImage() override;
};

}  // namespace platform::system
