#include "tests/support/release_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Fixed storage: recording a release must not itself allocate or release.
constexpr std::size_t kCapacity = 4096;
const void *released[kCapacity];
std::size_t recorded = 0;
bool overflowed = false;
bool armed = false;

void record(const void *address) {
  if (!armed || address == nullptr) {
    return;
  }
  if (recorded == kCapacity) {
    overflowed = true;
    return;
  }
  released[recorded++] = address;
}

} // namespace

// new must come from the same allocator as the delete below, or a sanitizer
// would rightly report a mismatch.
void *operator new(std::size_t size) {
  if (void *memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void *memory) noexcept {
  record(memory);
  std::free(memory);
}

void operator delete(void *memory, std::size_t /*size*/) noexcept {
  operator delete(memory);
}

void ReleaseCounter::start() {
  recorded = 0;
  overflowed = false;
  armed = true;
}

std::vector<const void *> ReleaseCounter::stop() {
  armed = false;
  if (overflowed) {
    ADD_FAILURE() << "more than " << kCapacity << " releases in one call";
    return {};
  }
  // Braces would make a list of the two pointers themselves.
  // NOLINTNEXTLINE(modernize-return-braced-init-list)
  return std::vector<const void *>(released, released + recorded);
}

int ReleaseCounter::count(const void *address) const {
  return static_cast<int>(
      std::count(released_.begin(), released_.end(), address));
}
