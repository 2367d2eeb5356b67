/*
 * Records each job's name and document, then returns the preset printed result without printing
 * anything.
 */
#include "support/system/fake_print_service.h"

namespace platform::system {

QCoro::Task<bool> FakePrintService::printDocument(QString jobName, pdf::LaidOutDocument document) {
  m_jobs.append(Job{std::move(jobName), std::move(document)});
  co_return bool(m_printed);
}

}  // namespace platform::system
