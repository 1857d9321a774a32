// The printers against two other ways of writing the same line to the same
// sink: the yardstick, a loop that writes the bytes with no stream in
// between, and the plain loop that a user of std::cout would write.
#include "bench/allocation_count.h"
#include "bench/every_width.h"
#include "ring/ring.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <map>
#include <streambuf>
#include <string_view>
#include <vector>

namespace {

// A FILE on /dev/null, and a stream buffer that hands every write straight
// to it, as std::cout's own buffer does with stdout by default. All three
// ways pay for the same fwrite and fflush.
class NullSink : public std::streambuf {
public:
  NullSink() : file_(std::fopen("/dev/null", "w")) {}
  ~NullSink() override { std::fclose(file_); }
  NullSink(const NullSink &) = delete;
  NullSink &operator=(const NullSink &) = delete;

  std::FILE *file() const { return file_; }

protected:
  std::streamsize xsputn(const char *s, std::streamsize n) override {
    return static_cast<std::streamsize>(
        std::fwrite(s, 1, static_cast<std::size_t>(n), file_));
  }
  int_type overflow(int_type c) override {
    return traits_type::eq_int_type(c, traits_type::eof())
               ? traits_type::not_eof(c)
               : std::fputc(c, file_);
  }
  int sync() override { return std::fflush(file_); }

private:
  std::FILE *file_;
};

NullSink &sink() {
  static NullSink instance;
  return instance;
}

// One ring per size, kept for the whole run.
Node *ringOf(std::size_t size) {
  static std::map<std::size_t, Node *> rings;
  Node *&head = rings[size];
  if (head == nullptr) {
    head = ringOfEveryWidth(size);
  }
  return head;
}

// Time per node, and the allocations of one walk after a first one: a
// printer's first walk on a thread may set up what later walks reuse.
template <class Walk> void measure(benchmark::State &state, Walk walk) {
  Node *head = ringOf(static_cast<std::size_t>(state.range(0)));
  std::streambuf *saved = std::cout.rdbuf(&sink());
  walk(head);
  const std::size_t before = allocationCount();
  walk(head);
  const std::size_t allocations = allocationCount() - before;
  for (auto _ : state) {
    walk(head);
  }
  std::cout.rdbuf(saved);
  state.counters["per_node"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
  state.counters["allocs_per_walk"] =
      benchmark::Counter(static_cast<double>(allocations));
}

// The floor: each value formatted with std::to_chars straight into a
// 64 KiB buffer, the buffer given to fwrite whenever the next value might
// not fit, the same null-link test at every node, then the line end and one
// fflush.
void yardstickWalk(const Node *head) {
  constexpr std::size_t kCapacity = std::size_t{64} * 1024;
  constexpr std::ptrdiff_t kLongest = 13; // "-2147483648, "
  static char buffer[kCapacity];
  std::FILE *out = sink().file();
  char *const end = buffer + kCapacity;
  const std::string_view label = "printRingForward(): ";
  char *at = std::copy(label.begin(), label.end(), buffer);
  const Node *temp = head;
  do {
    if (end - at < kLongest) {
      std::fwrite(buffer, 1, static_cast<std::size_t>(at - buffer), out);
      at = buffer;
    }
    at = std::to_chars(at, end, temp->value).ptr;
    *at++ = ',';
    *at++ = ' ';
    if (temp->next == nullptr) {
      break; // never on these rings; the printers make the same test
    }
    temp = temp->next;
  } while (temp != head);
  // The last value may have filled the buffer to its end.
  if (at == end) {
    std::fwrite(buffer, 1, kCapacity, out);
    at = buffer;
  }
  *at++ = '\n';
  std::fwrite(buffer, 1, static_cast<std::size_t>(at - buffer), out);
  std::fflush(out);
}

// What a user of std::cout would write for the same line.
void plainLoopWalk(const Node *head) {
  std::cout << "printRingForward(): ";
  const Node *temp = head;
  do {
    std::cout << temp->value << ", ";
    if (temp->next == nullptr) {
      break;
    }
    temp = temp->next;
  } while (temp != head);
  std::cout << std::endl;
}

void yardstick(benchmark::State &state) { measure(state, yardstickWalk); }

void plainLoop(benchmark::State &state) { measure(state, plainLoopWalk); }

template <void (*print)(const Node *)> void printer(benchmark::State &state) {
  measure(state, print);
}

// With repetitions, the fastest one is the figure least disturbed by the
// rest of the machine.
double fastest(const std::vector<double> &times) {
  return *std::min_element(times.begin(), times.end());
}

void sizes(benchmark::internal::Benchmark *b) {
  for (const long size : {10L, 1000L, 100000L, 1000000L}) {
    b->Arg(size);
  }
  b->Unit(benchmark::kMicrosecond);
  b->ComputeStatistics("min", fastest);
}

} // namespace

BENCHMARK(yardstick)->Apply(sizes);
BENCHMARK(printer<printRingForward>)->Name("printRingForward")->Apply(sizes);
BENCHMARK(printer<printRingReverse>)->Name("printRingReverse")->Apply(sizes);
BENCHMARK(plainLoop)->Apply(sizes);

BENCHMARK_MAIN();
