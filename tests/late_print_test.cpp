// late-print as a user runs it: every line it prints, at every moment of its
// life, comes out exactly, and the run is clean. And at the earliest moment,
// a caller's static constructor, in the early-*-first programs.
#include "tests/support/moments.h"
#include "tests/support/spawned.h"
#include "tests/support/test_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The lines printed at each of the moments, in order.
std::string linesAt(const std::vector<Moment> &moments) {
  std::string text;
  for (const Moment moment : moments) {
    const std::vector<int> values = ringAt(moment);
    text += withLineEnds(forwardLine(values) + reverseLine(values));
  }
  return text;
}

// Every moment, in the order its lines come out. MinGW-w64 destroys the main
// thread's thread_local objects only after the atexit handlers and the static
// destructors have run, though the standard has them destroyed first; the
// test expects what a Windows user gets.
std::string everyMoment() {
  std::vector<Moment> moments;
  moments.reserve(kMoments);
  for (int at = 0; at < kMoments; ++at) {
    moments.push_back(static_cast<Moment>(at));
  }
#ifdef __MINGW32__
  std::rotate(std::find(moments.begin(), moments.end(),
                        Moment::MainThreadLocalMadeAfterItsFirstPrint),
              std::find(moments.begin(), moments.end(), Moment::AtExitHandler),
              moments.end());
#endif
  return linesAt(moments);
}

const std::vector<Moment> kAfterMain{Moment::AtExitHandler,
                                     Moment::StaticDestructor};

// The first line that differs, counted from 0: two for each moment.
testing::AssertionResult sameLines(const std::string &actual,
                                   const std::string &expected) {
  if (actual == expected) {
    return testing::AssertionSuccess();
  }
  const auto differs =
      std::mismatch(actual.begin(),
                    actual.begin() + static_cast<std::ptrdiff_t>(std::min(
                                         actual.size(), expected.size())),
                    expected.begin())
          .first;
  const auto line = std::count(actual.begin(), differs, '\n');
  return testing::AssertionFailure()
         << actual.size() << " bytes, " << expected.size()
         << " expected; they first differ in line " << line << ", moment "
         << line / 2;
}

void expectTheseLinesAndAZeroStatus(Spawned &program,
                                    const std::string &expected) {
  program.endInput();
  EXPECT_TRUE(sameLines(program.output(expected.size()), expected));
  EXPECT_EQ(program.errors(), "");
  EXPECT_EQ(program.exitStatus(), 0);
}

// However many lines a program prints, from however many threads, a
// RING_SIMD that names no path is said once, on standard error; one that the
// library takes is said nothing of. The lines are the same either way.
TEST(LatePrinting, SaysOnceOnStandardErrorThatRingSimdNamesNoPath) {
  struct Case {
    const char *setting;
    bool said;
  };
  const Case kCases[] = {{"RING_SIMD=sse4", true},
                         {"RING_SIMD=avx-2", true},
                         {"RING_SIMD=SSE41", false},
                         {"RING_SIMD=AVX2", false},
                         {"RING_SIMD=", false}};
  const std::string expected = everyMoment();
  for (const Case &c : kCases) {
    Spawned program({RING_LATE_PRINT_PATH}, Output::Pipe, Sigpipe::Default,
                    {c.setting});
    program.endInput();
    EXPECT_TRUE(sameLines(program.output(expected.size()), expected))
        << c.setting;
    const std::string errors = program.errors();
    const std::string named(std::string_view(c.setting).substr(10));
    const std::string start =
        "libring: RING_SIMD=" + named +
        " names none of scalar, sse4.1 and avx2: the printers take ";
    if (c.said) {
      EXPECT_EQ(errors.substr(0, start.size()), start) << c.setting;
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1)
          << c.setting << ": " << errors;
    } else {
      EXPECT_EQ(errors, "") << c.setting;
    }
    EXPECT_EQ(program.exitStatus(), 0) << c.setting;
  }
}

TEST(LatePrinting, WritesEveryLineExactlyFromMainToTheLastStaticDestructor) {
  Spawned program(RING_LATE_PRINT_PATH);
  expectTheseLinesAndAZeroStatus(program, everyMoment());
}

TEST(LatePrinting, WritesEveryLineWhenTheMainThreadFirstPrintsAfterMain) {
  Spawned program({RING_LATE_PRINT_PATH, "--only-after-main"});
  expectTheseLinesAndAZeroStatus(program, linesAt(kAfterMain));
}

// early_print.expected holds the ring line and then the refusal, in the
// order the program without RING_EARLY_REMOVAL_FIRST writes them.
std::string earlyLines(bool removalFirst) {
  std::ifstream file(RING_EARLY_PRINT_EXPECTED, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  const std::size_t forwardEnd = text.find('\n') + 1;
  const std::string forward = text.substr(0, forwardEnd);
  const std::string refusal = text.substr(forwardEnd);
  return withLineEnds(removalFirst ? refusal + forward : forward + refusal);
}

struct EarlyProgram {
  const char *name;
  const char *path;
  bool removalFirst;
};

void PrintTo(const EarlyProgram &program, std::ostream *os) {
  *os << program.name;
}

class EarlyPrinting : public testing::TestWithParam<EarlyProgram> {};

TEST_P(EarlyPrinting, WritesFromAStaticConstructorLinkedBeforeTheLibrary) {
  const std::string expected = earlyLines(GetParam().removalFirst);
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 2)
      << "not two lines: " RING_EARLY_PRINT_EXPECTED;
  Spawned program(GetParam().path);
  expectTheseLinesAndAZeroStatus(program, expected);
}

INSTANTIATE_TEST_SUITE_P(
    CallersStaticConstructor, EarlyPrinting,
    testing::Values(
        EarlyProgram{"PrinterFirst", RING_EARLY_PRINT_FIRST_PATH, false},
        EarlyProgram{"RemovalFirst", RING_EARLY_REMOVAL_FIRST_PATH, true}),
    testing::PrintToStringParamName());

#ifdef RING_VALGRIND_PATH
TEST(LatePrinting, ReadsAndWritesOnlyLiveMemoryAndLeaksNothingUnderValgrind) {
  // Memory still reachable at the end counts too: the library must give back
  // every buffer it takes, whenever it takes one.
  Spawned program({RING_VALGRIND_PATH, "--quiet", "--error-exitcode=1",
                   "--leak-check=full", "--show-leak-kinds=all",
                   "--errors-for-leak-kinds=all", RING_LATE_PRINT_PATH});
  expectTheseLinesAndAZeroStatus(program, everyMoment());
}

TEST(LatePrinting,
     LeaksNothingUnderValgrindWhenTheMainThreadFirstPrintsAfterMain) {
  // Its first print comes when its thread_local objects are gone: nothing
  // the library could still register with the thread would run.
  Spawned program({RING_VALGRIND_PATH, "--quiet", "--error-exitcode=1",
                   "--leak-check=full", "--show-leak-kinds=all",
                   "--errors-for-leak-kinds=all", RING_LATE_PRINT_PATH,
                   "--only-after-main"});
  expectTheseLinesAndAZeroStatus(program, linesAt(kAfterMain));
}
#endif

} // namespace
