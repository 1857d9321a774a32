// The formatter, and each vector path's batch writer, against std::to_chars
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

struct Mismatch {
  std::int64_t count = 0;
  std::int64_t first = 0;
  std::string ours;
  std::string theirs;
};

// What to_chars writes for count values from first on, each followed by
// separator.
std::string_view theirText(char *at, std::int64_t first, int count,
                           std::string_view separator) {
  char *const start = at;
  for (int i = 0; i < count; ++i) {
    at = std::to_chars(at, at + kLongestDecimal, static_cast<int>(first + i))
             .ptr;
    at = std::copy(separator.begin(), separator.end(), at);
  }
  return {start, static_cast<std::size_t>(at - start)};
}

// Every value from first to last, both included, count at a time: write
// puts count values from a given one at a given place and returns the end.
template <class Write>
Mismatch compareRange(std::int64_t first, std::int64_t last, int count,
                      std::string_view separator, Write write) {
  Mismatch mismatch;
  char ours[kBatchRoom];
  char theirs[kBatchRoom];
  for (std::int64_t v = first; v <= last; v += count) {
    const std::string_view a(ours,
                             static_cast<std::size_t>(write(ours, v) - ours));
    const std::string_view b = theirText(theirs, v, count, separator);
    if (a != b && mismatch.count++ == 0) {
      mismatch.first = v;
      mismatch.ours = a;
      mismatch.theirs = b;
    }
  }
  return mismatch;
}

// Every int, split over the machine's threads in runs of a multiple of
// count values.
template <class Write>
void expectAgreementOnEveryInt(int count, std::string_view separator,
                               Write write) {
  const std::int64_t lowest = INT32_MIN;
  const std::int64_t runs = (std::int64_t{1} << 32) / count;
  const auto threads = static_cast<std::int64_t>(
      std::max(1U, std::thread::hardware_concurrency()));
  std::vector<Mismatch> found(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (std::int64_t t = 0; t < threads; ++t) {
    const std::int64_t first = lowest + runs * t / threads * count;
    const std::int64_t last = lowest + runs * (t + 1) / threads * count - 1;
    workers.emplace_back([&found, t, first, last, count, separator, write] {
      found[static_cast<std::size_t>(t)] =
          compareRange(first, last, count, separator, write);
    });
  }
  for (std::thread &worker : workers) {
    worker.join();
  }
  std::int64_t total = 0;
  for (const Mismatch &m : found) {
    total += m.count;
    if (m.count != 0) {
      ADD_FAILURE() << m.count << " writes differ in one thread's range; the "
                    << "first, from " << m.first << ", gave \"" << m.ours
                    << "\" where to_chars gave \"" << m.theirs << "\"";
    }
  }
  EXPECT_EQ(total, 0);
}

TEST(DecimalExhaustive, AgreesWithToCharsOnEveryInt) {
  expectAgreementOnEveryInt(1, "", [](char *at, std::int64_t v) {
    return writeDecimal(at, static_cast<int>(v));
  });
}

class BatchExhaustive : public testing::TestWithParam<Path> {};

TEST_P(BatchExhaustive, AgreesWithToCharsOnEveryInt) {
  const Path path = GetParam();
  const std::string reason = whyNot(path);
  if (!reason.empty()) {
    GTEST_SKIP() << reason;
  }
  expectAgreementOnEveryInt(kBatch, ", ", [path](char *at, std::int64_t v) {
    std::array<int, kBatch> values{};
    for (int i = 0; i < kBatch; ++i) {
      values[static_cast<std::size_t>(i)] = static_cast<int>(v + i);
    }
    return writeBatch(path, at, values);
  });
}

INSTANTIATE_TEST_SUITE_P(Paths, BatchExhaustive,
                         testing::ValuesIn(kVectorPaths),
                         [](const testing::TestParamInfo<Path> &info) {
                           return nameOf(info.param);
                         });

} // namespace
