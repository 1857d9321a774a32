// The formatter against std::to_chars on every int, in as many threads as
// the machine has. Too slow for the everyday suite: it carries the label
// "exhaustive" and runs on its own (see tests/CMakeLists.txt).
#include "ring/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using ringlib::detail::kLongestDecimal;
using ringlib::detail::writeDecimal;

struct Mismatch {
  std::int64_t count = 0;
  std::int64_t first = 0;
  std::string ours;
  std::string theirs;
};

// Every value from first to last, both included.
Mismatch compareRange(std::int64_t first, std::int64_t last) {
  Mismatch mismatch;
  char ours[kLongestDecimal];
  char theirs[kLongestDecimal];
  for (std::int64_t v = first; v <= last; ++v) {
    const int value = static_cast<int>(v);
    const char *ourEnd = writeDecimal(ours, value);
    const char *theirEnd =
        std::to_chars(theirs, theirs + kLongestDecimal, value).ptr;
    const std::string_view a(ours, static_cast<std::size_t>(ourEnd - ours));
    const std::string_view b(theirs,
                             static_cast<std::size_t>(theirEnd - theirs));
    if (a != b && mismatch.count++ == 0) {
      mismatch.first = v;
      mismatch.ours = a;
      mismatch.theirs = b;
    }
  }
  return mismatch;
}

TEST(DecimalExhaustive, AgreesWithToCharsOnEveryInt) {
  const std::int64_t lowest = INT32_MIN;
  const std::int64_t span = std::int64_t{1} << 32;
  const auto threads = static_cast<std::int64_t>(
      std::max(1U, std::thread::hardware_concurrency()));
  std::vector<Mismatch> found(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (std::int64_t t = 0; t < threads; ++t) {
    const std::int64_t first = lowest + span * t / threads;
    const std::int64_t last = lowest + span * (t + 1) / threads - 1;
    workers.emplace_back([&found, t, first, last] {
      found[static_cast<std::size_t>(t)] = compareRange(first, last);
    });
  }
  for (std::thread &worker : workers) {
    worker.join();
  }
  std::int64_t total = 0;
  for (const Mismatch &m : found) {
    total += m.count;
    if (m.count != 0) {
      ADD_FAILURE() << m.count << " values differ in one thread's range; the "
                    << "first, " << m.first << ", gave \"" << m.ours
                    << "\" where to_chars gave \"" << m.theirs << "\"";
    }
  }
  EXPECT_EQ(total, 0);
}

} // namespace
