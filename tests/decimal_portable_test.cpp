// The formatter as a compiler without the GNU builtins builds it, its bit
// count by plain arithmetic, checked against std::to_chars.
#include "ring/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using ringlib::detail::CountedBitLength;
using ringlib::detail::kLongestDecimal;

std::string ours(int value) {
  // Not what theirs() left in the same stack slot, which could stand in for
  // a byte that was never written.
  char text[kLongestDecimal];
  std::fill(std::begin(text), std::end(text), '#');
  return {text, ringlib::detail::writeDecimal<CountedBitLength>(text, value)};
}

std::string theirs(int value) {
  char text[kLongestDecimal];
  return {text, std::to_chars(text, text + kLongestDecimal, value).ptr};
}

// Each value and its negation.
void addBothSigns(std::vector<int> &values, std::int64_t magnitude) {
  if (magnitude <= INT_MAX) {
    values.push_back(static_cast<int>(magnitude));
  }
  if (-magnitude >= INT_MIN) {
    values.push_back(static_cast<int>(-magnitude));
  }
}

// Where the digit count and the bit count change: 10^k - 1, 10^k, 10^k + 1,
// 2^k - 1, 2^k and 2^k + 1, of either sign, and the ends of int.
std::vector<int> edges() {
  std::vector<int> values{INT_MIN, INT_MIN + 1, INT_MAX};
  for (std::int64_t power = 1; power <= INT_MAX; power *= 10) {
    for (std::int64_t near = power - 1; near <= power + 1; ++near) {
      addBothSigns(values, near);
    }
  }
  for (int bits = 0; bits <= 31; ++bits) {
    const std::int64_t power = std::int64_t{1} << bits;
    for (std::int64_t near = power - 1; near <= power + 1; ++near) {
      addBothSigns(values, near);
    }
  }
  return values;
}

TEST(DecimalPortable, AgreesWithToCharsWhereDigitAndBitCountsChange) {
  for (const int value : edges()) {
    EXPECT_EQ(ours(value), theirs(value)) << "value " << value;
  }
}

// Any int divided by 2^k, k drawn too: every bit length and both signs are
// met about equally often, where most of int is ten digits long.
TEST(DecimalPortable, AgreesWithToCharsOnPseudoRandomValuesOfEveryWidth) {
  std::mt19937 generator(20261221);
  std::uniform_int_distribution<int> anyInt(INT_MIN, INT_MAX);
  std::uniform_int_distribution<int> anyShift(0, 31);
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    const int value = static_cast<int>(
        anyInt(generator) / (std::int64_t{1} << anyShift(generator)));
    if (ours(value) != theirs(value) && mismatches++ < 10) {
      ADD_FAILURE() << "value " << value << ": \"" << ours(value)
                    << "\", to_chars \"" << theirs(value) << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

} // namespace
