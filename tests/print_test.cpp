#include "ring/ring.h"
#include "tests/support/console.h"
#include "tests/support/test_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <new>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef RING_TESTS_WITHOUT_THREADS
#include <atomic>
#include <mutex>
#include <thread>
#endif

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#define RING_HAVE_POSIX_PIPES 1
#define RING_HAVE_DESCRIPTORS 1
#elif defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#define RING_HAVE_DESCRIPTORS 1
#endif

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

// Long lines. A printer hands a line to the stream in pieces of exactly
// 64 KiB, the last one no longer and never empty, so that a line of exactly
// 64 KiB goes out as one full piece; it flushes once, after the line end. The
// size is promised to users, so it is held here, not learnt from the
// printer. Each case below puts one part of a line's end at every offset just
// below and just past the first and the second piece boundary, with values of
// every width before it.

constexpr std::size_t kPiece = std::size_t{64} * 1024;

std::size_t itemSize(int value) { return std::to_string(value).size() + 2; }

// Values whose items ("value, ") take exactly bytes, which is 0 or at least
// 3, in widths that keep changing.
std::vector<int> filler(std::size_t bytes) {
  std::vector<int> values;
  for (std::size_t i = 0; bytes > 26; ++i) {
    const std::size_t chars = 11 - (i * 7) % 11;
    values.push_back(valueOfWidth(chars, i % 3 == 0));
    bytes -= chars + 2;
  }
  const std::size_t first = bytes > 13 ? bytes / 2 : bytes;
  for (const std::size_t item : {first, bytes - first}) {
    if (item > 0) {
      values.push_back(valueOfWidth(item - 2, item % 2 == 0));
    }
  }
  return values;
}

// A well-formed ring of many nodes in one block, which the long lines below
// build and release hundreds of times: one allocation, not one per node. The
// small rings elsewhere keep one allocation per node, where AddressSanitizer
// sees past any node's end.
class BlockRing {
public:
  explicit BlockRing(const std::vector<int> &values) {
    nodes_.reserve(values.size());
    for (const int value : values) {
      nodes_.emplace_back(value);
    }
    const std::size_t n = nodes_.size();
    for (std::size_t i = 0; i < n; ++i) {
      nodes_[i].next = &nodes_[(i + 1) % n];
      nodes_[(i + 1) % n].prev = &nodes_[i];
    }
  }
  BlockRing(const BlockRing &) = delete;
  BlockRing &operator=(const BlockRing &) = delete;

  Node *operator[](std::size_t i) { return &nodes_[i]; }
  std::size_t size() const { return nodes_.size(); }

private:
  std::vector<Node> nodes_;
};

struct Way {
  const char *name;
  void (*print)(const Node *);
  std::string_view label;
  std::string_view nullLinkAt;
  Node *Node::*link;
  bool reverse;
};

const Way kWays[] = {
    {"forward", printRingForward, kForwardLabel, kForwardNullLink, &Node::next,
     false},
    {"reverse", printRingReverse, kReverseLabel, kReverseNullLink, &Node::prev,
     true},
};

// Where the two strings first differ, with a little of each around it.
std::string firstDifference(const std::string &actual,
                            const std::string &expected) {
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(actual.begin(),
                    actual.begin() + static_cast<std::ptrdiff_t>(std::min(
                                         actual.size(), expected.size())),
                    expected.begin())
          .first -
      actual.begin());
  const std::size_t from = at < 16 ? 0 : at - 16;
  return "text differs at byte " + std::to_string(at) + " of " +
         std::to_string(expected.size()) + ": got \"" +
         actual.substr(from, 32) + "\", want \"" + expected.substr(from, 32) +
         "\"";
}

// " none" for no sizes at all.
std::string sizes(const std::vector<std::size_t> &list) {
  std::string text = list.empty() ? " none" : "";
  for (const std::size_t size : list) {
    text += ' ' + std::to_string(size);
  }
  return text;
}

