/*
 * Ignores SIGXFSZ, compiled only where the platform defines it.
 */
#include "platform/core/file_size_signal.h"

#include <csignal>

namespace platform {

void ignoreFileSizeLimitSignal() {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace platform
