// Prints only after main has returned, in an atexit handler and in a static
// destructor: the main thread's first print comes when its thread_local
// objects are already gone. late_print_test runs it.
#include "ring/ring.h"
#include "tests/support/moments.h"
#include "tests/support/test_ring.h"

#include <cstdlib>

namespace {

void print(Moment moment) {
  const TestRing ring = TestRing::linked(ringAt(moment));
  printRingForward(ring[0]);
  printRingReverse(ring[0]);
}

class PrintsWhenDestroyed {
public:
  PrintsWhenDestroyed() = default;
  ~PrintsWhenDestroyed() { print(Moment::StaticDestructor); }
  PrintsWhenDestroyed(const PrintsWhenDestroyed &) = delete;
  PrintsWhenDestroyed &operator=(const PrintsWhenDestroyed &) = delete;
};

// Made before main registers its atexit handler, so destroyed after it runs.
const PrintsWhenDestroyed atStaticDestruction;

} // namespace

int main() {
  std::atexit([] { print(Moment::AtExitHandler); });
  return 0;
}
