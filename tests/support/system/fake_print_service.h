#pragma once

#include <QList>

#include "platform/system/print_service.h"

namespace platform::system {

// Test double: records each job and answers with a preset result (printed or not).
class FakePrintService : public PrintService {
 public:
  struct Job {
    QString name{};
    pdf::LaidOutDocument document{};
  };

  void setPrinted(bool printed) { m_printed = printed; }
  const QList<Job>& jobs() const { return m_jobs; }

  QCoro::Task<bool> printDocument(QString jobName, pdf::LaidOutDocument document) override;

 private:
  bool m_printed = true;
  QList<Job> m_jobs;
};

}  // namespace platform::system
