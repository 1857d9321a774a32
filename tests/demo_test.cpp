// ring-demo as a user runs it.
#include "tests/support/spawned.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

const std::string kRingLines =
    "printRingForward(): 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, \n"
    "printRingReverse(): 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, \n";
const std::string kPrompt = "pick a value for k (ex 3): ";
const std::string kTranscript = kRingLines + kPrompt +
                                "deleteEveryKth() all done\n"
                                "finished with 0\n"
                                "OOPS!  the next and prev pointer are not the "
                                "same... something is wrong\n" +
                                kRingLines;

struct Typed {
  const char *name;
  std::string input;
};

void PrintTo(const Typed &typed, std::ostream *os) { *os << typed.name; }

class WhateverIsTyped : public testing::TestWithParam<Typed> {};

TEST_P(WhateverIsTyped, TheDemoWritesTheOneTranscriptAndExitsZero) {
  Spawned demo(RING_DEMO_PATH, Output::Pipe);
  demo.type(GetParam().input);
  demo.endInput();
  EXPECT_EQ(demo.output(), kTranscript);
  EXPECT_EQ(demo.errors(), "");
  EXPECT_EQ(demo.exitStatus(), 0);
}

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

TEST(Demo, ShowsThePromptBeforeItWaitsForK) {
  Spawned demo(RING_DEMO_PATH, Output::Pipe);
  EXPECT_EQ(demo.readAtLeast((kRingLines + kPrompt).size()),
            kRingLines + kPrompt);
  demo.type("3\n");
  EXPECT_EQ(demo.output(), kTranscript);
  EXPECT_EQ(demo.exitStatus(), 0);
}

class UnwritableOutput : public testing::TestWithParam<Output> {};

TEST_P(UnwritableOutput, IsReportedOnStandardErrorWithStatusOne) {
  Spawned demo(RING_DEMO_PATH, GetParam());
  demo.type("3\n");
  demo.endInput();
  EXPECT_EQ(demo.errors(), "ring-demo: cannot write to standard output\n");
  EXPECT_EQ(demo.exitStatus(), 1);
}

INSTANTIATE_TEST_SUITE_P(Demo, UnwritableOutput,
                         testing::Values(Output::Full, Output::Closed),
                         testing::PrintToStringParamName());

// A reader that goes away, as in `ring-demo | head -c 0`: what happens
// depends on SIGPIPE, which the demo leaves as it finds it.
struct ReaderGone {
  const char *name;
  Sigpipe sigpipe;
  int killedBy;
  int exitStatus;
  std::string errors;
};

void PrintTo(const ReaderGone &gone, std::ostream *os) { *os << gone.name; }

class ReaderThatGoesAway : public testing::TestWithParam<ReaderGone> {};

TEST_P(ReaderThatGoesAway, EndsTheDemoAsItsSigpipeDispositionSays) {
  Spawned demo(RING_DEMO_PATH, Output::ReaderGone, GetParam().sigpipe);
  demo.type("3\n");
  EXPECT_EQ(demo.errors(), GetParam().errors);
  EXPECT_EQ(demo.killedBy(), GetParam().killedBy);
  EXPECT_EQ(demo.exitStatus(), GetParam().exitStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, ReaderThatGoesAway,
    testing::Values(ReaderGone{"SigpipeAtItsDefaultKillsIt", Sigpipe::Default,
                               SIGPIPE, -1, ""},
                    ReaderGone{"SigpipeIgnoredGivesStatusOneAndTheMessage",
                               Sigpipe::Inherited, 0, 1,
                               "ring-demo: cannot write to standard output\n"}),
    testing::PrintToStringParamName());

} // namespace
