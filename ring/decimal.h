// The library's one way of writing a value: plain decimal, never touched by
// the format state or locale of the stream it ends up on, with no branch on
// the sign or, past one digit, on the width.
#ifndef RING_DECIMAL_H
#define RING_DECIMAL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__BYTE_ORDER__)
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define RING_DECIMAL_LITTLE_ENDIAN 1
#elif __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define RING_DECIMAL_LITTLE_ENDIAN 0
#else
#error "decimal.h: a byte order neither little- nor big-endian"
#endif
#elif defined(_MSC_VER)
// Every target of MSVC is little-endian.
#define RING_DECIMAL_LITTLE_ENDIAN 1
#else
#error "decimal.h: the byte order of this target is unknown"
#endif

namespace ringlib {
inline namespace v1 {
namespace detail {

// The lanes, the width table and __builtin_clz are all cut for 32 bits.
static_assert(std::numeric_limits<int>::digits == 31 &&
                  std::numeric_limits<unsigned>::digits == 32,
              "int and unsigned must be 32 bits");

// "-2147483648": the most characters a value takes.
constexpr std::ptrdiff_t kLongestDecimal =
    std::numeric_limits<int>::digits10 + 2;

// The digits of high and then low, both below 10^4, each zero-padded to
// four, the first in the lowest byte. Each step splits every lane of the
// word into two of half its width, the quotient in the lower one; no
// product leaves its lane.
inline std::uint64_t eightDigits(std::uint32_t high, std::uint32_t low) {
  // Two lanes of 32 bits, each below 10^4.
  std::uint64_t lanes = high | std::uint64_t{low} << 32U;
  // x * 5243 >> 19 is x / 100 for every x below 10^4.
  const std::uint64_t hundreds =
      (lanes * 5243U >> 19U) & std::uint64_t{0x0000007F0000007F};
  // Four lanes of 16 bits, each below 100.
  lanes = hundreds | (lanes - hundreds * 100U) << 16U;
  // x * 103 >> 10 is x / 10 for every x below 100.
  const std::uint64_t tens =
      (lanes * 103U >> 10U) & std::uint64_t{0x000F000F000F000F};
  // Eight lanes of 8 bits, each one digit.
  return tens | (lanes - tens * 10U) << 8U;
}

// Digit counts by bit length, for widthOf: one object of the library's, in
// decimal.cpp, reached directly rather than through the global offset table
// where there is one.
#if defined(__GNUC__) && !defined(_WIN32) && !defined(__CYGWIN__)
extern const std::array<std::uint64_t, 33> kWidthSteps
    __attribute__((visibility("hidden")));
#else
extern const std::array<std::uint64_t, 33> kWidthSteps;
#endif

// The bits that v takes, 1 for 0, by plain arithmetic: what compilers
// without the GNU builtins use.
struct CountedBitLength {
  static unsigned of(std::uint32_t v) {
    unsigned bits = 1;
    while ((v >>= 1U) != 0) {
      ++bits;
    }
    return bits;
  }
};

#if defined(__GNUC__)
struct BuiltinBitLength {
  static unsigned of(std::uint32_t v) {
    // 31 - clz written as clz ^ 31, which compilers make a single bsr.
    return (static_cast<unsigned>(__builtin_clz(v | 1U)) ^ 31U) + 1U;
  }
};
using BitLength = BuiltinBitLength;
#else
using BitLength = CountedBitLength;
#endif

// 1 to 10: the digits of v, with no branch.
template <class Bits = BitLength> inline unsigned widthOf(std::uint32_t v) {
  return static_cast<unsigned>((v + kWidthSteps[Bits::of(v)]) >> 32U);
}

// Stores the eight bytes of word at at, the lowest byte first.
inline void storeBytes(char *at, std::uint64_t word) {
#if !RING_DECIMAL_LITTLE_ENDIAN
  word = __builtin_bswap64(word);
#endif
  std::memcpy(at, &word, sizeof word);
}

// Writes value in decimal at at and returns the end of what it wrote.
// Bits counts the bits of a magnitude.
//
// Precondition: at has room for kLongestDecimal characters. Any of that room
// may be written: what lies past the returned end is scratch, left for the
// caller to overwrite.
template <class Bits = BitLength>
inline char *writeDecimal(char *at, int value) {
  // 0 to 9 come first, before the sign, which they have no need of.
  if (static_cast<std::uint32_t>(value) < 10U) {
    *at = static_cast<char>('0' + value);
    return at + 1;
  }
  const bool negative = value < 0;
  // In unsigned arithmetic, since -INT_MIN is no int.
  const std::uint32_t magnitude = negative
                                      ? 0U - static_cast<std::uint32_t>(value)
                                      : static_cast<std::uint32_t>(value);
  *at = '-';
  at += static_cast<int>(negative);

  // The magnitude as a head of up to two digits (it is at most 21) and a
  // tail of eight, zero-padded.
  const std::uint32_t top = magnitude / 100000000U;
  const std::uint32_t tenThousands = magnitude / 10000U;
  const std::uint64_t tail = eightDigits(tenThousands - top * 10000U,
                                         magnitude - tenThousands * 10000U);
  // With a head, all eight of the tail are digits; without, the tail's
  // padding zeros are dropped.
  const unsigned width = widthOf<Bits>(magnitude);
  const unsigned headWidth = width > 8U ? width - 8U : 0U;
  // Arithmetic on headWidth, not a second choice, which would be a branch.
  const unsigned tailZeros = 8U + headWidth - width;
  const std::uint64_t head = (top / 10U | (top % 10U) << 8U) + 0x3030U;

  // The head first, then the tail over whatever of the head is padding,
  // shifted past its own padding: ten bytes from at at most, within the
  // room even after a sign.
  const std::uint64_t kZeros = 0x3030303030303030;
  const std::uint64_t headBytes = head >> (16U - 8U * headWidth);
  at[0] = static_cast<char>(headBytes & 0xFFU);
  at[1] = static_cast<char>(headBytes >> 8U);
  storeBytes(at + headWidth, (tail + kZeros) >> (8U * tailZeros));
  return at + width;
}

} // namespace detail
} // namespace v1
} // namespace ringlib

#endif
