#include "ring/ring.h"
#include "tests/support/console.h"
#include "tests/support/test_ring.h"

#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct Shape {
  const char *name;
  std::vector<int> values;
  bool linked;
  int start; // index of the head; -1 for a null head
  int cut;   // index of a node whose next and prev are null; -1 for none
  std::string forward;
  std::string reverse;
};

void PrintTo(const Shape &shape, std::ostream *os) { *os << shape.name; }

class PrintedShape : public testing::TestWithParam<Shape> {
protected:
  PrintedShape() : ring_(build(GetParam())) {}

  Node *head() const {
    return GetParam().start < 0 ? nullptr : ring_[GetParam().start];
  }

private:
  static TestRing build(const Shape &shape) {
    TestRing ring = shape.linked ? TestRing::linked(shape.values)
                                 : TestRing::loose(shape.values);
    if (shape.cut >= 0) {
      ring[shape.cut]->next = nullptr;
      ring[shape.cut]->prev = nullptr;
    }
    return ring;
  }

  TestRing ring_;
};

TEST_P(PrintedShape, ForwardWalkWritesExactlyOneFlushedLine) {
  CapturedOutput out;
  printRingForward(head());
  EXPECT_EQ(out.text(), GetParam().forward);
  EXPECT_EQ(out.flushes(), out.lineEnds());
}

TEST_P(PrintedShape, ReverseWalkWritesExactlyOneFlushedLine) {
  CapturedOutput out;
  printRingReverse(head());
  EXPECT_EQ(out.text(), GetParam().reverse);
  EXPECT_EQ(out.flushes(), out.lineEnds());
}

const Shape kShapes[] = {
    {"TenNodeRingFromNodeZero",
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     true,
     0,
     -1,
     "printRingForward(): 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, \n",
     "printRingReverse(): 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, \n"},
    {"TenNodeRingFromNodeFour",
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     true,
     4,
     -1,
     "printRingForward(): 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, \n",
     "printRingReverse(): 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, \n"},
    {"OneNodeRing",
     {5},
     true,
     0,
     -1,
     "printRingForward(): 5, \n",
     "printRingReverse(): 5, \n"},
    {"NullHead",
     {},
     true,
     -1,
     -1,
     "printRingForward(): printRingForward() ERROR: head is null \n",
     "printRingReverse(): printRingReverse() ERROR: head is null \n"},
    {"FreshlyConstructedNode",
     {7},
     false,
     0,
     -1,
     "printRingForward(): 7, printRingForward() ERROR: found null next "
     "pointer at 7\n",
     "printRingReverse(): 7, printRingReverse() ERROR: found null prev "
     "pointer at 7\n"},
    {"RingCutInTheMiddle",
     {0, 1, 2, 3, 4},
     true,
     0,
     2,
     "printRingForward(): 0, 1, 2, printRingForward() ERROR: found null next "
     "pointer at 2\n",
     "printRingReverse(): 0, 4, 3, 2, printRingReverse() ERROR: found null "
     "prev pointer at 2\n"},
    {"EqualValuesStopOnlyAtTheHeadItself",
     {3, 3, 3},
     true,
     1,
     -1,
     "printRingForward(): 3, 3, 3, \n",
     "printRingReverse(): 3, 3, 3, \n"},
    {"ExtremeAndNegativeValues",
     {-1, INT_MIN, INT_MAX, 0},
     true,
     0,
     -1,
     "printRingForward(): -1, -2147483648, 2147483647, 0, \n",
     "printRingReverse(): -1, 0, 2147483647, -2147483648, \n"},
    {"SmallestIntAtANullLink",
     {INT_MIN},
     false,
     0,
     -1,
     "printRingForward(): -2147483648, printRingForward() ERROR: found null "
     "next pointer at -2147483648\n",
     "printRingReverse(): -2147483648, printRingReverse() ERROR: found null "
     "prev pointer at -2147483648\n"},
};

INSTANTIATE_TEST_SUITE_P(Printers, PrintedShape, testing::ValuesIn(kShapes),
                         [](const auto &info) { return info.param.name; });

TEST(Printers, LeaveEveryLinkAndValueAsTheyWere) {
  TestRing ring = TestRing::linked({4, -4, 4, 0, 9});
  const auto before = snapshot(ring);
  CapturedOutput out;
  printRingForward(ring[2]);
  printRingReverse(ring[2]);
  EXPECT_EQ(snapshot(ring), before);
}

// Lines far longer than any internal buffer, with the error text landing at
// every offset around a chunk boundary.
TEST(Printers, WriteLongLinesExactlyAndFlushOnlyAtTheirEnd) {
  std::vector<int> values(1200);
  std::iota(values.begin(), values.end(), 100000);
  for (int cut = 480; cut < 540; ++cut) {
    TestRing ring = TestRing::linked(values);
    ring[cut]->next = nullptr;
    std::vector<int> met(values.begin(), values.begin() + cut + 1);
    std::string expected = forwardLine(met);
    expected.insert(expected.size() - 1,
                    "printRingForward() ERROR: found null next pointer at " +
                        std::to_string(values[cut]));

    CapturedOutput out;
    printRingForward(ring[0]);
    ASSERT_EQ(out.text(), expected) << "cut at " << cut;
    ASSERT_EQ(out.flushes(), out.lineEnds());
  }

  TestRing whole = TestRing::linked(values);
  CapturedOutput out;
  printRingReverse(whole[0]);
  EXPECT_EQ(out.text(), reverseLine(values));
  EXPECT_EQ(out.flushes(), out.lineEnds());
}

} // namespace
