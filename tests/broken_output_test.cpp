// Each program as a user runs it, with a standard output that cannot take
// what they write. Success is never claimed for lost output: either the
// program says so on standard error and exits 1, or, where the reader of a
// pipe is gone and SIGPIPE is at its default, the write kills it as it kills
// any Unix program.
#include "tests/support/spawned.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Program {
  const char *name;
  const char *path;
  std::string message;
  std::vector<std::string> settings;
};

void PrintTo(const Program &program, std::ostream *os) { *os << program.name; }

const Program kPrograms[] = {
    // ring-demo's ring lives until the process ends, by design.
    {"RingDemo",
     RING_DEMO_PATH,
     "ring-demo: cannot write to standard output\n",
     {"LSAN_OPTIONS=suppressions=" RING_LSAN_SUPPRESSIONS
      ":print_suppressions=0"}},
    {"RingRemovalDemo",
     RING_REMOVAL_DEMO_PATH,
     "ring-removal-demo: cannot write to standard output\n",
     {}},
    {"RingLab",
     RING_LAB_PATH,
     "ring-lab: cannot write to standard output\n",
     {}},
};

struct Breakage {
  const char *name;
  Output output;
  Sigpipe sigpipe;
  bool killedBySigpipe; // otherwise status 1 and the message
};

void PrintTo(const Breakage &breakage, std::ostream *os) {
  *os << breakage.name;
}

const Breakage kBreakages[] = {
    {"DeviceFull", Output::Full, Sigpipe::Default, false},
    {"Closed", Output::Closed, Sigpipe::Default, false},
    {"ReaderGoneWithSigpipeAtItsDefault", Output::ReaderGone, Sigpipe::Default,
     true},
    {"ReaderGoneWithSigpipeInheritedAsIgnored", Output::ReaderGone,
     Sigpipe::Inherited, false},
};

class UnwritableOutput
    : public testing::TestWithParam<std::tuple<Program, Breakage>> {};

TEST_P(UnwritableOutput, EndsTheProgramWithoutClaimingSuccess) {
  const auto &[program, breakage] = GetParam();
#ifdef _WIN32
  if (breakage.output == Output::Full) {
    GTEST_SKIP() << "Windows has no device that is always full";
  }
  if (breakage.killedBySigpipe) {
    GTEST_SKIP() << "Windows has no SIGPIPE: there a write to a pipe whose "
                    "reader is gone fails, as the row with SIGPIPE ignored "
                    "checks";
  }
#endif
  Spawned spawned({program.path}, breakage.output, breakage.sigpipe,
                  program.settings);
  spawned.type("3\n");
  spawned.endInput();
  if (breakage.killedBySigpipe) {
#ifndef _WIN32
    EXPECT_EQ(spawned.errors(), "");
    EXPECT_EQ(spawned.killedBy(), SIGPIPE);
#endif
  } else {
    EXPECT_EQ(spawned.errors(), withLineEnds(program.message));
    EXPECT_EQ(spawned.exitStatus(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, UnwritableOutput,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kBreakages)),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) +
                                  "_" + std::get<1>(info.param).name;
                         });

} // namespace