// The printer's line for printed, a walk that meets those values in order
// and, when cut, stops at a null link after the last of them: the exact text,
// handed over in full pieces of the given size, and one flush at its end.
testing::AssertionResult printsInPieces(const Way &way,
                                        std::vector<int> printed, bool cut,
                                        std::size_t piece) {
  const std::string expected = cut ? cutLine(way.label, way.nullLinkAt, printed)
                                   : ringLine(way.label, printed);
  // The reverse walk meets the first node, then its predecessors.
  if (way.reverse) {
    std::reverse(printed.begin() + 1, printed.end());
  }
  BlockRing ring(printed);
  if (cut) {
    ring[way.reverse ? 1 % ring.size() : ring.size() - 1]->*way.link = nullptr;
  }

  CapturedOutput out;
  way.print(ring[0]);
  if (out.text() != expected) {
    return testing::AssertionFailure() << firstDifference(out.text(), expected);
  }
  if (out.flushes() != std::vector<std::size_t>{expected.size()}) {
    return testing::AssertionFailure()
           << "one flush expected, after " << expected.size()
           << " bytes; flushed after" << sizes(out.flushes());
  }
  if (!out.writtenInPieces(piece)) {
    return testing::AssertionFailure()
           << "not in pieces of " << piece
           << " bytes; the writes:" << sizes(out.writes());
  }
  return testing::AssertionSuccess();
}

// Each case puts the start of one landmark (the line end, the null-link
// text, the number after it) at boundary + offset, boundary being a whole
// number of pieces into the line.
class LongLine : public testing::Test {
protected:
  template <class Place> static void atEveryOffset(int below, Place place) {
    const std::size_t piece = kPiece;
    for (const Way &way : kWays) {
      for (const std::size_t boundary : {piece, 2 * piece}) {
        for (int offset = -below; offset <= 2; ++offset) {
          place(way, boundary + static_cast<std::ptrdiff_t>(offset), offset,
                piece);
          if (HasFatalFailure()) {
            return;
          }
        }
      }
    }
  }
};

TEST_F(LongLine, EndsExactlyWhateverWidthItsLastValueStraddlesAPieceWith) {
  for (std::size_t chars = 1; chars <= 11; ++chars) {
    const int below = static_cast<int>(chars) + 4;
    atEveryOffset(below, [chars](const Way &way, std::size_t end, int offset,
                                 std::size_t piece) {
      const int last = valueOfWidth(chars, offset % 2 != 0);
      std::vector<int> printed =
          filler(end - way.label.size() - itemSize(last));
      printed.push_back(last);
      ASSERT_TRUE(printsInPieces(way, printed, false, piece))
          << way.name << ", line end at boundary " << offset << ", last value "
          << last;
    });
  }
}

TEST_F(LongLine, WritesTheNullLinkTextWholeWhereverAPieceEndsInIt) {
  const int below = static_cast<int>(kWays[0].nullLinkAt.size()) + 1;
  atEveryOffset(below, [](const Way &way, std::size_t start, int offset,
                          std::size_t piece) {
    const int last = valueOfWidth(
        1 + static_cast<std::size_t>((offset + 64) % 11), offset % 2 == 0);
    std::vector<int> printed =
        filler(start - way.label.size() - itemSize(last));
    printed.push_back(last);
    ASSERT_TRUE(printsInPieces(way, printed, true, piece))
        << way.name << ", null-link text at boundary " << offset
        << ", its value " << last;
  });
}

TEST_F(LongLine, WritesTheNumberAfterTheNullLinkTextWholeAtEveryWidth) {
  for (std::size_t chars = 1; chars <= 11; ++chars) {
    const int below = static_cast<int>(chars) + 2;
    atEveryOffset(below, [chars](const Way &way, std::size_t start, int offset,
                                 std::size_t piece) {
      const int last = valueOfWidth(chars, offset % 2 == 0);
      std::vector<int> printed = filler(start - way.nullLinkAt.size() -
                                        way.label.size() - itemSize(last));
      printed.push_back(last);
      ASSERT_TRUE(printsInPieces(way, printed, true, piece))
          << way.name << ", number at boundary " << offset << ", value "
          << last;
    });
  }
}

