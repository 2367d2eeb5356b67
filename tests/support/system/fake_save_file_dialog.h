#pragma once

#include <QList>

#include "platform/system/save_file_dialog.h"

namespace platform::system {

// Test double: answers with a preset path (or a cancellation) and records each request.
class FakeSaveFileDialog : public SaveFileDialog {
 public:
  struct Request {
    FileTypeGroup group{};
    QString suggestedName{};
  };

  void setAnswer(std::optional<QString> path) { m_answer = std::move(path); }
  const QList<Request>& requests() const { return m_requests; }

  QCoro::Task<std::optional<QString>> getSavePath(FileTypeGroup group, QString suggestedName) override;

 private:
  std::optional<QString> m_answer;
  QList<Request> m_requests;
};

}  // namespace platform::system
