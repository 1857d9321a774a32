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

TEST(RemovalDemo, WritesTheSameTranscriptWhenAKeyIsTypedAtEachPause) {
  const std::string transcript = expectedTranscript();
  ASSERT_EQ(pauses(transcript).size(), 9U);
  Spawned demo(RING_REMOVAL_DEMO_PATH);
  int pause = 0;
  for (const std::size_t end : pauses(transcript)) {
    ASSERT_EQ(demo.readAtLeast(end), transcript.substr(0, end))
        << "at pause " << ++pause;
    demo.type(pause % 2 == 0 ? "y\n" : "\n  k and more\n");
  }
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