// The line's first 512 bytes are built on the stack. A batch of eight of the
// longest values stores up to the last byte of the room it needs. A first value
// of each width and up to 15 one-digit values before the longest bring batches
// to every offset from the short piece's end, so that one would start short of
// that room if the walk let it.
TEST_F(LongLine, WritesNoBatchThatWouldStoreBeyondTheShortPiece) {
  for (std::size_t chars = 1; chars <= 11; ++chars) {
    for (std::size_t lead = 0; lead < 16; ++lead) {
      std::vector<int> printed{valueOfWidth(chars, chars == 11)};
      printed.insert(printed.end(), lead, 7);
      printed.insert(printed.end(), 48, INT_MIN);
      for (const Way &way : kWays) {
        ASSERT_TRUE(printsInPieces(way, printed, false, kPiece))
            << way.name << ", " << printed.front() << " and " << lead
            << " one-digit values before the longest";
      }
    }
  }
}

TEST_F(LongLine, GoesOutInPiecesOfExactly64KiB) {
  const Way &way = kWays[0];
  const struct {
    std::size_t bytes;
    std::vector<std::size_t> writes;
  } kLines[] = {{kPiece, {kPiece}}, {2 * kPiece + 1, {kPiece, kPiece, 1}}};
  for (const auto &line : kLines) {
    const std::vector<int> values = filler(line.bytes - way.label.size() - 1);
    TestRing ring = TestRing::linked(values);
    CapturedOutput out;
    printRingForward(ring[0]);
    EXPECT_EQ(out.text(), forwardLine(values));
    EXPECT_EQ(out.writes(), line.writes) << "a line of " << line.bytes;
  }
}

// The garbage stands for what a reused heap block holds; fresh memory from
// the allocator is often zeroed and would hide a link left unset.
TEST(Node, StartsOnNoRingWhateverItsStorageHeldBefore) {
  alignas(Node) unsigned char storage[sizeof(Node)];
  // Volatile, so that the compiler cannot drop the stores as dead before the
  // node's lifetime begins.
  volatile unsigned char *const garbage = storage;
  for (std::size_t i = 0; i < sizeof storage; ++i) {
    garbage[i] = 0xA5;
  }
  const Node *const node = new (storage) Node(-9);
  EXPECT_EQ(node->value, -9);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(node->prev, nullptr);
}

#ifdef RING_HAVE_DESCRIPTORS
// File descriptor 1, where std::cout writes through stdout, moved to another
// file while a redirection lives, and put back when it ends.
class StandardOutputMoved {
public:
  StandardOutputMoved(const StandardOutputMoved &) = delete;
  StandardOutputMoved &operator=(const StandardOutputMoved &) = delete;

  bool moved() const { return saved_ >= 0; }

protected:
  StandardOutputMoved() = default;
  ~StandardOutputMoved() { restore(); }

  // What the test's own reporting left in stdout goes where it was meant.
  void moveTo(int file) {
    std::fflush(stdout);
    saved_ = dup(1);
    dup2(file, 1);
  }

  // Answers whether file descriptor 1 was still moved. An error that the
  // other file gave stdout is cleared, so that it does not outlast the move.
  bool restore() {
    if (saved_ < 0) {
      return false;
    }
    std::fflush(stdout);
    std::clearerr(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
    return true;
  }

private:
  int saved_ = -1;
};

// File descriptor 1 refuses every write while this lives: a full device, or
// on Windows a pipe that nobody reads (where POSIX would raise SIGPIPE).
// std::cout's state is cleared after.
class StandardOutputOnAFullDevice : public StandardOutputMoved {
public:
  StandardOutputOnAFullDevice() {
#ifdef _WIN32
    int ends[2];
    if (_pipe(ends, 4096, _O_BINARY) != 0) {
      return;
    }
    close(ends[0]);
    const int full = ends[1];
#else
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0) {
      return;
    }
#endif
    moveTo(full);
    close(full);
  }
  ~StandardOutputOnAFullDevice() {
    restore();
    std::cout.exceptions(std::ios::goodbit);
    std::cout.clear();
  }
  StandardOutputOnAFullDevice(const StandardOutputOnAFullDevice &) = delete;
  StandardOutputOnAFullDevice &
  operator=(const StandardOutputOnAFullDevice &) = delete;

  bool opened() const { return moved(); }
};
#endif

