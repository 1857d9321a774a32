// The lab when the heap has no room for a node: the nodes it made for that
// ring are released, it says so, holds no nodes, and goes on.
#include "examples/lab.h"
#include "tests/support/console.h"
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <sstream>
#include <string>

namespace {

// The lab asks for each node without an exception; nothing else does. Once
// this many have been given, the rest are refused.
std::size_t nodesGiven = 0;
std::size_t nodesToGive = static_cast<std::size_t>(-1);

} // namespace

// ThreadSanitizer's runtime owns operator new: there the test is skipped.
// The blocks it gives come from the plain operator new, as the default's do,
// so that the plain operator delete releases them.
#ifndef RING_THREAD_SANITIZER
void *operator new(std::size_t size,
                   const std::nothrow_t & /*unused*/) noexcept {
  if (nodesGiven == nodesToGive) {
    return nullptr;
  }
  ++nodesGiven;
  return ::operator new(size);
}
#endif

namespace {

class LabWithoutRoom : public testing::Test {
protected:
  void SetUp() override {
    nodesGiven = 0;
    nodesToGive = static_cast<std::size_t>(-1);
  }
  void TearDown() override { nodesToGive = static_cast<std::size_t>(-1); }

  lab::Lab lab_;
  CapturedOutput output_;
  std::ostringstream errors_;
  std::streambuf *const savedErrors_ = std::cerr.rdbuf(errors_.rdbuf());

  ~LabWithoutRoom() override { std::cerr.rdbuf(savedErrors_); }
};

TEST_F(LabWithoutRoom, ReleasesWhatItMadeAndHoldsNoNodesThenGoesOn) {
#ifdef RING_THREAD_SANITIZER
  GTEST_SKIP() << "ThreadSanitizer's runtime owns operator new";
#endif
  nodesToGive = 2;
  EXPECT_EQ(lab_.run("new 1 2 3"), lab::Outcome::Done);
  EXPECT_EQ(errors_.str(), "ring-lab: the heap has no room for that ring: "
                           "the lab holds no nodes now\n");
  EXPECT_TRUE(lab_.made().empty());
  EXPECT_EQ(lab_.head(), nullptr);

  // With no nodes, the library answers a null head in its own words.
  EXPECT_EQ(lab_.run("print"), lab::Outcome::Done);
  EXPECT_EQ(output_.text(),
            "printRingForward(): printRingForward() ERROR: head is null \n"
            "printRingReverse(): printRingReverse() ERROR: head is null \n");
  EXPECT_EQ(lab_.run("remove 0"), lab::Outcome::Refused);

  nodesToGive = static_cast<std::size_t>(-1);
  EXPECT_EQ(lab_.run("new 4 5"), lab::Outcome::Done);
  ASSERT_EQ(lab_.made().size(), 2U);
  EXPECT_EQ(lab_.head()->next->value, 5);
}

} // namespace
