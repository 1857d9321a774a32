#include "ring/ring.h"
#include "tests/support/console.h"
#include "tests/support/release_counter.h"
#include "tests/support/test_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ios>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// deleteNode(node) with its output captured and its releases counted; the
// ring is told that the node is gone.
struct Removal {
  Removal(TestRing &ring, Node *node)
      : removed(node), released([this] { result = deleteNode(removed); }) {
    ring.forget(removed);
  }

  CapturedOutput out;
  Node *const removed;
  Node *result = nullptr;
  const ReleaseCounter released;
};

struct Refusal {
  const char *name;
  std::vector<int> values;
  bool linked;
  int target; // index of the node to remove; -1 for null
  void (*damage)(TestRing &);
  std::string lines;
};

void PrintTo(const Refusal &refusal, std::ostream *os) { *os << refusal.name; }

class RefusedRemoval : public testing::TestWithParam<Refusal> {
protected:
  RefusedRemoval()
      : ring(GetParam().linked ? TestRing::linked(GetParam().values)
                               : TestRing::loose(GetParam().values)) {
    if (GetParam().damage != nullptr) {
      GetParam().damage(ring);
    }
    target = GetParam().target < 0 ? nullptr : ring[GetParam().target];
  }

  TestRing ring;
  Node *target = nullptr;
};

TEST_P(RefusedRemoval, WritesItsMessageAndChangesAndReadsNothing) {
  const auto before = snapshot(ring);
  TypedInput typed("x\n");
  CapturedOutput out;

  Node *const result = deleteNode(target);

  EXPECT_EQ(out.text(), GetParam().lines);
  EXPECT_EQ(out.flushes(), out.lineEnds());
  EXPECT_EQ(result, target);
  EXPECT_EQ(snapshot(ring), before);
  EXPECT_EQ(typed.unread(), "x\n");
}

TEST_P(RefusedRemoval, ReleasesNoNode) {
  RING_SKIP_UNLESS_RELEASES_ARE_SEEN();
  TypedInput typed("x\n");
  CapturedOutput out;

  const ReleaseCounter released(
      [this] { static_cast<void>(deleteNode(target)); });

  ASSERT_FALSE(ring.nodes().empty()) << "no node for the loop to check";
  for (const Node *node : ring.nodes()) {
    EXPECT_EQ(released.count(node), 0);
  }
}

const Refusal kRefusals[] = {
    // The caller's ring is beside the null it passed by mistake.
    {"NullArgument",
     {1, 2, 3},
     true,
     -1,
     nullptr,
     "deleteNote() ERROR: null pointer - cannot delete\n"},
    {"OneNodeRing",
     {7},
     true,
     0,
     nullptr,
     "deleteNote() WARNING: cannot delete the last node: value 7\n"},
    {"PrevIsItselfButNextIsAnother",
     {1, 2, 3},
     true,
     0,
     [](TestRing &ring) { ring[0]->prev = ring[0]; },
     "deleteNote() WARNING: cannot delete the last node: value 1\n"
     "deleteNote() WARNING! last node ->next is not same as ->prev. Perhaps "
     "pointers are corrupt? \n"},
    {"NextIsItselfAndPrevIsNull",
     {-4},
     false,
     0,
     [](TestRing &ring) { ring[0]->next = ring[0]; },
     "deleteNote() WARNING: cannot delete the last node: value -4\n"
     "deleteNote() WARNING! last node ->next is not same as ->prev. Perhaps "
     "pointers are corrupt? \n"},
    {"FreshlyConstructedNodeFailsOnPrevFirst",
     {5},
     false,
     0,
     nullptr,
     "deleteNote() ERROR: node->prev is null.. that's a bug\n"},
    {"ValidPrevAndNullNext",
     {1, 2, 3},
     true,
     1,
     [](TestRing &ring) { ring[1]->next = nullptr; },
     "deleteNote() ERROR: node->next is null... that's a bug\n"},
};

INSTANTIATE_TEST_SUITE_P(DeleteNode, RefusedRemoval,
                         testing::ValuesIn(kRefusals),
                         testing::PrintToStringParamName());