// The line is flushed as it ends, so a short line's failed write shows at
// once in std::cout's state, and throws where the caller asked for that.
TEST(Printers, SetBadbitAtOnceWhenStandardOutputRefusesTheLine) {
#ifndef RING_HAVE_DESCRIPTORS
  GTEST_SKIP() << "no dup2 to put standard output where it is refused";
#else
  const TestRing ring = TestRing::linked({1, 2, 3});
#ifdef __cpp_exceptions
  const bool kThrowing[] = {false, true};
#else
  const bool kThrowing[] = {false};
#endif
  for (const bool throwing : kThrowing) {
    bool opened = false;
    bool bad = false;
    bool threw = false;
    {
      StandardOutputOnAFullDevice full;
      opened = full.opened();
      std::cout.exceptions(throwing ? std::ios::badbit : std::ios::goodbit);
#ifdef __cpp_exceptions
      try {
        printRingForward(ring[0]);
      } catch (const std::ios_base::failure &) {
        threw = true;
      }
#else
      printRingForward(ring[0]);
#endif
      bad = std::cout.bad();
    }
    if (!opened) {
      GTEST_SKIP() << "nowhere to put standard output that refuses it";
    }
    EXPECT_TRUE(bad) << "throwing: " << throwing;
    EXPECT_EQ(threw, throwing);
  }
#endif
}

#ifdef RING_HAVE_DESCRIPTORS
// File descriptor 1 on a temporary file while this lives.
class StandardOutputInAFile : public StandardOutputMoved {
public:
  StandardOutputInAFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) {
      ADD_FAILURE() << "no temporary file";
      return;
    }
    moveTo(fileno(file_));
  }
  ~StandardOutputInAFile() {
    restore();
    if (file_ != nullptr) {
      std::fclose(file_);
    }
  }
  StandardOutputInAFile(const StandardOutputInAFile &) = delete;
  StandardOutputInAFile &operator=(const StandardOutputInAFile &) = delete;

  // How many bytes have reached the file.
  static long written() { return lseek(1, 0, SEEK_CUR); }

  // Puts file descriptor 1 back and returns what the file got.
  std::string text() {
    restore();
    std::string text;
    if (file_ != nullptr) {
      std::rewind(file_);
      for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
        text.push_back(static_cast<char>(c));
      }
    }
    return text;
  }

private:
  std::FILE *file_;
};
#endif

constexpr void (*kPrinters[])(const Node *) = {printRingForward,
                                               printRingReverse};

// With no buffer std::cout has nowhere to write: a printer writes nothing,
// throws nothing, and leaves the badbit that the stream set, whether the line
// is short or goes out in pieces.
TEST(Printers, WriteNothingAndThrowNothingWhereStandardOutputHasNoBuffer) {
  const TestRing shortRing = TestRing::linked({1, 2, 3});
  const TestRing longRing = TestRing::linked(filler(3 * kPiece));
  for (const TestRing *ring : {&shortRing, &longRing}) {
    for (const auto printer : kPrinters) {
#ifdef RING_HAVE_DESCRIPTORS
      StandardOutputInAFile file;
#endif
      std::streambuf *const saved = std::cout.rdbuf(nullptr);
      // Checked once standard output is back, where a failure can be told.
      bool threw = false;
#ifdef __cpp_exceptions
      try {
        printer((*ring)[0]);
      } catch (...) {
        threw = true;
      }
#else
      printer((*ring)[0]);
#endif
      const bool bad = std::cout.bad();
      std::cout.rdbuf(saved);
      std::cout.clear();
#ifdef RING_HAVE_DESCRIPTORS
      EXPECT_EQ(file.text(), "");
#endif
      EXPECT_FALSE(threw);
      EXPECT_TRUE(bad);
    }
  }
}

