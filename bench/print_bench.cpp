// The printers against other ways of writing the same line to the same sink:
// two yardsticks, loops that format each value with std::to_chars or with
// fmt::format_int and write the bytes with no stream in between; the plain
// loop that a user of std::cout would write; and two floors, the walk alone
// and the write alone.
//
//   print_bench [--sizes=10,1000,...] [--mixes=widths,uniform,digits]
//               [--layouts=order,shuffled] [Google Benchmark options]
//               >/dev/null
//
// Each benchmark is named way/mix/layout/nodes.
#include "bench/allocation_count.h"
#include "bench/value_mix.h"
#include "ring/ring.h"

#include <benchmark/benchmark.h>
#ifdef RING_BENCH_HAVE_FMT
#include <fmt/format.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <streambuf>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// Every way writes its lines to standard output, std::cout's own buffer or
// stdout itself, which the scripts send to /dev/null: every way pays for the
// same fwrite and fflush, and the printers meet std::cout as a program's
// first print does. The report goes to standard error.
struct Ring {
  Mix mix;
  Layout layout;
  std::size_t size;
};

// One ring per mix, layout and size, kept for the whole run.
Node *headOf(const Ring &ring) {
  static std::map<std::tuple<Mix, Layout, std::size_t>, Node *> rings;
  Node *&head = rings[{ring.mix, ring.layout, ring.size}];
  if (head == nullptr) {
    head = ringOf(ring.mix, ring.layout, ring.size);
  }
  return head;
}

