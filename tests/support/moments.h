// The moments of a program's life at which late_print prints, in the order
// its lines come out, and the ring it prints at each.
#ifndef RING_TESTS_MOMENTS_H
#define RING_TESTS_MOMENTS_H

#include "tests/support/test_ring.h"

#include <cstddef>
#include <vector>

enum class Moment {
  InMain,
  InASecondThread,
  // The second thread ends: its thread_local objects go in the reverse order
  // of their making.
  SecondThreadLocalMadeAfterItsFirstPrint,
  SecondThreadLocalMadeBeforeItsFirstPrint,
  // A third thread prints for the first time as it ends.
  ThirdThreadLocalThatMakesItsFirstPrint,
  // main returns: the main thread's thread_local objects go first, then
  // atexit handlers and static objects, the latest registered first.
  MainThreadLocalMadeAfterItsFirstPrint,
  MainThreadLocalMadeBeforeItsFirstPrint,
  AtExitHandler,
  StaticDestructor,
};

constexpr int kMoments = static_cast<int>(Moment::StaticDestructor) + 1;

// Named by its first value, and long enough that its line crosses a piece
// boundary, with values of every width.
inline std::vector<int> ringAt(Moment moment) {
  std::vector<int> values{static_cast<int>(moment)};
  for (std::size_t i = 1; i < 10000; ++i) {
    values.push_back(valueOfWidth(1 + i % 11, i % 3 == 0));
  }
  return values;
}

#endif
