/*
 * Counts each call and returns a copy of the preset image or none.
 */
#include "support/system/fake_image_picker.h"

namespace platform::system {

QCoro::Task<std::optional<PickedImage>> FakeImagePicker::pickImage() {
  ++m_calls;
  co_return std::optional<PickedImage>(m_answer);
}

}  // namespace platform::system
