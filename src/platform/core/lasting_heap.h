#pragma once

namespace platform {

// One heap for the memory of large reads, shared by every thread that asks for it:
// the store's reading threads, the threads that make documents for them, and the
// blocks that hold a large read's records. With a heap per thread, as the allocator
// gives them, memory freed by one thread is found again only by the threads of its
// heap, and a large block goes back to the system when it is freed: the next read of
// the same size took its pages from the system again, one fault each (a whole
// journal's records, a fifth of its read). Pages freed here are handed back to the
// system lazily and stay mapped until it needs the memory, so the next read finds
// them in place. Without jemalloc (under the sanitizers) this does nothing.

// Makes the calling thread take all its memory from the lasting heap from now on.
void useLastingHeap();

// Makes the calling thread take its memory from the lasting heap while it lives, and
// from its own heap again afterwards.
class LastingHeapScope {
 public:
  LastingHeapScope();
  ~LastingHeapScope();
  LastingHeapScope(const LastingHeapScope&) = delete;
  LastingHeapScope& operator=(const LastingHeapScope&) = delete;

 private:
  unsigned m_previous = 0;
  bool m_switched = false;
};

}  // namespace platform
