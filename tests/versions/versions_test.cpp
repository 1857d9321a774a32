#include "calls.h"
#include "tests/support/console.h"

#include <gtest/gtest.h>

// Both archives define printRingForward and Node outside their inline
// namespaces: were the names the same, the linker would bind both callers
// to one of them, and one caller would walk a Node of the other layout.
TEST(TwoVersions, EachCallerReachesItsOwnVersionInOneProgram) {
  const CapturedOutput out;
  printWithVersion1();
  printWithVersion2();
  EXPECT_EQ(out.text(), "printRingForward(): 1, 2, 3, \n"
                        "printRingForward() v2: 1, 2, 3, \n");
}
