#include "tests/support/release_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

namespace {

// Fixed storage: recording must not itself allocate or release.
constexpr std::size_t kCapacity = 4096;

struct Addresses {
  std::array<const void *, kCapacity> at{};
  std::size_t size = 0;
  bool overflowed = false;

  void add(const void *address) {
    if (size == kCapacity) {
      overflowed = true;
      return;
    }
    at[size++] = address;
  }

  // Forgets one occurrence; false when the address was not there.
  bool take(const void *address) {
    for (std::size_t i = 0; i < size; ++i) {
      if (at[i] == address) {
        at[i] = at[--size];
        return true;
      }
    }
    return false;
  }
};

// A block handed out during the call and released again before it returns
// may sit at the address of a node released earlier in the same call; only
// blocks that existed when the call began are counted.
Addresses bornDuringCall;
Addresses released;
bool armed = false;

// Not a pointer to const: GCC takes one to fresh malloc memory as a read of
// that memory and warns that it may be uninitialised.
void recordAllocation(void *address) {
  if (armed) {
    bornDuringCall.add(address);
  }
}

void recordRelease(const void *address) {
  if (!armed || address == nullptr || bornDuringCall.take(address)) {
    return;
  }
  released.add(address);
}

} // namespace

// new must come from the same allocator as the delete below, or a sanitizer
// would rightly report a mismatch.
void *operator new(std::size_t size) {
  if (void *memory = std::malloc(size == 0 ? 1 : size)) {
    recordAllocation(memory);
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void *memory) noexcept {
  recordRelease(memory);
  std::free(memory);
}

void operator delete(void *memory, std::size_t /*size*/) noexcept {
  operator delete(memory);
}

void ReleaseCounter::start() {
  bornDuringCall = {};
  released = {};
  armed = true;
}

std::vector<const void *> ReleaseCounter::stop() {
  armed = false;
  if (bornDuringCall.overflowed || released.overflowed) {
    ADD_FAILURE() << "more than " << kCapacity
                  << " blocks allocated or released in one call";
    return {};
  }
  // Braces would make a list of the two pointers themselves.
  // NOLINTNEXTLINE(modernize-return-braced-init-list)
  return std::vector<const void *>(
      released.at.begin(),
      released.at.begin() + static_cast<std::ptrdiff_t>(released.size));
}

int ReleaseCounter::count(const void *address) const {
  return static_cast<int>(
      std::count(released_.begin(), released_.end(), address));
}
