#pragma once

#include <QCoroTask>
#include <functional>

namespace platform {

// Runs `work` on Qt's thread pool and resumes the caller on its own thread once it is
// done; what `work` throws is thrown again there, so a caller reports a failure as
// if the work had run in place. For file writes and other blocking steps that must
// not hold the window's thread.
QCoro::Task<void> offThread(std::function<void()> work);

}  // namespace platform
