// The library's one way of writing a value: plain decimal, never touched by
// the format state or locale of the stream it ends up on.
#ifndef RING_DECIMAL_H
#define RING_DECIMAL_H

#include <charconv>
#include <cstddef>
#include <limits>

namespace ringlib::detail {

// "-2147483648": the most characters a value takes.
constexpr std::ptrdiff_t kLongestDecimal =
    std::numeric_limits<int>::digits10 + 2;

// Precondition: at has room for kLongestDecimal characters.
inline char *writeDecimal(char *at, int value) {
  return std::to_chars(at, at + kLongestDecimal, value).ptr;
}

} // namespace ringlib::detail

#endif