// Time per node, and the allocations of one walk after a first one: a
// printer's first walk on a thread may set up what later walks reuse.
template <class Walk>
void measure(benchmark::State &state, const Ring &ring, Walk walk) {
  Node *head = headOf(ring);
  walk(head);
  const std::size_t before = allocationCount();
  walk(head);
  const std::size_t allocations = allocationCount() - before;
  for (auto _ : state) {
    walk(head);
  }
  state.counters["per_node"] =
      benchmark::Counter(static_cast<double>(ring.size),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
  state.counters["allocs_per_walk"] =
      benchmark::Counter(static_cast<double>(allocations));
}

constexpr std::size_t kCapacity = std::size_t{64} * 1024;
constexpr std::ptrdiff_t kLongest = 13; // "-2147483648, "

// A yardstick: each value formatted by format straight into a 64 KiB
// buffer, the buffer given to fwrite whenever the next value might not fit,
// the same null-link test at every node, then the line end and one fflush.
template <class Format> void yardstickWalk(const Node *head, Format format) {
  static char buffer[kCapacity];
  std::FILE *out = stdout;
  char *const end = buffer + kCapacity;
  const std::string_view label = "printRingForward(): ";
  char *at = std::copy(label.begin(), label.end(), buffer);
  const Node *temp = head;
  do {
    if (end - at < kLongest) {
      std::fwrite(buffer, 1, static_cast<std::size_t>(at - buffer), out);
      at = buffer;
    }
    at = format(at, end, temp->value);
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

void toCharsWalk(const Node *head) {
  yardstickWalk(head, [](char *at, char *end, int value) {
    return std::to_chars(at, end, value).ptr;
  });
}

#ifdef RING_BENCH_HAVE_FMT
void formatIntWalk(const Node *head) {
  yardstickWalk(head, [](char *at, char * /*end*/, int value) {
    const fmt::format_int text(value);
    return std::copy_n(text.data(), text.size(), at);
  });
}
#endif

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

// A floor: the walk alone, following next and reading each value, with the
// same null-link test and nothing written.
void walkAloneWalk(const Node *head) {
  unsigned seen = 0;
  const Node *temp = head;
  do {
    seen += static_cast<unsigned>(temp->value);
    if (temp->next == nullptr) {
      break;
    }
    temp = temp->next;
  } while (temp != head);
  benchmark::DoNotOptimize(seen);
}

// The bytes of the printed line, counted once.
std::size_t lineLength(const Node *head) {
  std::size_t length = std::string_view("printRingForward(): \n").size();
  const Node *temp = head;
  do {
    char digits[kLongest];
    length += static_cast<std::size_t>(
                  std::to_chars(digits, digits + kLongest, temp->value).ptr -
                  digits) +
              2;
    temp = temp->next;
  } while (temp != head);
  return length;
}

// The other floor: as many bytes as the line, handed to fwrite in pieces
// of 64 KiB, then one fflush.
void writeAlone(benchmark::State &state, const Ring &ring) {
  static char buffer[kCapacity];
  std::memset(buffer, '7', sizeof buffer);
  const std::size_t length = lineLength(headOf(ring));
  measure(state, ring, [length](const Node *) {
    std::FILE *out = stdout;
    for (std::size_t left = length; left > 0;) {
      const std::size_t piece = std::min(left, kCapacity);
      std::fwrite(buffer, 1, piece, out);
      left -= piece;
    }
    std::fflush(out);
  });
}

// With repetitions, the fastest one is the figure least disturbed by the
// rest of the machine.
double fastest(const std::vector<double> &times) {
  return *std::min_element(times.begin(), times.end());
}

// The value after name= in a --name=a,b,c option, split at the commas;
// fallback when the option is missing. The option is taken out of argv.
std::vector<std::string> listOption(int &argc, char **argv,
                                    std::string_view name,
                                    std::vector<std::string> fallback) {
  const std::string prefix = "--" + std::string(name) + "=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, prefix.size()) != prefix) {
      continue;
    }
    std::vector<std::string> items;
    std::string_view rest = arg.substr(prefix.size());
    while (!rest.empty()) {
      const std::size_t comma = std::min(rest.find(','), rest.size());
      items.emplace_back(rest.substr(0, comma));
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    std::copy(argv + i + 1, argv + argc + 1, argv + i);
    --argc;
    return items;
  }
  return fallback;
}

template <class Run>
void add(const std::string &way, const Ring &ring, Run run) {
  const std::string name = way + "/" + std::string(nameOf(ring.mix)) + "/" +
                           std::string(nameOf(ring.layout));
  benchmark::RegisterBenchmark(
      name.c_str(), [ring, run](benchmark::State &state) { run(state, ring); })
      ->Arg(static_cast<long>(ring.size))
      ->Unit(benchmark::kMicrosecond)
      ->ComputeStatistics("min", fastest);
}

template <void (*walk)(const Node *)>
void run(benchmark::State &state, const Ring &ring) {
  measure(state, ring, walk);
}

void addEvery(const Ring &ring) {
  add("toChars", ring, run<toCharsWalk>);
#ifdef RING_BENCH_HAVE_FMT
  add("formatInt", ring, run<formatIntWalk>);
#endif
  add("printRingForward", ring, run<printRingForward>);
  add("printRingReverse", ring, run<printRingReverse>);
  add("plainLoop", ring, run<plainLoopWalk>);
  add("walkAlone", ring, run<walkAloneWalk>);
  add("writeAlone", ring, writeAlone);
}

} // namespace

int main(int argc, char **argv) {
  const auto sizes =
      listOption(argc, argv, "sizes", {"10", "1000", "100000", "1000000"});
  const auto mixes =
      listOption(argc, argv, "mixes", {"widths", "uniform", "digits"});
  const auto layouts = listOption(argc, argv, "layouts", {"order"});
  for (const std::string &layoutName : layouts) {
    for (const std::string &mixName : mixes) {
      for (const std::string &size : sizes) {
        Ring ring{Mix::widths, Layout::ringOrder,
                  std::strtoul(size.c_str(), nullptr, 10)};
        for (const Mix mix : {Mix::widths, Mix::uniform, Mix::digits}) {
          if (nameOf(mix) == mixName) {
            ring.mix = mix;
          }
        }
        ring.layout =
            layoutName == "shuffled" ? Layout::shuffled : Layout::ringOrder;
        addEvery(ring);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::ConsoleReporter report;
  report.SetOutputStream(&std::cerr);
  report.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&report);
  benchmark::Shutdown();
  return 0;
}
