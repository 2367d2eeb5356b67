/*
 * Keeps one process-wide slot per service and hands out what each slot holds, creating the Qt
 * implementation when a slot is empty at the time of a get. A setter replaces its slot, and
 * setting null makes the next get build the default again. Getters return shared pointers, so a
 * caller keeps its instance after a later set or reset.
 */
#include "platform/system/system_services.h"

#include "platform/system/qt_file_writer.h"
#include "platform/system/qt_image_picker.h"
#include "platform/system/qt_print_service.h"
#include "platform/system/qt_save_file_dialog.h"
#include "platform/system/qt_url_launcher.h"

namespace platform::system {

namespace {

struct Installed {
  std::shared_ptr<SaveFileDialog> saveFileDialog;
  std::shared_ptr<FileWriter> fileWriter;
  std::shared_ptr<PrintService> printService;
  std::shared_ptr<ImagePicker> imagePicker;
  std::shared_ptr<UrlLauncher> urlLauncher;
};

Installed& installed() {
  // A function-local static is built on first use, so static initialisation order across files
  // does not affect it.
  static Installed services;
  return services;
}

template <typename Interface, typename Implementation>
std::shared_ptr<Interface> orDefault(std::shared_ptr<Interface>& slot) {
  // Fills an empty slot once; every later caller gets that same instance until the slot is
  // replaced.
  if (!slot) slot = std::make_shared<Implementation>();
  return slot;
}

}  // namespace

std::shared_ptr<SaveFileDialog> SystemServices::saveFileDialog() {
  return orDefault<SaveFileDialog, QtSaveFileDialog>(installed().saveFileDialog);
}
std::shared_ptr<FileWriter> SystemServices::fileWriter() {
  return orDefault<FileWriter, QtFileWriter>(installed().fileWriter);
}
std::shared_ptr<PrintService> SystemServices::printService() {
  return orDefault<PrintService, QtPrintService>(installed().printService);
}
std::shared_ptr<ImagePicker> SystemServices::imagePicker() {
  return orDefault<ImagePicker, QtImagePicker>(installed().imagePicker);
}
std::shared_ptr<UrlLauncher> SystemServices::urlLauncher() {
  return orDefault<UrlLauncher, QtUrlLauncher>(installed().urlLauncher);
}

void SystemServices::setSaveFileDialog(std::shared_ptr<SaveFileDialog> dialog) {
  installed().saveFileDialog = std::move(dialog);
}
void SystemServices::setFileWriter(std::shared_ptr<FileWriter> writer) { installed().fileWriter = std::move(writer); }
void SystemServices::setPrintService(std::shared_ptr<PrintService> service) {
  installed().printService = std::move(service);
}
void SystemServices::setImagePicker(std::shared_ptr<ImagePicker> picker) { installed().imagePicker = std::move(picker); }
void SystemServices::setUrlLauncher(std::shared_ptr<UrlLauncher> launcher) {
  installed().urlLauncher = std::move(launcher);
}

// Assigning an empty Installed drops every held service, and each comes back as a fresh Qt
// implementation on its next get.
void SystemServices::reset() { installed() = Installed{}; }

}  // namespace platform::system
