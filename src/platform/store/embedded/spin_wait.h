#pragma once

#include <chrono>
#include <thread>

namespace store::embedded {

// Tells the processor that this thread is waiting in a loop: it leaves the resources
// it shares with a sibling hardware thread to that thread, and makes no system call.
inline void pauseProcessor() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#else
  std::this_thread::yield();
#endif
}

// Waits awake until `ready()` holds or `until` has passed: a thread that expects work
// or a result within microseconds has it sooner than one woken from sleep. It mostly
// pauses the processor, and every few microseconds looks at the clock and lets any
// other thread that wants this processor run first.
template <typename Ready>
void spinUntil(std::chrono::steady_clock::time_point until, Ready&& ready) {
  constexpr unsigned kPausesBetweenYields = 64;
  for (unsigned i = 1; !ready(); ++i) {
    if (i % kPausesBetweenYields != 0) {
      pauseProcessor();
      continue;
    }
    if (std::chrono::steady_clock::now() >= until) return;
    std::this_thread::yield();
  }
}

}  // namespace store::embedded