TEST(DeleteNode, RemovesNodeThreeOfTenAndHandsBackNodeFour) {
  RING_SKIP_UNLESS_RELEASES_ARE_SEEN();
  TestRing ring = TestRing::linked({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  Node *const two = ring[2];
  Node *const four = ring[4];
  TypedInput typed("y\n");
  const Removal three(ring, ring[3]);

  EXPECT_EQ(three.out.text(),
            "deleteNote() deleting node with value = 3\n"
            "deleteNote() returning next node with value = 4\n"
            "printRingForward(): 4, 5, 6, 7, 8, 9, 0, 1, 2, \n"
            "printRingReverse(): 4, 2, 1, 0, 9, 8, 7, 6, 5, \n"
            "ok (hit any key and enter) ?");
  EXPECT_EQ(three.out.flushes(), three.out.lineEndsAndPrompt());
  EXPECT_EQ(three.result, four);
  EXPECT_EQ(two->next, four);
  EXPECT_EQ(four->prev, two);
  EXPECT_EQ(wellFormedValues(three.result, 9),
            (std::vector<int>{4, 5, 6, 7, 8, 9, 0, 1, 2}));
  EXPECT_EQ(three.released.count(three.removed), 1);
  for (const Node *node : ring.nodes()) {
    EXPECT_EQ(three.released.count(node), 0);
  }
  EXPECT_EQ(typed.unread(), "\n");
}

TEST(DeleteNode, LeavesTheOtherOfTwoNodesLinkedToItself) {
  RING_SKIP_UNLESS_RELEASES_ARE_SEEN();
  TestRing ring = TestRing::linked({1, 2});
  Node *const two = ring[1];
  TypedInput typed("y\n");
  const Removal one(ring, ring[0]);

  EXPECT_EQ(one.out.text(), removalLines(1, {2}));
  EXPECT_EQ(one.result, two);
  EXPECT_EQ(two->next, two);
  EXPECT_EQ(two->prev, two);
  EXPECT_EQ(one.released.count(one.removed), 1);
}

#ifndef __cpp_exceptions

TEST(DeleteNode, PutsTheNodeBackUnreleasedWhenAStreamThrows) {
  GTEST_SKIP() << "built without exceptions: a stream that would throw ends "
                  "the program";
}

#else
// Feeds std::cin as a terminal does when the user ends input (Ctrl-D) and
// types on: the stream meets its end after before, and only a reader that
// reads on past that end gets after.
class InputEndedBetween : public std::streambuf {
public:
  InputEndedBetween(std::string_view before, std::string_view after)
      : typed_(std::string(before) + std::string(after)), end_(before.size()),
        saved_(std::cin.rdbuf(this)) {
    setg(typed_.data(), typed_.data(), typed_.data() + end_);
    std::cin.clear();
  }
  ~InputEndedBetween() override {
    std::cin.rdbuf(saved_);
    std::cin.clear();
  }
  InputEndedBetween(const InputEndedBetween &) = delete;
  InputEndedBetween &operator=(const InputEndedBetween &) = delete;

  std::string unread() const {
    return typed_.substr(static_cast<std::size_t>(gptr() - eback()));
  }

protected:
  int_type underflow() override {
    if (!ended_) {
      ended_ = true;
      return traits_type::eof();
    }
    setg(eback(), gptr(), typed_.data() + typed_.size());
    return gptr() == egptr() ? traits_type::eof()
                             : traits_type::to_int_type(*gptr());
  }

private:
  std::string typed_;
  std::size_t end_;
  bool ended_ = false;
  std::streambuf *saved_;
};

// A caller may ask std::cout to throw when a write or a flush fails, and
// std::cin to throw at the end of input. Wherever deleteNode meets the throw,
// the ring must come back as it was, the node on it and unreleased, and
// what was typed after that point must still be there to read.
struct ThrowPoint {
  const char *name;
  // Output fails from the start of this text in the removal's transcript
  // (its end where the text is empty), in the way failing says.
  std::string_view from;
  ThrowingOutput::Failing failing;
  // Where none of the output fails: the states on which std::cin throws, at
  // an end of input that comes at the pause after typed.
  std::ios::iostate inputThrowsOn = std::ios::goodbit;
  std::string_view typed = "k\n";
  // Typed after the end of input.
  std::string_view typedAfter{};
};

void PrintTo(const ThrowPoint &point, std::ostream *os) { *os << point.name; }

class ThrowingRemoval : public testing::TestWithParam<ThrowPoint> {
public:
  ThrowingRemoval(const ThrowingRemoval &) = delete;
  ThrowingRemoval &operator=(const ThrowingRemoval &) = delete;

protected:
  ThrowingRemoval() : exceptions_(std::cin.exceptions()) {}
  ~ThrowingRemoval() override {
    std::cin.clear();
    std::cin.exceptions(exceptions_);
  }

private:
  std::ios::iostate exceptions_;
};

TEST_P(ThrowingRemoval, PutsTheNodeBackUnreleasedAndPassesTheExceptionOn) {
  RING_SKIP_UNLESS_RELEASES_ARE_SEEN();
  const ThrowPoint &point = GetParam();
  TestRing ring = TestRing::linked({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  Node *const three = ring[3];
  const std::string transcript = removalLines(3, {4, 5, 6, 7, 8, 9, 0, 1, 2});
  const bool outputFails = point.inputThrowsOn == std::ios::goodbit;
  std::size_t accepted = std::string::npos;
  if (outputFails) {
    accepted =
        point.from.empty() ? transcript.size() : transcript.find(point.from);
    ASSERT_NE(accepted, std::string::npos) << "not in the transcript";
  }
  const auto before = snapshot(ring);
  InputEndedBetween typed(point.typed, point.typedAfter);
  std::cin.exceptions(point.inputThrowsOn);

  bool threw = false;
  std::optional<ThrowingOutput> out;
  out.emplace(accepted, point.failing);
  const ReleaseCounter released([three, &threw] {
    try {
      static_cast<void>(deleteNode(three));
    } catch (const std::ios_base::failure &) {
      threw = true;
    }
  });
  const std::string written = out->text();
  out.reset();

  EXPECT_TRUE(threw);
  EXPECT_EQ(written, transcript.substr(0, accepted));
  EXPECT_EQ(snapshot(ring), before);
  EXPECT_EQ(released.count(three), 0);
  EXPECT_EQ(typed.unread(), outputFails ? std::string(point.typed)
                                        : std::string(point.typedAfter));
}

using Failing = ThrowingOutput::Failing;

INSTANTIATE_TEST_SUITE_P(
    DeleteNode, ThrowingRemoval,
    testing::Values(
        ThrowPoint{"TheFirstMessage", "deleteNote() deleting", Failing::Writes},
        ThrowPoint{"TheValueInTheFirstMessage", "3\n", Failing::Writes},
        ThrowPoint{"TheFlushOfTheFirstMessage", "deleteNote() returning",
                   Failing::Flushes},
        ThrowPoint{"TheSecondMessage", "deleteNote() returning",
                   Failing::Writes},
        ThrowPoint{"TheForwardLine", "printRingForward", Failing::Writes},
        ThrowPoint{"TheFlushOfTheForwardLine", "printRingReverse",
                   Failing::Flushes},
        ThrowPoint{"TheMiddleOfTheReverseLine", "1, 0, 9", Failing::Writes},
        ThrowPoint{"ThePrompt", "ok (hit", Failing::Writes},
        ThrowPoint{"TheFlushBeforeThePause", "", Failing::Flushes},
        ThrowPoint{"TheSkipOfWhitespaceAtThePause", "", Failing::Writes,
                   std::ios::eofbit, " \n\t", "k\n"},
        ThrowPoint{"TheReadOfTheKeyAtThePause", "", Failing::Writes,
                   std::ios::failbit, "\n", "k\n"},
        // A euro sign cut short by the end of input.
        ThrowPoint{"TheReadOfAContinuationByteAtThePause", "", Failing::Writes,
                   std::ios::eofbit, "\xE2\x82", "\xAC\n"}),
    testing::PrintToStringParamName());

#endif

struct Acknowledgement {
  const char *name;
  std::string typed;
  std::string unread;
  bool untied = false;   // std::cin no longer flushes std::cout before a read
  bool noskipws = false; // the caller has std::cin keep whitespace
};

void PrintTo(const Acknowledgement &ack, std::ostream *os) { *os << ack.name; }

class Pause : public testing::TestWithParam<Acknowledgement> {
public:
  Pause(const Pause &) = delete;
  Pause &operator=(const Pause &) = delete;

protected:
  Pause()
      : tie_(std::cin.tie(GetParam().untied ? nullptr : std::cin.tie())),
        flags_(std::cin.flags()) {
    if (GetParam().noskipws) {
      std::cin.unsetf(std::ios::skipws);
    }
  }
  ~Pause() override {
    std::cin.tie(tie_);
    std::cin.flags(flags_);
  }

private:
  std::ostream *tie_;
  std::ios::fmtflags flags_;
};

TEST_P(Pause, ShowsItsPromptThenTakesOneVisibleCharacterAndLeavesTheRest) {
  TestRing ring = TestRing::linked({1, 2, 3});
  Node *const two = ring[1];
  TypedInput typed(GetParam().typed);
  const Removal one(ring, ring[0]);

  EXPECT_EQ(one.result, two);
  EXPECT_EQ(one.out.text(), removalLines(1, {2, 3}));
  EXPECT_EQ(one.out.flushes(), one.out.lineEndsAndPrompt());
  EXPECT_EQ(typed.unread(), GetParam().unread);
  EXPECT_EQ(std::cin.flags() & std::ios::skipws,
            GetParam().noskipws ? std::ios::fmtflags{} : std::ios::skipws)
      << "the caller's own setting must come back unchanged";
}

INSTANTIATE_TEST_SUITE_P(
    DeleteNode, Pause,
    testing::Values(Acknowledgement{"OneKeyAndEnter", "k\n", "\n"},
                    Acknowledgement{"BlankLinesAndSpacesFirst",
                                    "\n  \n\t x rest of line\nnext line\n",
                                    " rest of line\nnext line\n"},
                    Acknowledgement{"SeveralCharacters", "yes\n", "es\n"},
                    Acknowledgement{"EndOfInput", "", ""},
                    Acknowledgement{"OnlyWhitespaceThenEnd", " \n\n", ""},
                    Acknowledgement{"InputUntiedFromOutput", "k\n", "\n", true},
                    Acknowledgement{"CallerKeepsWhitespace",
                                    "\n \t k rest of line\n", " rest of line\n",
                                    false, true}),
    testing::PrintToStringParamName());

// A key is one UTF-8 character: a lead byte, then as many continuation
// bytes (10xxxxxx) as its high bits announce, up to the first byte that is
// not one. A continuation byte on its own and a byte that begins no
// sequence (0xF8 to 0xFF) are keys of one byte. No lead byte is refused for
// the value it would spell: 0xC0 announces one continuation byte, as 0xC3
// does.
struct Key {
  const char *name;
  std::string typed;
  std::string unread;
  std::ios::iostate state = std::ios::goodbit;
};

void PrintTo(const Key &key, std::ostream *os) { *os << key.name; }

class KeyOfAnyLength : public testing::TestWithParam<Key> {};

TEST_P(KeyOfAnyLength, AnswersOnePauseAndLeavesTheBytesAfterIt) {
  TestRing ring = TestRing::linked({1, 2, 3});
  Node *const two = ring[1];
  TypedInput typed(GetParam().typed);
  const Removal one(ring, ring[0]);

  EXPECT_EQ(one.result, two);
  EXPECT_EQ(one.out.text(), removalLines(1, {2, 3}));
  EXPECT_EQ(typed.unread(), GetParam().unread);
  EXPECT_EQ(std::cin.rdstate(), GetParam().state);
}

// Most keys are followed by a continuation byte, which belongs to no key of
// theirs and must stay.
INSTANTIATE_TEST_SUITE_P(
    DeleteNode, KeyOfAnyLength,
    testing::Values(
        Key{"OneByte", "k\x80\n", "\x80\n"},
        Key{"TwoBytes", "\xC3\xA9\xA9\n", "\xA9\n"},          // U+00E9
        Key{"ThreeBytes", "\xE2\x82\xAC\xAC\n", "\xAC\n"},    // U+20AC
        Key{"FourBytes", "\xF0\x9F\x98\x80\x80\n", "\x80\n"}, // U+1F600
        Key{"LowestThreeByteLead", "\xE0\xA0\x80\x80\n", "\x80\n"},
        Key{"OverlongTwoByteLead", "\xC0\x80\x80\n", "\x80\n"},
        Key{"LoneContinuationByte", "\xA9\xA9\n", "\xA9\n"},
        Key{"CutShortThenAnotherKey", "\xE2\x82k\n", "k\n"},
        Key{"LeadByteThenAWholeCharacter", "\xF0\xC3\xA9\n", "\xC3\xA9\n"},
        Key{"LowestByteThatBeginsNoSequence", "\xF8\x80\n", "\x80\n"},
        Key{"HighestByte", "\xFF\x80\n", "\x80\n"},
        Key{"WholeAtTheEndOfInput", "\xC3\xA9", ""},
        Key{"CutShortByTheEndOfInput", "\xE2\x82", "", std::ios::eofbit}),
    testing::PrintToStringParamName());

// A caller's extraction that failed leaves std::cin failed, and that is the
// caller's to mend: the pause reads nothing, so does not wait, and leaves
// the state as it found it.
TEST(DeleteNode, ReadsNothingAtThePauseAndKeepsTheStateOfACallersFailedRead) {
  TestRing ring = TestRing::linked({1, 2, 3});
  Node *const two = ring[1];
  TypedInput typed(" x rest\n");
  int number = 0;
  std::cin >> number;
  ASSERT_EQ(std::cin.rdstate(), std::ios::failbit);

  const Removal one(ring, ring[0]);

  EXPECT_EQ(one.result, two);
  EXPECT_EQ(one.out.text(), removalLines(1, {2, 3}));
  EXPECT_EQ(typed.unread(), "x rest\n");
  EXPECT_EQ(std::cin.rdstate(), std::ios::failbit);
}

// A call that throws ends the watch all the same.
TEST(ReleaseCounter, StopsWatchingWhenTheCallThrows) {
#ifndef __cpp_exceptions
  GTEST_SKIP() << "built without exceptions: nothing throws";
#else
  struct Thrown {};
  try {
    const ReleaseCounter released([] { throw Thrown{}; });
  } catch (const Thrown &) {
  }
  EXPECT_FALSE(ReleaseCounter::watching());
#endif
}

// glibc's allocator hands a freed block straight back to the next request of
// its size, so the second node below lands where the first one was. Where it
// does not, the case cannot arise and there is nothing to show.
TEST(ReleaseCounter, CountsOneReleaseOfANodeWhoseMemoryIsReusedDuringTheCall) {
  auto *const node = new Node(1);
  const void *const address = node;
  bool reused = false;
  const ReleaseCounter released([node, address, &reused] {
    delete node;
    Node *const again = new Node(2);
    reused = again == address;
    delete again;
  });
  if (!reused) {
    GTEST_SKIP() << "the allocator did not hand the freed block back (the "
                    "sanitizers' allocators hold freed blocks back and never "
                    "do), so no release of reused memory was made";
  }
  EXPECT_EQ(released.count(address), 1);
}

// Removes seeded random nodes until one is left, checking every step against
// a plain list of the ring's nodes in next order.
TEST(DeleteNode, KeepsTheRingWellFormedUntilOnlyTheLastNodeIsLeft) {
  RING_SKIP_UNLESS_RELEASES_ARE_SEEN();
  for (const std::size_t size : {2, 3, 10, 97}) {
    for (const unsigned seed : {1U, 2U, 3U}) {
      SCOPED_TRACE("size " + std::to_string(size) + ", seed " +
                   std::to_string(seed));
      std::mt19937 random(seed);
      std::uniform_int_distribution<int> anyValue(-20, 20);
      std::vector<int> values(size);
      std::generate(values.begin(), values.end(),
                    [&] { return anyValue(random); });
      TestRing ring = TestRing::linked(values);
      std::vector<Node *> model = ring.nodes();
      TypedInput acks([&] {
        std::string keys;
        for (std::size_t i = 1; i < size; ++i) {
          keys += "a\n";
        }
        return keys + "z";
      }());

      while (model.size() > 1) {
        std::uniform_int_distribution<std::size_t> anyIndex(0,
                                                            model.size() - 1);
        const std::size_t at = anyIndex(random);
        Node *const victim = model[at];
        const int removed = victim->value;
        std::rotate(model.begin(), model.begin() + static_cast<long>(at) + 1,
                    model.end());
        model.pop_back();
        std::vector<int> remaining;
        remaining.reserve(model.size());
        for (const Node *node : model) {
          remaining.push_back(node->value);
        }

        const Removal removal(ring, victim);

        ASSERT_EQ(removal.result, model.front());
        ASSERT_EQ(removal.out.text(), removalLines(removed, remaining));
        ASSERT_EQ(wellFormedValues(removal.result, model.size()), remaining);
        ASSERT_EQ(removal.released.count(victim), 1);
        for (const Node *node : model) {
          ASSERT_EQ(removal.released.count(node), 0);
        }
      }

      CapturedOutput out;
      EXPECT_EQ(deleteNode(model.front()), model.front());
      EXPECT_EQ(out.text(),
                "deleteNote() WARNING: cannot delete the last node: value " +
                    std::to_string(model.front()->value) + "\n");
      EXPECT_EQ(acks.unread(), "\nz");
    }
  }
}

} // namespace
