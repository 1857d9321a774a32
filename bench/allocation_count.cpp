// Replaces global operator new to count its calls. In a file of its own, so
// that no caller is compiled beside the replacement.
#include "bench/allocation_count.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::size_t allocations = 0;
} // namespace

std::size_t allocationCount() { return allocations; }

void *operator new(std::size_t size) {
  ++allocations;
  if (void *memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void *memory) noexcept { std::free(memory); }

void operator delete(void *memory, std::size_t /*size*/) noexcept {
  std::free(memory);
}
