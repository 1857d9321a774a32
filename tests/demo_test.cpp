// ring-demo as a user runs it.
#include "tests/support/spawned.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both walks start at the node holding 0, so the reverse line reads 0, 9, 8 and not 9, 8, 7.
const std::string kRingLines =
    withLineEnds("printRingForward(): 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, \n"
                 "printRingReverse(): 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, \n");
const std::string kPrompt = "pick a value for k (ex 3): ";
// The report follows the prompt on the same line, since piped input is not echoed. The ring lines
// return unchanged at the end: whatever k is typed, all ten values are still expected, in order.
const std::string kTranscript =
    kRingLines + kPrompt +
    withLineEnds("deleteEveryKth() all done\n"
                 "finished with 0\n"
                 "OOPS!  the next and prev pointer are not the "
                 "same... something is wrong\n") +
    kRingLines;

struct Typed {
  const char *name;
  std::string input;
};

// GoogleTest prints a failing case through this, so the raw bytes of an input stay out of the log.
void PrintTo(const Typed &typed, std::ostream *os) { *os << typed.name; }

class WhateverIsTyped : public testing::TestWithParam<Typed> {};

TEST_P(WhateverIsTyped, TheDemoWritesTheOneTranscriptAndExitsZero) {
  Spawned demo(RING_DEMO_PATH, Output::Pipe);
  demo.type(GetParam().input);
  // With "3" or nothing typed, no line end comes, so only the end of input can finish the demo's
  // read.
  demo.endInput();
  EXPECT_EQ(demo.output(kTranscript.size()), kTranscript);
  EXPECT_EQ(demo.errors(), "");
  EXPECT_EQ(demo.exitStatus(), 0);
}

// BinaryGarbage passes its length, 9, because it begins with a NUL: built from the bare literal,
// the string would be empty.
INSTANTIATE_TEST_SUITE_P(
    Demo, WhateverIsTyped,
    testing::Values(
        Typed{"ANumber", "3\n"}, Typed{"ANumberWithoutLineEnd", "3"},
        Typed{"SpacesAndBlankLinesFirst", " \n\t\n  42 and more\n"},
        Typed{"AWord", "three\n"}, Typed{"ANegativeNumber", "-7\n"},
        Typed{"Zero", "0\n"},
        Typed{"ANumberFarBeyondInt", "999999999999999999999999999999\n"},
        Typed{"NothingAtEndOfFile", ""},
        Typed{"BinaryGarbage", std::string("\0\xff\x80\x1b[2J\x7f\n", 9)}),
    [](const auto &info) { return info.param.name; });

// Its input stays open and empty: a demo that went on without reading k
// would write its report within the quiet spell.
TEST(Demo, ShowsThePromptThenWritesNothingUntilKIsTyped) {
  Spawned demo(RING_DEMO_PATH, Output::Pipe);
  // Reading up to the prompt first keeps the start-up output from counting as noise in the quiet
  // spell.
  ASSERT_EQ(demo.readAtLeast((kRingLines + kPrompt).size()),
            kRingLines + kPrompt);
  EXPECT_TRUE(demo.quietFor(300)) << "it went on with no k typed";
  demo.type("3\n");
  // The full transcript is expected here, including the part already read above.
  EXPECT_EQ(demo.output(kTranscript.size()), kTranscript);
  EXPECT_EQ(demo.exitStatus(), 0);
}

} // namespace
