#include "tests/support/release_counter.h"
#include "tests/support/sanitizers.h"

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

#ifdef RING_THREAD_SANITIZER

// ThreadSanitizer's runtime owns operator new and delete: clang links its
// definitions in statically, and a second one here would not link. The
// runtime calls these hooks instead, on every allocation and release,
// operator new's and delete's among them; a free hook sees the block before
// it is released. Clang ships the declaration; GCC has none, nor any warning
// about a reserved name declared here.
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void *, std::size_t),
    void (*free_hook)(const volatile void *));
#endif

namespace {

void onAllocation(const volatile void *address, std::size_t /*size*/) {
  recordAllocation(const_cast<void *>(address));
}

void onRelease(const volatile void *address) {
  recordRelease(const_cast<const void *>(address));
}

void watchReleases() {
  static const int installed =
      __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease);
  static_cast<void>(installed);
}

} // namespace

#else

// new must come from the same allocator as the delete below, or a sanitizer
// would rightly report a mismatch.
void *operator new(std::size_t size) {
  if (void *memory = std::malloc(size == 0 ? 1 : size)) {
    recordAllocation(memory);
    return memory;
  }
#ifdef __cpp_exceptions
  throw std::bad_alloc();
#else
  // As the standard library's own operator new does without exceptions.
  std::abort();
#endif
}

void operator delete(void *memory) noexcept {
  recordRelease(memory);
  std::free(memory);
}

void operator delete(void *memory, std::size_t /*size*/) noexcept {
  operator delete(memory);
}

namespace {
void watchReleases() {}
} // namespace

#endif

void ReleaseCounter::start() {
  watchReleases();
  bornDuringCall = {};
  released = {};
  armed = true;
}

void ReleaseCounter::disarm() { armed = false; }

bool ReleaseCounter::watching() { return armed; }

std::vector<const void *> ReleaseCounter::stop() {
  disarm();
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
