#include "decimal.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The table is read from callers' static constructors, which may run before
// any dynamic initialiser of the library: it must be set when the program
// is loaded, and the compiler is asked to refuse it otherwise.
#if defined(__cpp_constinit)
#define RING_CONSTINIT constinit
#elif defined(__clang__)
#define RING_CONSTINIT [[clang::require_constant_initialization]]
#elif defined(__GNUC__) && __GNUC__ >= 10
#define RING_CONSTINIT __constinit
#else
#define RING_CONSTINIT
#endif

namespace ringlib {
inline namespace v1 {
namespace detail {
namespace {

// Entry b is for the magnitudes of exactly b bits, 2^(b-1) to 2^b - 1. They
// all take d digits, d being the digits of 2^(b-1), or d + 1 from 10^d on
// where 10^d falls in that range. d goes in the high half, and 2^32 - 10^d
// in the low half where needed, so that adding a magnitude below 2^32
// carries one into the high half exactly when it reaches 10^d.
constexpr std::array<std::uint64_t, 33> widthSteps() {
  std::array<std::uint64_t, 33> steps{};
  std::uint64_t power = 10; // 10^d
  std::uint64_t digits = 1; // d
  for (std::size_t bits = 1; bits < steps.size(); ++bits) {
    const std::uint64_t lowest = std::uint64_t{1} << (bits - 1);
    if (lowest >= power) {
      power *= 10;
      ++digits;
    }
    const std::uint64_t highest = (std::uint64_t{1} << bits) - 1;
    steps[bits] = digits << 32U;
    if (power <= highest) {
      steps[bits] += (std::uint64_t{1} << 32U) - power;
    }
  }
  return steps;
}

constexpr std::array<std::uint64_t, 33> kSteps = widthSteps();

static_assert(kSteps[1] == std::uint64_t{1} << 32U, "0 and 1 take one digit");
static_assert((kSteps[4] + 9) >> 32U == 1 && (kSteps[4] + 10) >> 32U == 2,
              "10 is the first of two digits");
static_assert((kSteps[30] + 999999999) >> 32U == 9 &&
                  (kSteps[30] + 1000000000) >> 32U == 10,
              "10^9 is the first of ten digits");
static_assert((kSteps[32] + 2147483648U) >> 32U == 10,
              "INT_MIN's magnitude takes ten digits");

} // namespace

RING_CONSTINIT const std::array<std::uint64_t, 33> kWidthSteps = kSteps;

} // namespace detail
} // namespace v1
} // namespace ringlib
