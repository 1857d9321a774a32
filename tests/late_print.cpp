// Prints at every moment of its life at which a program may still call the
// library: in main, in a second thread, in thread_local destructors of three
// threads (made before and after each thread's first print), in an atexit
// handler and in a static destructor; with --only-after-main, in the last
// two alone. late_print_test runs it.
#include "ring/ring.h"
#include "tests/support/moments.h"
#include "tests/support/test_ring.h"

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <thread>

namespace {

void print(Moment moment) {
  const TestRing ring = TestRing::linked(ringAt(moment));
  printRingForward(ring[0]);
  printRingReverse(ring[0]);
}

// Prints its moment's ring as it is destroyed. The moment is no member:
// MinGW-w64 may release a thread_local object's storage before its
// destructor runs (GCC's emulated TLS), and a member would then be read from
// released memory.
template <Moment moment> class PrintsWhenDestroyed {
public:
  PrintsWhenDestroyed() = default;
  ~PrintsWhenDestroyed() { print(moment); }
  PrintsWhenDestroyed(const PrintsWhenDestroyed &) = delete;
  PrintsWhenDestroyed &operator=(const PrintsWhenDestroyed &) = delete;
};

// Made before main registers its atexit handler, so destroyed after it runs.
const PrintsWhenDestroyed<Moment::StaticDestructor> atStaticDestruction{};

void secondThread() {
  thread_local const PrintsWhenDestroyed<
      Moment::SecondThreadLocalMadeBeforeItsFirstPrint>
      before{};
  print(Moment::InASecondThread);
  thread_local const PrintsWhenDestroyed<
      Moment::SecondThreadLocalMadeAfterItsFirstPrint>
      after{};
}

void thirdThread() {
  thread_local const PrintsWhenDestroyed<
      Moment::ThirdThreadLocalThatMakesItsFirstPrint>
      only{};
}

} // namespace

int main(int argc, char **argv) {
  std::atexit([] { print(Moment::AtExitHandler); });
  // With --only-after-main, the main thread's first print comes when its
  // thread_local objects are already gone.
  if (argc > 1 && std::string_view(argv[1]) == "--only-after-main") {
    return 0;
  }
  thread_local const PrintsWhenDestroyed<
      Moment::MainThreadLocalMadeBeforeItsFirstPrint>
      before{};
  print(Moment::InMain);
  thread_local const PrintsWhenDestroyed<
      Moment::MainThreadLocalMadeAfterItsFirstPrint>
      after{};
  std::thread(secondThread).join();
  std::thread(thirdThread).join();
  return 0;
}
