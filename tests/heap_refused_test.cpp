// The printers and deleteNode with global operator new watched: counting
// every request, or refusing every one as an exhausted heap would.
#include "ring/ring.h"
#include "tests/support/console.h"
#include "tests/support/sanitizers.h"
#include "tests/support/test_ring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// ThreadSanitizer's runtime defines operator new itself, and a Windows DLL
// calls its own runtime's: neither can be replaced from here.
#if defined(RING_THREAD_SANITIZER)
#define RING_SKIP_UNLESS_THE_HEAP_IS_WATCHED()                                 \
  GTEST_SKIP() << "ThreadSanitizer's runtime owns operator new"
#elif defined(_WIN32) && defined(RING_SHARED)
#define RING_SKIP_UNLESS_THE_HEAP_IS_WATCHED()                                 \
  GTEST_SKIP() << "a program cannot replace the operator new of a Windows DLL"
#else
#define RING_SKIP_UNLESS_THE_HEAP_IS_WATCHED() static_cast<void>(0)
#define RING_WATCH_THE_HEAP 1
#endif

namespace {

// What operator new and delete do while a WatchedHeap lives.
struct Watch {
  bool on = false;
  bool refusing = false;
  std::size_t requests = 0;
  const void *block = nullptr;
  int blockReleases = 0;
};

Watch watch;

// Counts the requests for memory while it lives, and the releases of block;
// with refuse, every request fails.
class WatchedHeap {
public:
  explicit WatchedHeap(bool refuse, const void *block = nullptr)
      : watch_(watch) {
    watch_ = Watch{true, refuse, 0, block, 0};
  }
  ~WatchedHeap() { watch_.on = false; }
  WatchedHeap(const WatchedHeap &) = delete;
  WatchedHeap &operator=(const WatchedHeap &) = delete;

  std::size_t requests() const { return watch_.requests; }
  int releasesOfTheBlock() const { return watch_.blockReleases; }

private:
  Watch &watch_;
};

} // namespace

#ifdef RING_WATCH_THE_HEAP
namespace {

// Null when refused.
void *request(std::size_t size) {
  if (watch.on) {
    ++watch.requests;
    if (watch.refusing) {
      return nullptr;
    }
  }
  return std::malloc(size == 0 ? 1 : size);
}

void release(void *memory) {
  if (watch.on && memory != nullptr && memory == watch.block) {
    ++watch.blockReleases;
  }
  std::free(memory);
}

} // namespace

void *operator new(std::size_t size) {
  if (void *memory = request(size)) {
    return memory;
  }
#ifdef __cpp_exceptions
  throw std::bad_alloc();
#else
  std::abort();
#endif
}

void *operator new[](std::size_t size) { return operator new(size); }

void *operator new(std::size_t size, const std::nothrow_t & /*tag*/) noexcept {
  return request(size);
}

void *operator new[](std::size_t size,
                     const std::nothrow_t & /*tag*/) noexcept {
  return request(size);
}

void operator delete(void *memory) noexcept { release(memory); }
void operator delete[](void *memory) noexcept { release(memory); }
void operator delete(void *memory, std::size_t /*size*/) noexcept {
  release(memory);
}
void operator delete[](void *memory, std::size_t /*size*/) noexcept {
  release(memory);
}
void operator delete(void *memory, const std::nothrow_t & /*tag*/) noexcept {
  release(memory);
}
void operator delete[](void *memory, const std::nothrow_t & /*tag*/) noexcept {
  release(memory);
}
#endif

