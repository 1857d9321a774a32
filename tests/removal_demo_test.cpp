// ring-removal-demo as a user runs it: nine removals with a pause after each,
// then the refusal of the last node.
#include "tests/support/spawned.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kPrompt = "ok (hit any key and enter) ?";

std::string expectedTranscript() {
  std::ifstream file(RING_REMOVAL_TRANSCRIPT, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  return withLineEnds(text);
}

// How much of the transcript is written when each pause begins.
std::vector<std::size_t> pauses(const std::string &transcript) {
  std::vector<std::size_t> ends;
  for (std::size_t at = transcript.find(kPrompt); at != std::string::npos;
       at = transcript.find(kPrompt, at + 1)) {
    ends.push_back(at + kPrompt.size());
  }
  return ends;
}

TEST(RemovalDemo, RunsStraightThroughWhenInputIsAtItsEnd) {
  const std::string transcript = expectedTranscript();
  Spawned demo(RING_REMOVAL_DEMO_PATH);
  demo.endInput();
  EXPECT_EQ(demo.output(transcript.size()), transcript);
  EXPECT_EQ(demo.errors(), "");
  EXPECT_EQ(demo.exitStatus(), 0);
}

// What is typed, at which pause, and how many pauses it answers. Each pause
// takes one character, after any whitespace, and leaves the rest of its line
// for the pauses after it, which then go on with nothing more typed: "ab" at
// pause 3 answers pause 4 with its "b".
struct Typing {
  std::size_t atPause; // counted from 1
  const char *text;
  std::size_t answers;
};

struct Script {
  const char *name;
  std::vector<Typing> typed;
};

void PrintTo(const Script &script, std::ostream *os) { *os << script.name; }

const Script kScripts[] = {
    {"AsciiKeys",
     {{1, "y\n", 1},
      {2, "\n  k\n", 1},
      {3, "ab\n", 2},
      {5, "xyz\n", 3},
      {8, "\t q\n", 1},
      {9, "k\n", 1}}},
    // U+00E9; U+20AC and U+1F600; a U+20AC cut short, then k; a lone
    // continuation byte and a byte that begins no sequence; U+00E9 and
    // U+20AC after a space.
    {"Utf8Keys",
     {{1, "\xC3\xA9\n", 1},
      {2, "\xE2\x82\xAC\xF0\x9F\x98\x80\n", 2},
      {4, "\xE2\x82k\n", 2},
      {6, "\xA9\xF8\n", 2},
      {8, " \xC3\xA9\xE2\x82\xAC\n", 2}}},
};

class Typed : public testing::TestWithParam<Script> {};

TEST_P(Typed, TakesOneKeyAtEachPauseAndLeavesTheRestOfTheLineForTheNext) {
  const std::string transcript = expectedTranscript();
  const std::vector<std::size_t> ends = pauses(transcript);
  ASSERT_EQ(ends.size(), 9U);
  Spawned demo(RING_REMOVAL_DEMO_PATH);
  std::size_t pause = 1;
  for (const Typing &typing : GetParam().typed) {
    SCOPED_TRACE("at pause " + std::to_string(pause));
    ASSERT_EQ(typing.atPause, pause) << "the script types at another pause";
    const std::size_t end = ends[pause - 1];
    ASSERT_EQ(demo.readAtLeast(end), transcript.substr(0, end))
        << "it went on with no key";
    demo.type(typing.text);
    pause += typing.answers;
  }
  EXPECT_EQ(pause, ends.size() + 1) << "the script leaves a pause unanswered";
  EXPECT_EQ(demo.output(transcript.size()), transcript);
  EXPECT_EQ(demo.errors(), "");
  EXPECT_EQ(demo.exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(RemovalDemo, Typed, testing::ValuesIn(kScripts),
                         testing::PrintToStringParamName());

TEST(RemovalDemo, WaitsAtAPauseWhileNoKeyIsTyped) {
  const std::string transcript = expectedTranscript();
  const std::vector<std::size_t> ends = pauses(transcript);
  Spawned demo(RING_REMOVAL_DEMO_PATH);
  ASSERT_EQ(demo.readAtLeast(ends[0]), transcript.substr(0, ends[0]));
  EXPECT_TRUE(demo.quietFor(300)) << "it went on with no key typed";
  demo.type("k\n");
  EXPECT_EQ(demo.readAtLeast(ends[1]), transcript.substr(0, ends[1]));
}

} // namespace
