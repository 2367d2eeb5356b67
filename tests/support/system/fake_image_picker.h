#pragma once

#include "platform/system/image_picker.h"

namespace platform::system {

// Test double: hands back a preset image (none: the user cancelled).
class FakeImagePicker : public ImagePicker {
 public:
  void setAnswer(std::optional<PickedImage> image) { m_answer = std::move(image); }
  int callCount() const { return m_calls; }

  QCoro::Task<std::optional<PickedImage>> pickImage() override;

 private:
  std::optional<PickedImage> m_answer;
  int m_calls = 0;
};

}  // namespace platform::system