namespace {

// The line lengths the printers promise: up to kShortLine bytes on the
// stack, longer ones in pieces of kPiece from the heap, or of kShortLine
// without it.
constexpr std::size_t kShortLine = 512;
constexpr std::size_t kPiece = std::size_t{64} * 1024;

// Values of every width in turn whose forward line takes exactly bytes, at
// least 27; the last two make up the rest.
std::vector<int> valuesForALineOf(std::size_t bytes) {
  std::size_t left = bytes - kForwardLabel.size() - 1;
  std::vector<int> values;
  for (std::size_t i = 0; left > 26; ++i) {
    values.push_back(valueOfWidth(1 + i % 11, i % 2 == 0));
    left -= decimalText(values.back()).size() + 2;
  }
  for (const std::size_t item : {left / 2, left - left / 2}) {
    values.push_back(valueOfWidth(item - 2, false));
  }
  return values;
}

std::vector<int> everyWidth(std::size_t nodes) {
  std::vector<int> values;
  for (std::size_t i = 0; i < nodes; ++i) {
    values.push_back(valueOfWidth(1 + i % 11, i % 3 == 0));
  }
  return values;
}

// Runs call and answers whether it threw. Built without exceptions, a throw
// ends the program instead, which fails the test all the same.
template <typename Call> bool throws(Call &&call) {
#ifdef __cpp_exceptions
  try {
    call();
  } catch (...) {
    return true;
  }
#else
  call();
#endif
  return false;
}

// A line printed while the heap is watched, with everything the capture
// needs taken beforehand.
struct Printed {
  std::string text;
  std::vector<std::size_t> writes;
  std::size_t requests;
  bool threw;
};

Printed print(void (*printer)(const Node *), const TestRing &ring,
              bool refuse) {
  CapturedOutput out;
  out.reserve(std::size_t{16} * ring.size() + 64, ring.size() + 1, 1);
  Printed printed{};
  {
    const WatchedHeap heap(refuse);
    printed.threw = throws([&] { printer(ring[0]); });
    printed.requests = heap.requests();
  }
  printed.text = out.text();
  printed.writes = out.writes();
  return printed;
}

struct ShortLine {
  const char *name;
  std::vector<int> values;
  std::size_t requests;
};

void PrintTo(const ShortLine &line, std::ostream *os) { *os << line.name; }

class ShortLines : public testing::TestWithParam<ShortLine> {};

TEST_P(ShortLines, TakeNoMemoryUpToTheShortLineAndOneLongPieceBeyondIt) {
  RING_SKIP_UNLESS_THE_HEAP_IS_WATCHED();
  const TestRing ring = TestRing::linked(GetParam().values);
  const Printed forward = print(printRingForward, ring, false);
  EXPECT_EQ(forward.text, forwardLine(GetParam().values));
  EXPECT_EQ(forward.requests, GetParam().requests);
  const Printed reverse = print(printRingReverse, ring, false);
  EXPECT_EQ(reverse.text, reverseLine(GetParam().values));
  EXPECT_EQ(reverse.requests, GetParam().requests);
}

INSTANTIATE_TEST_SUITE_P(
    Printers, ShortLines,
    testing::Values(
        ShortLine{"TheDemosRing", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
        ShortLine{"ALineThatFillsTheShortPieceExactly",
                  valuesForALineOf(kShortLine), 0},
        ShortLine{"ALineOneByteLonger", valuesForALineOf(kShortLine + 1), 1}),
    testing::PrintToStringParamName());

// A 20,000-node line is about 150 KiB: with the heap, two whole pieces of
// 64 KiB and the rest; without it, pieces of the short line's size. A line
// of the longest values only comes to each piece's end in every way a
// value's 13 bytes can.
struct Heap {
  const char *name;
  bool refused;
  std::size_t piece;
};

void PrintTo(const Heap &heap, std::ostream *os) { *os << heap.name; }

class LongLineWithTheHeap : public testing::TestWithParam<Heap> {};

TEST_P(LongLineWithTheHeap, ComesOutWholeAndExactInPiecesAndThrowsNothing) {
  RING_SKIP_UNLESS_THE_HEAP_IS_WATCHED();
  for (const std::vector<int> &values :
       {everyWidth(20000), std::vector<int>(6000, INT_MIN)}) {
    const TestRing ring = TestRing::linked(values);
    const struct {
      void (*print)(const Node *);
      std::string line;
    } kPrinters[] = {{printRingForward, forwardLine(values)},
                     {printRingReverse, reverseLine(values)}};
    for (const auto &[printer, expected] : kPrinters) {
      const Printed printed = print(printer, ring, GetParam().refused);
      EXPECT_FALSE(printed.threw);
      EXPECT_TRUE(printed.text == expected) << printed.text.size() << " bytes, "
                                            << expected.size() << " expected";
      EXPECT_EQ(printed.writes.size(),
                (expected.size() + GetParam().piece - 1) / GetParam().piece);
      for (std::size_t i = 0; i + 1 < printed.writes.size(); ++i) {
        EXPECT_EQ(printed.writes[i], GetParam().piece) << "write " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Printers, LongLineWithTheHeap,
                         testing::Values(Heap{"Given", false, kPiece},
                                         Heap{"Refused", true, kShortLine}),
                         testing::PrintToStringParamName());

TEST(DeleteNode, RemovesTheNodeNormallyWithEveryRequestForMemoryRefused) {
  RING_SKIP_UNLESS_THE_HEAP_IS_WATCHED();
  // Long enough that the remaining ring's lines outgrow the short line.
  const std::vector<int> values = everyWidth(20000);
  TestRing ring = TestRing::linked(values);
  Node *const removed = ring[0];
  const std::vector<int> remaining(values.begin() + 1, values.end());
  const std::string expected = removalLines(values[0], remaining);
  TypedInput typed("x\n");
  CapturedOutput out;
  out.reserve(expected.size(), expected.size() / kShortLine + 16, 8);

  Node *result = nullptr;
  bool threw = false;
  int releases = 0;
  {
    const WatchedHeap heap(true, removed);
    threw = throws([&] { result = deleteNode(removed); });
    releases = heap.releasesOfTheBlock();
  }
  if (releases > 0) {
    ring.forget(removed);
  }

  EXPECT_FALSE(threw);
  EXPECT_EQ(result, ring[0]);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(out.text() == expected)
      << out.text().size() << " bytes, " << expected.size() << " expected";
  EXPECT_EQ(wellFormedValues(result, remaining.size()), remaining);
  EXPECT_EQ(typed.unread(), "\n");
}

} // namespace
