// The formatter at every edge of its code: each digit count's first and last
// value of either sign, the one-digit path's edges, and INT_MIN, whose
// magnitude is no int. Every expected text is written out here, not made by
// another formatter.
#include "ring/decimal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using ringlib::detail::kLongestDecimal;
using ringlib::detail::writeDecimal;

struct Case {
  int value;
  std::string_view text;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.text; }

const Case kCases[] = {
    {0, "0"},
    {1, "1"},
    {-1, "-1"},
    {9, "9"},
    {-9, "-9"},
    {10, "10"},
    {-10, "-10"},
    {99, "99"},
    {-99, "-99"},
    {100, "100"},
    {-100, "-100"},
    {999, "999"},
    {-999, "-999"},
    {1000, "1000"},
    {-1000, "-1000"},
    {9999, "9999"},
    {-9999, "-9999"},
    {10000, "10000"},
    {-10000, "-10000"},
    {99999, "99999"},
    {-99999, "-99999"},
    {100000, "100000"},
    {-100000, "-100000"},
    {999999, "999999"},
    {-999999, "-999999"},
    {1000000, "1000000"},
    {-1000000, "-1000000"},
    {9999999, "9999999"},
    {-9999999, "-9999999"},
    {10000000, "10000000"},
    {-10000000, "-10000000"},
    {99999999, "99999999"},
    {-99999999, "-99999999"},
    {100000000, "100000000"},
    {-100000000, "-100000000"},
    {999999999, "999999999"},
    {-999999999, "-999999999"},
    {1000000000, "1000000000"},
    {-1000000000, "-1000000000"},
    // Every digit in every place, and zeros inside a number.
    {1234567890, "1234567890"},
    {-987654321, "-987654321"},
    {1000000001, "1000000001"},
    {2000000000, "2000000000"},
    {100010001, "100010001"},
    {-20304050, "-20304050"},
    {INT_MAX, "2147483647"},
    {INT_MIN + 1, "-2147483647"},
    {INT_MIN, "-2147483648"},
};

class Decimal : public testing::TestWithParam<Case> {};

// The value goes at the very end of a buffer with room for exactly
// kLongestDecimal characters: AddressSanitizer sees a write past it, and
// the guard bytes after the room show one in any build.
TEST_P(Decimal, WritesTheTextAndEndsRightAfterItWithinItsRoom) {
  constexpr std::size_t kGuard = 8;
  constexpr auto kRoom = static_cast<std::size_t>(kLongestDecimal);
  const std::string guard(kGuard, '#');
  std::string buffer(kRoom + kGuard, '#');
  const auto length = static_cast<std::ptrdiff_t>(GetParam().text.size());
  const char *end = writeDecimal(buffer.data(), GetParam().value);
  ASSERT_EQ(end - buffer.data(), length);
  EXPECT_EQ(buffer.substr(0, GetParam().text.size()), GetParam().text);
  EXPECT_EQ(buffer.substr(kRoom), guard);

  const auto exact = std::make_unique<char[]>(kRoom);
  end = writeDecimal(exact.get(), GetParam().value);
  ASSERT_EQ(end - exact.get(), length);
  EXPECT_EQ(std::string_view(exact.get(), GetParam().text.size()),
            GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(EveryDigitCountEdge, Decimal,
                         testing::ValuesIn(kCases));

// What the printers do: one value after another, each over the scratch
// that the one before left past its end.
TEST(Decimal, ValuesWrittenOneAfterAnotherReadBackInOrder) {
  std::string expected;
  std::string buffer(std::size(kCases) * 12 + kLongestDecimal, '#');
  char *at = buffer.data();
  for (const Case &c : kCases) {
    at = writeDecimal(at, c.value);
    *at++ = ' ';
    expected.append(c.text).append(" ");
  }
  EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(at - buffer.data())),
            expected);
}

} // namespace
