// The library's one way of writing a value: plain decimal, never touched by
// the format state or locale of the stream it ends up on.
//
// The digits come from arithmetic on whole machine words, with no branch on
// the sign, nor on the width past one digit where a builtin counts the bits:
// on a ring of mixed values a branch on the width is a coin toss. Every part is
// taken from the magnitude directly, and the width is counted beside the digits
// rather than from them, so that the chain from a value to its stored digits
// stays short.
//
// RING_DECIMAL_PORTABLE, for the tests alone, takes the branches that
// compilers without the GNU builtins take.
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

#if defined(__GNUC__) && !defined(RING_DECIMAL_PORTABLE)
#define RING_DECIMAL_BUILTINS 1
#else
#define RING_DECIMAL_BUILTINS 0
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

// The decimal digits of a pair of numbers below 10^4, high and low, as the
// eight characters of high and then low, each zero-padded to four, the first
// character in the lowest byte. Each step splits every lane of the word into
// two lanes of half its width, the quotient in the lower one; the products
// stay inside their lanes, so that no lane disturbs another.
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

// Digit counts by bit length, for widthOf. The table lives in decimal.cpp,
// so that it is one object of the library and no symbol that a shared
// library exports or a consumer's takes in; marked hidden here too, so that
// the code that reads it knows it is the library's own and reaches it
// directly rather than through the global offset table. A DLL has no such
// table, and its compilers know no visibility.
#if defined(__GNUC__) && !defined(_WIN32) && !defined(__CYGWIN__)
extern const std::array<std::uint64_t, 33> kWidthSteps
    __attribute__((visibility("hidden")));
#else
extern const std::array<std::uint64_t, 33> kWidthSteps;
#endif

// The bits that v takes, 1 for 0. Precondition: v < 2^32.
inline unsigned bitLength(std::uint32_t v) {
#if RING_DECIMAL_BUILTINS
  return 32U - static_cast<unsigned>(__builtin_clz(v | 1U));
#else
  unsigned bits = 1;
  while ((v >>= 1U) != 0) {
    ++bits;
  }
  return bits;
#endif
}

// 1 to 10: the digits of v, with no branch.
inline unsigned widthOf(std::uint32_t v) {
  return static_cast<unsigned>((v + kWidthSteps[bitLength(v)]) >> 32U);
}

// Stores the eight bytes of word at at, the lowest byte first, whatever the
// machine's byte order.
inline void storeBytes(char *at, std::uint64_t word) {
#if RING_DECIMAL_LITTLE_ENDIAN && !defined(RING_DECIMAL_PORTABLE)
  std::memcpy(at, &word, sizeof word);
#elif RING_DECIMAL_BUILTINS
  word = __builtin_bswap64(word);
  std::memcpy(at, &word, sizeof word);
#else
  for (unsigned byte = 0; byte < sizeof word; ++byte) {
    at[byte] = static_cast<char>(word >> (8U * byte) & 0xFFU);
  }
#endif
}

// Writes value in decimal at at and returns the end of what it wrote.
//
// Precondition: at has room for kLongestDecimal characters. Any of that room
// may be written: what lies past the returned end is scratch, left for the
// caller to overwrite.
inline char *writeDecimal(char *at, int value) {
  // 0 to 9, as on the demo's ring: a branch that such a ring always takes,
  // and a ring of mixed values rarely. It comes before the sign, which such
  // values have no need of; the rest handles any value.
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
  const unsigned width = widthOf(magnitude);
  const unsigned headWidth = width > 8U ? width - 8U : 0U;
  // Arithmetic on headWidth rather than a second choice, which the compiler
  // makes a branch.
  const unsigned tailZeros = 8U + headWidth - width;
  const std::uint64_t head = (top / 10U | (top % 10U) << 8U) + 0x3030U;

  // The head first, then the tail over whatever of the head is padding,
  // shifted past its own padding: the first character is the lowest byte.
  // Ten bytes from at at most, within the room even after a sign.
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
