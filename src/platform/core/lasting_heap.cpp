#include "platform/core/lasting_heap.h"

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <string>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#include <sys/types.h>
#endif

namespace platform {

namespace {

#if defined(Q_OS_UNIX)
// jemalloc's control interface, when it is the process's allocator (not under the
// sanitizers, which bring their own).
using Mallctl = int (*)(const char*, void*, std::size_t*, void*, std::size_t);
Mallctl allocatorControl() {
  static const auto control = reinterpret_cast<Mallctl>(dlsym(RTLD_DEFAULT, "mallctl"));
  return control;
}

// A heap (arena) of its own, made once. Blocks of any size stay in it: the allocator
// sends the largest requests of its own heaps to one that returns their pages at
// once, not those of a heap made this way.
std::optional<unsigned> lastingHeap() {
  static const std::optional<unsigned> heap = []() -> std::optional<unsigned> {
    const Mallctl control = allocatorControl();
    if (!control) return std::nullopt;
    unsigned arena = 0;
    std::size_t size = sizeof arena;
    if (control("arenas.create", &arena, &size, nullptr, 0) != 0) return std::nullopt;
    ssize_t never = -1;
    const std::string muzzy = "arena." + std::to_string(arena) + ".muzzy_decay_ms";
    control(muzzy.c_str(), nullptr, nullptr, &never, sizeof never);
    return arena;
  }();
  return heap;
}

std::optional<unsigned> currentHeap() {
  const Mallctl control = allocatorControl();
  if (!control) return std::nullopt;
  unsigned arena = 0;
  std::size_t size = sizeof arena;
  if (control("thread.arena", &arena, &size, nullptr, 0) != 0) return std::nullopt;
  return arena;
}

bool switchTo(unsigned arena) { return allocatorControl()("thread.arena", nullptr, nullptr, &arena, sizeof arena) == 0; }
#endif

}  // namespace

#if defined(Q_OS_UNIX)
void useLastingHeap() {
  if (const std::optional<unsigned> heap = lastingHeap()) switchTo(*heap);
}

LastingHeapScope::LastingHeapScope() {
  const std::optional<unsigned> heap = lastingHeap();
  if (!heap) return;
  const std::optional<unsigned> previous = currentHeap();
  if (!previous || *previous == *heap) return;
  m_previous = *previous;
  m_switched = switchTo(*heap);
}

LastingHeapScope::~LastingHeapScope() {
  if (m_switched) switchTo(m_previous);
}
#else
void useLastingHeap() {}
LastingHeapScope::LastingHeapScope() = default;
LastingHeapScope::~LastingHeapScope() = default;
#endif

}  // namespace platform
