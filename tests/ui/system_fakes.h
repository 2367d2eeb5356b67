#pragma once

#include <memory>

#include "support/system/fake_file_writer.h"
#include "support/system/fake_print_service.h"
#include "support/system/fake_save_file_dialog.h"
#include "platform/system/system_services.h"

namespace uitest {

// The save dialog, the file writer and the print dialog faked while it lives; the Qt
// services come back when it goes.
struct SystemFakes {
  SystemFakes() {
    platform::system::SystemServices::setSaveFileDialog(dialog);
    platform::system::SystemServices::setFileWriter(writer);
    platform::system::SystemServices::setPrintService(printer);
  }
  ~SystemFakes() { platform::system::SystemServices::reset(); }
  SystemFakes(const SystemFakes&) = delete;
  SystemFakes& operator=(const SystemFakes&) = delete;

  std::shared_ptr<platform::system::FakeSaveFileDialog> dialog =
      std::make_shared<platform::system::FakeSaveFileDialog>();
  std::shared_ptr<platform::system::FakeFileWriter> writer = std::make_shared<platform::system::FakeFileWriter>();
  std::shared_ptr<platform::system::FakePrintService> printer = std::make_shared<platform::system::FakePrintService>();
};

}  // namespace uitest