#ifdef RING_HAVE_DESCRIPTORS
// Keeps what is written until a flush, and says how much standard output had
// received when each flush began.
class FlushesAgainstStandardOutput : public std::streambuf {
public:
  const std::string &flushed() const { return flushed_; }
  const std::vector<long> &writtenAtEachFlush() const { return written_; }

protected:
  std::streamsize xsputn(const char *s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      pending_.push_back(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    if (!pending_.empty()) {
      written_.push_back(StandardOutputInAFile::written());
      flushed_ += pending_;
      pending_.clear();
    }
    return 0;
  }

private:
  std::string pending_;
  std::string flushed_;
  std::vector<long> written_;
};
#endif

// The stream that std::cout is tied to is flushed before the line is
// written, as any inserter's sentry flushes it.
TEST(Printers, FlushTheStreamTiedToStandardOutputBeforeTheLine) {
#ifndef RING_HAVE_DESCRIPTORS
  GTEST_SKIP() << "no dup2 to put standard output in a file";
#else
  const TestRing ring = TestRing::linked({1, 2, 3});
  for (const auto printer : kPrinters) {
    StandardOutputInAFile file;
    FlushesAgainstStandardOutput flushes;
    std::ostream tied(&flushes);
    tied << "pending";
    std::ostream *const saved = std::cout.tie(&tied);
    printer(ring[0]);
    std::cout.tie(saved);
    EXPECT_EQ(flushes.flushed(), "pending");
    EXPECT_EQ(flushes.writtenAtEachFlush(), std::vector<long>{0});
    const std::string text = file.text();
    EXPECT_TRUE(text == "printRingForward(): 1, 2, 3, \n" ||
                text == "printRingReverse(): 1, 3, 2, \n")
        << text;
  }
#endif
}

// A std::cout that has failed already takes no more, as any inserter's
// sentry refuses it: a printer writes nothing and leaves the state as it was.
TEST(Printers, WriteNothingWhereStandardOutputHasFailedAlready) {
#ifndef RING_HAVE_DESCRIPTORS
  GTEST_SKIP() << "no dup2 to put standard output in a file";
#else
  const TestRing shortRing = TestRing::linked({1, 2, 3});
  const TestRing longRing = TestRing::linked(filler(3 * kPiece));
  for (const TestRing *ring : {&shortRing, &longRing}) {
    for (const auto printer : kPrinters) {
      StandardOutputInAFile file;
      std::cout.setstate(std::ios::failbit);
      printer((*ring)[0]);
      const std::ios::iostate state = std::cout.rdstate();
      std::cout.clear();
      EXPECT_EQ(file.text(), "");
      EXPECT_EQ(state, std::ios::failbit);
    }
  }
#endif
}

#ifdef RING_TESTS_WITHOUT_THREADS

TEST(Printers, InTwoThreadsAtOnceNeitherCorruptsTheOthersLines) {
  GTEST_SKIP() << "built without threads: this platform has none";
}

#else

// Takes std::cout's place and keeps each write with the thread that made it;
// safe to write to from several threads at once.
class WritesByThread : public std::streambuf {
public:
  WritesByThread() : saved_(std::cout.rdbuf(this)) {}
  ~WritesByThread() override { std::cout.rdbuf(saved_); }
  WritesByThread(const WritesByThread &) = delete;
  WritesByThread &operator=(const WritesByThread &) = delete;

