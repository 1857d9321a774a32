// The printers against the floor for the bytes they write: the same walk
// formatting with std::to_chars into a buffer and handing it to fwrite.
#include "ring/ring.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <streambuf>
#include <string_view>
#include <vector>

// Global operator new calls so far (allocation_count.cpp).
std::size_t allocationCount();

namespace {

// A FILE on /dev/null, and a stream buffer that hands every write straight
// to it, as std::cout's own buffer does with stdout by default. Both the
// printers and the baseline pay for the same fwrite and fflush.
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

// One ring per size, its nodes allocated one by one as any caller would, and
// kept for the whole run.
Node *ringOf(std::size_t size) {
  static std::map<std::size_t, Node *> rings;
  Node *&head = rings[size];
  if (head == nullptr) {
    head = new Node(0);
    Node *tail = head;
    for (std::size_t i = 1; i < size; ++i) {
      tail->next = new Node(static_cast<int>(i));
      tail->next->prev = tail;
      tail = tail->next;
    }
    tail->next = head;
    head->prev = tail;
  }
  return head;
}

// Time per node, and the allocations made by one walk outside the timed loop.
template <class Walk> void measure(benchmark::State &state, Walk walk) {
  Node *head = ringOf(static_cast<std::size_t>(state.range(0)));
  const std::size_t before = allocationCount();
  walk(head);
  const std::size_t allocations = allocationCount() - before;
  for (auto _ : state) {
    walk(head);
  }
  state.counters["per_node"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
  state.counters["allocs_per_walk"] =
      benchmark::Counter(static_cast<double>(allocations));
}

template <void (*print)(Node *)> void printer(benchmark::State &state) {
  std::streambuf *saved = std::cout.rdbuf(&sink());
  measure(state, print);
  std::cout.rdbuf(saved);
}

void baselineWalk(const Node *head) {
  std::FILE *out = sink().file();
  char buf[4096];
  const std::string_view label = "printRingForward(): ";
  std::memcpy(buf, label.data(), label.size());
  std::size_t used = label.size();
  const Node *temp = head;
  do {
    if (sizeof buf - used < 13) {
      std::fwrite(buf, 1, used, out);
      used = 0;
    }
    char *end = std::to_chars(buf + used, buf + sizeof buf, temp->value).ptr;
    end[0] = ',';
    end[1] = ' ';
    used = static_cast<std::size_t>(end + 2 - buf);
    temp = temp->next;
  } while (temp != head);
  buf[used++] = '\n'; // room for a value was kept, so one byte is left
  std::fwrite(buf, 1, used, out);
  std::fflush(out);
}

void baseline(benchmark::State &state) { measure(state, baselineWalk); }

void sizes(benchmark::internal::Benchmark *b) {
  for (const long size : {10L, 1000L, 1000000L, 10000000L}) {
    b->Arg(size);
  }
  b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(baseline)->Apply(sizes);
BENCHMARK(printer<printRingForward>)->Name("printRingForward")->Apply(sizes);
BENCHMARK(printer<printRingReverse>)->Name("printRingReverse")->Apply(sizes);

BENCHMARK_MAIN();
