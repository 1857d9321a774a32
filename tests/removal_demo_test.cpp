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

// What is typed, and at which pause. Each pause takes one visible character
// and leaves the rest of its line for the pauses after it, which then go on
// with nothing more typed: "ab" at pause 3 answers pause 4 with its "b".
struct Typing {
  std::size_t atPause; // counted from 1
  const char *text;
};

const Typing kTyped[] = {
    {1, "y\n"},   {2, "\n  k\n"}, {3, "ab\n"},
    {5, "xyz\n"}, {8, "\t q\n"},  {9, "k\n"},
};

// What a pause takes from what was typed and not yet read: any whitespace,
// then one character. False when no visible character was left to take, so
// that the pause waits for the user.
bool takeKey(std::string &unread) {
  const std::size_t key = unread.find_first_not_of(" \t\n\v\f\r");
  if (key == std::string::npos) {
    unread.clear();
    return false;
  }
  unread.erase(0, key + 1);
  return true;
}

TEST(RemovalDemo, TakesOneKeyAtEachPauseAndLeavesTheRestOfTheLineForTheNext) {
  const std::string transcript = expectedTranscript();
  const std::vector<std::size_t> ends = pauses(transcript);
  ASSERT_EQ(ends.size(), 9U);
  Spawned demo(RING_REMOVAL_DEMO_PATH);
  const Typing *next = std::begin(kTyped);
  std::string unread;
  for (std::size_t pause = 1; pause <= ends.size(); ++pause) {
    SCOPED_TRACE("at pause " + std::to_string(pause));
    const std::size_t end = ends[pause - 1];
    const std::string seen = demo.readAtLeast(end);
    if (takeKey(unread)) {
      // It goes on by itself, with what is left of an earlier line.
      ASSERT_EQ(seen.substr(0, end), transcript.substr(0, end));
      continue;
    }
    ASSERT_EQ(seen, transcript.substr(0, end)) << "it went on with no key";
    ASSERT_TRUE(next != std::end(kTyped) && next->atPause == pause)
        << "nothing is typed where it waits";
    demo.type(next->text);
    unread += next->text;
    ++next;
    ASSERT_TRUE(takeKey(unread));
  }
  EXPECT_EQ(next, std::end(kTyped)) << "typed at a pause it went past";
  EXPECT_EQ(demo.output(transcript.size()), transcript);
  EXPECT_EQ(demo.errors(), "");
  EXPECT_EQ(demo.exitStatus(), 0);
}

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
