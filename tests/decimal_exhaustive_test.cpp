// The formatter, and each path's batch walk (the vector paths' batch
// writers, the scalar path's walk one value at a time), against std::to_chars
// on every int, in as many threads as the machine has. Too slow for the
// everyday suite: it carries the label "exhaustive" and runs on its own (see
// tests/CMakeLists.txt).
#include "ring/decimal.h"
#include "support/batch_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using ringlib::detail::kBatch;
using ringlib::detail::kBatchRoom;
using ringlib::detail::kLongestDecimal;
using ringlib::detail::Path;
using ringlib::detail::writeDecimal;

using Batch = std::array<int, kBatch>;

// A vector path's batch walk, or, with no path, writeDecimal on each value.
struct Writer {
  std::string name;
  std::optional<Path> path;
};

struct Mismatch {
  std::int64_t count = 0;
  int first = 0;
  std::string ours;
  std::string theirs;
};

// The batch as to_chars writes it.
std::string_view theirText(char *at, const Batch &values) {
  char *const start = at;
  for (const int value : values) {
    at = std::to_chars(at, at + kLongestDecimal, value).ptr;
    *at++ = ',';
    *at++ = ' ';
  }
  return {start, static_cast<std::size_t>(at - start)};
}

char *writeEachDecimal(char *at, const Batch &values) {
  for (const int value : values) {
    at = writeDecimal(at, value);
    *at++ = ',';
    *at++ = ' ';
  }
  return at;
}

// Every batch of consecutive values from first to last, both included, by
// each writer; to_chars writes each batch once for all of them.
std::vector<Mismatch> compareRange(std::int64_t first, std::int64_t last,
                                   const std::vector<Writer> &writers) {
  std::vector<Mismatch> found(writers.size());
  std::vector<BatchRing> rings;
  rings.reserve(writers.size());
  for (const Writer &writer : writers) {
    rings.emplace_back(writer.path.value_or(Path::scalar));
  }
  char ours[kBatchRoom];
  char theirs[kBatchRoom];
  Batch values{};
  for (std::int64_t v = first; v <= last; v += kBatch) {
    for (int i = 0; i < kBatch; ++i) {
      values[static_cast<std::size_t>(i)] = static_cast<int>(v + i);
    }
    const std::string_view expected = theirText(theirs, values);
    for (std::size_t w = 0; w < writers.size(); ++w) {
      const char *const end = writers[w].path ? rings[w].write(ours, values)
                                              : writeEachDecimal(ours, values);
      const std::string_view got(
          ours, end == nullptr ? 0 : static_cast<std::size_t>(end - ours));
      Mismatch &m = found[w];
      if (got != expected && m.count++ == 0) {
        m.first = values[0];
        m.ours = got;
        m.theirs = expected;
      }
    }
  }
  return found;
}

// Every int, split over the machine's threads in runs of whole batches.
void expectAgreementOnEveryInt(const std::vector<Writer> &writers) {
  const std::int64_t lowest = INT32_MIN;
  const std::int64_t batches = (std::int64_t{1} << 32) / kBatch;
  const auto threads = static_cast<std::int64_t>(
      std::max(1U, std::thread::hardware_concurrency()));
  std::vector<std::vector<Mismatch>> found(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (std::int64_t t = 0; t < threads; ++t) {
    const std::int64_t first = lowest + batches * t / threads * kBatch;
    const std::int64_t last = lowest + batches * (t + 1) / threads * kBatch - 1;
    workers.emplace_back([&found, &writers, t, first, last] {
      found[static_cast<std::size_t>(t)] = compareRange(first, last, writers);
    });
  }
  for (std::thread &worker : workers) {
    worker.join();
  }
  for (std::size_t w = 0; w < writers.size(); ++w) {
    std::int64_t total = 0;
    for (const std::vector<Mismatch> &inThread : found) {
      const Mismatch &m = inThread[w];
      total += m.count;
      if (m.count != 0) {
        ADD_FAILURE() << writers[w].name << ": " << m.count
                      << " batches differ in one thread's range; the first, "
                      << "from " << m.first << ", gave \"" << m.ours
                      << "\" where to_chars gave \"" << m.theirs << "\"";
      }
    }
    EXPECT_EQ(total, 0) << writers[w].name;
  }
}

// A path that the processor lacks makes the test end skipped, once the
// others have been compared, so that ctest's summary shows what went unchecked.
TEST(Exhaustive, TheFormatterAndEachPathAgreeWithToCharsOnEveryInt) {
  std::vector<Writer> writers{{"writeDecimal", std::nullopt}};
  std::string untested;
  for (const Path path : kPaths) {
    const std::string reason = whyNot(path);
    if (reason.empty()) {
      writers.push_back({nameOf(path), path});
    } else {
      untested += reason + "; ";
    }
  }
  expectAgreementOnEveryInt(writers);
  if (!untested.empty()) {
    GTEST_SKIP() << untested;
  }
}

} // namespace
