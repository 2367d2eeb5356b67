#pragma once

#include <memory>

#include "platform/system/file_writer.h"
#include "platform/system/image_picker.h"
#include "platform/system/print_service.h"
#include "platform/system/save_file_dialog.h"
#include "platform/system/url_launcher.h"

namespace platform::system {

// The process-wide dialogs and system services: the Qt implementations unless a test
// installed fakes. Services and pages take them from here when they need them.
class SystemServices {
 public:
  static std::shared_ptr<SaveFileDialog> saveFileDialog();
  static std::shared_ptr<FileWriter> fileWriter();
  static std::shared_ptr<PrintService> printService();
  static std::shared_ptr<ImagePicker> imagePicker();
  static std::shared_ptr<UrlLauncher> urlLauncher();

  static void setSaveFileDialog(std::shared_ptr<SaveFileDialog> dialog);
  static void setFileWriter(std::shared_ptr<FileWriter> writer);
  static void setPrintService(std::shared_ptr<PrintService> service);
  static void setImagePicker(std::shared_ptr<ImagePicker> picker);
  static void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);

  // Back to the Qt implementations.
  static void reset();
};

}  // namespace platform::system
