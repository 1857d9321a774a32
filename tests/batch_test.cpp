// Each path's batch walk, the scalar one among them, against std::to_chars, on
// batches that take every branch: all below 10, every width and sign in every
// lane, the extremes, and seeded batches of mixed widths. A batch must write
// nothing before its start, and nothing past the room it was promised.
#include "support/batch_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <climits>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ringlib::detail::kBatch;
using ringlib::detail::kBatchRoom;
using ringlib::detail::Path;
using Batch = std::array<int, kBatch>;

std::string expectedOf(const Batch &values) {
  std::string text;
  for (const int value : values) {
    char digits[16];
    text.append(digits, std::to_chars(digits, digits + 16, value).ptr);
    text += ", ";
  }
  return text;
}

class BatchWriter : public testing::TestWithParam<Path> {
protected:
  void SetUp() override {
    const std::string reason = whyNot(GetParam());
    if (!reason.empty()) {
      GTEST_SKIP() << reason;
    }
  }

  // Writes the batch into a guarded room and checks text and guards.
  static void expectWritten(const Batch &values) {
    constexpr std::size_t kGuard = 32;
    std::vector<char> room(kGuard + kBatchRoom + kGuard, '#');
    char *const start = room.data() + kGuard;
    BatchRing ring(GetParam());
    char *const stop = ring.write(start, values);
    ASSERT_NE(stop, nullptr) << "the walk wrote no single batch";
    const std::string expected = expectedOf(values);
    ASSERT_EQ(std::string(start, stop), expected);
    EXPECT_EQ(std::string(room.data(), kGuard), std::string(kGuard, '#'));
    EXPECT_EQ(std::string(start + kBatchRoom, kGuard),
              std::string(kGuard, '#'));
  }
};

TEST_P(BatchWriter, WritesValuesBelowTenAsOneDigitEach) {
  expectWritten({0, 1, 2, 3, 4, 5, 6, 7});
  expectWritten({9, 9, 9, 9, 9, 9, 9, 9});
  expectWritten({0, 0, 0, 0, 0, 0, 0, 0});
}

TEST_P(BatchWriter, WritesANearlyAllDigitBatchInFull) {
  // One value outside 0 to 9 in each lane in turn, 10 and -1 among them.
  for (const int odd : {10, -1, INT_MIN, INT_MAX, 12345}) {
    for (std::size_t lane = 0; lane < kBatch; ++lane) {
      Batch values{3, 1, 4, 1, 5, 9, 2, 6};
      values[lane] = odd;
      expectWritten(values);
    }
  }
}

TEST_P(BatchWriter, WritesEveryWidthAndSignInEveryLane) {
  std::vector<int> edges{INT_MIN, INT_MAX, INT_MIN + 1, -INT_MAX + 1};
  for (long long power = 1; power <= 1000000000; power *= 10) {
    for (const long long v : {power, power - 1, -power, 1 - power}) {
      edges.push_back(static_cast<int>(v));
    }
  }
  for (std::size_t first = 0; first < edges.size(); ++first) {
    Batch values{};
    for (std::size_t lane = 0; lane < kBatch; ++lane) {
      values[lane] = edges[(first + lane * 5) % edges.size()];
    }
    expectWritten(values);
  }
}

// Only eight of the longest items take the last store to the room's end.
TEST_P(BatchWriter, KeepsEightOfTheLongestValuesWithinItsRoom) {
  Batch values{};
  values.fill(INT_MIN);
  expectWritten(values);
  values.fill(-1000000000);
  expectWritten(values);
}

TEST_P(BatchWriter, WritesSeededBatchesOfMixedWidths) {
  std::mt19937 random(20261221U);
  for (int batch = 0; batch < 20000; ++batch) {
    Batch values{};
    for (int &value : values) {
      // Widths from 1 to 10 digits, either sign.
      const auto magnitude =
          static_cast<int>(random() >> (1U + random() % 31U));
      value = random() % 2U == 0 ? magnitude : -magnitude;
    }
    expectWritten(values);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, BatchWriter, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<Path> &info) {
                           return nameOf(info.param);
                         });

// The spellings that RING_SIMD takes, and some that it refuses.
TEST(PathNamed, TakesEachPathInAnyCaseAndSse41WithOrWithoutItsDot) {
  struct Case {
    std::string_view name;
    std::optional<Path> path;
  };
  const Case kCases[] = {
      {"scalar", Path::scalar},  {"SCALAR", Path::scalar},
      {"sse4.1", Path::sse41},   {"sse41", Path::sse41},
      {"SSE4.1", Path::sse41},   {"Sse41", Path::sse41},
      {"avx2", Path::avx2},      {"AVX2", Path::avx2},
      {"", std::nullopt},        {"sse4", std::nullopt},
      {"sse4.1x", std::nullopt}, {"sse4..1", std::nullopt},
      {"avx", std::nullopt},     {"avx512", std::nullopt},
      {" avx2", std::nullopt},   {"scalar.", std::nullopt},
  };
  for (const Case &c : kCases) {
    EXPECT_EQ(ringlib::detail::pathNamed(c.name), c.path)
        << "\"" << c.name << "\"";
  }
}

} // namespace