  // Everything one thread wrote, in its order.
  std::string of(std::thread::id thread) const {
    const std::lock_guard<std::mutex> hold(lock_);
    std::string text;
    for (const auto &[writer, piece] : writes_) {
      if (writer == thread) {
        text += piece;
      }
    }
    return text;
  }

protected:
  std::streamsize xsputn(const char *s, std::streamsize n) override {
    const std::lock_guard<std::mutex> hold(lock_);
    writes_.emplace_back(std::this_thread::get_id(),
                         std::string(s, static_cast<std::size_t>(n)));
    return n;
  }
  int_type overflow(int_type c) override {
    const char one = traits_type::to_char_type(c);
    return traits_type::eq_int_type(c, traits_type::eof())
               ? traits_type::not_eof(c)
               : static_cast<int_type>(xsputn(&one, 1));
  }

private:
  std::streambuf *saved_;
  mutable std::mutex lock_;
  std::vector<std::pair<std::thread::id, std::string>> writes_;
};

// Two threads print lines several pieces long at once, each with both
// printers in turn, out of step with the other. What each thread hands to the
// stream, put together, is exactly its own lines in order: the other thread
// never writes into its pieces. Where one thread's pieces fall between the
// other's is not checked; that is the stream's business.
TEST(Printers, InTwoThreadsAtOnceNeitherCorruptsTheOthersLines) {
  const std::vector<int> values = filler(3 * kPiece);
  TestRing ring = TestRing::linked(values);
  constexpr int kLines = 20;

  WritesByThread out;
  std::atomic<int> ready{0};
  const auto printing = [&ready, &ring](bool forwardFirst) {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    for (int i = 0; i < kLines; ++i) {
      (i % 2 == 0) == forwardFirst ? printRingForward(ring[0])
                                   : printRingReverse(ring[0]);
    }
  };
  std::thread one(printing, true);
  std::thread two(printing, false);
  const std::thread::id oneId = one.get_id();
  const std::thread::id twoId = two.get_id();
  one.join();
  two.join();

  std::string oneExpected;
  std::string twoExpected;
  for (int i = 0; i < kLines; ++i) {
    const bool even = i % 2 == 0;
    oneExpected += even ? forwardLine(values) : reverseLine(values);
    twoExpected += even ? reverseLine(values) : forwardLine(values);
  }
  EXPECT_TRUE(out.of(oneId) == oneExpected) << "the first thread's lines";
  EXPECT_TRUE(out.of(twoId) == twoExpected) << "the second thread's lines";
}

#ifdef RING_HAVE_DESCRIPTORS
// File descriptor 1 goes into a pipe while this lives, and a thread of its
// own drains the pipe, so that no write waits for a reader.
class StandardOutputInAPipe : public StandardOutputMoved {
public:
  StandardOutputInAPipe() {
    int ends[2];
#ifdef _WIN32
    // Binary, so that a line end stays one byte.
    const int made = _pipe(ends, 65536, _O_BINARY);
#else
    const int made = pipe(ends);
#endif
    if (made != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    moveTo(ends[1]);
    close(ends[1]);
    reader_ = std::thread([this, in = ends[0]] {
      char chunk[4096];
      for (;;) {
        const auto n = read(in, chunk, sizeof chunk);
        if (n > 0) {
          text_.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          break;
        }
      }
      close(in);
    });
  }
  ~StandardOutputInAPipe() { finish(); }
  StandardOutputInAPipe(const StandardOutputInAPipe &) = delete;
  StandardOutputInAPipe &operator=(const StandardOutputInAPipe &) = delete;

  // Puts file descriptor 1 back, which closes the pipe's last writing end,
  // and returns everything the pipe carried.
  std::string text() {
    finish();
    return text_;
  }

private:
  void finish() {
    if (restore()) {
      reader_.join();
    }
  }

  std::thread reader_;
  std::string text_;
};
#endif

// The same as above, through the real std::cout and stdout into a pipe:
// what the reader gets is lines each written whole by one thread, since
// each line of less than 64 KiB is one write.
TEST(Printers, InTwoThreadsAtOnceWriteEachLineWholeToStandardOutputInAPipe) {
#ifndef RING_HAVE_DESCRIPTORS
  GTEST_SKIP() << "no pipe or dup2 to put standard output into";
#else
  // Several times stdout's own buffer and the pipe's atomic write.
  const std::vector<int> values = filler(kPiece / 4);
  const TestRing ring = TestRing::linked(values);
  constexpr int kLines = 50;

  StandardOutputInAPipe out;
  std::atomic<int> ready{0};
  const auto printing = [&ready, &ring](void (*printer)(const Node *)) {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    for (int i = 0; i < kLines; ++i) {
      printer(ring[0]);
    }
  };
  std::thread forward(printing, printRingForward);
  std::thread reverse(printing, printRingReverse);
  forward.join();
  reverse.join();
  const std::string text = out.text();

  const std::string forwardText = forwardLine(values);
  const std::string reverseText = reverseLine(values);
  int forwardLines = 0;
  int reverseLines = 0;
  int broken = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    const std::string_view line(text.data() + at, end - at);
    forwardLines += static_cast<int>(line == forwardText);
    reverseLines += static_cast<int>(line == reverseText);
    broken += static_cast<int>(line != forwardText && line != reverseText);
    at = end;
  }
  EXPECT_EQ(broken, 0) << "lines of neither thread, in " << text.size()
                       << " bytes";
  EXPECT_EQ(forwardLines, kLines);
  EXPECT_EQ(reverseLines, kLines);
#endif
}

#endif

} // namespace
