#pragma once

namespace platform {

// Where the system limits the size of a process's files, a write past the limit
// ends the process (SIGXFSZ) unless the signal is ignored; ignored, the write fails
// like any other and the store reports it, with every committed write kept. Call it
// once at start, before any file is written. Does nothing where there is no such
// signal (Windows).
void ignoreFileSizeLimitSignal();

}  // namespace platform
