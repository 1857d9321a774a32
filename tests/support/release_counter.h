// Shows which nodes the code under test released, by watching global
// operator delete; link release_counter.cpp into the test that uses it.
#ifndef RING_TESTS_RELEASE_COUNTER_H
#define RING_TESTS_RELEASE_COUNTER_H

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// On Windows a DLL calls the operator delete of its own C++ runtime, and no
// replacement in the program reaches it: a test there cannot see what
// libring.dll releases. The static build on Windows checks the releases.
#if defined(_WIN32) && defined(RING_SHARED)
#define RING_SKIP_UNLESS_RELEASES_ARE_SEEN()                                   \
  GTEST_SKIP() << "a program cannot watch what a Windows DLL releases"
#else
#define RING_SKIP_UNLESS_RELEASES_ARE_SEEN() static_cast<void>(0)
#endif

// The releases made while one call ran, of blocks that already existed when it
// began. A released node's memory may be handed out and released again, by
// the call itself or by whatever runs later; neither counts as a second
// release of the node.
class ReleaseCounter {
public:
  template <class Call> explicit ReleaseCounter(Call call) {
    const Watch watch;
    call();
    released_ = stop();
  }

  int count(const void *address) const;

  // Whether releases are being recorded now: only while a call runs.
  static bool watching();

private:
  // Records for its own lifetime: a call that throws leaves recording off.
  class Watch {
  public:
    Watch() { start(); }
    ~Watch() { disarm(); }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
  };

  static void start();
  static void disarm();
  // Empty-handed with a failed test when more was released than recorded.
  static std::vector<const void *> stop();

  std::vector<const void *> released_;
};

#endif
