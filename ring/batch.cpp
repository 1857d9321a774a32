#include "batch.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define RING_BATCH_X86 1
#include <immintrin.h>
#define RING_SSE41 __attribute__((target("sse4.1")))
#define RING_AVX2 __attribute__((target("avx2")))
#else
#define RING_BATCH_X86 0
#endif

namespace ringlib {
inline namespace v1 {
namespace detail {
namespace {

// Gathers the values of the batch of nodes from node on and returns the
// node after them; or returns null where head comes among them after node or
// one of them has a null link, the values before that one written.
template <Node *Node::*link>
const Node *gather(const Node *node, const Node *head, int (&values)[kBatch]) {
  for (int &value : values) {
    const Node *const after = node->*link;
    if (after == nullptr || (after == head && &value != &values[kBatch - 1])) {
      return nullptr;
    }
    value = node->value;
    node = after;
  }
  return node;
}

// The scalar path's walk: the nodes one at a time, up to the head or a node
// whose link is null, while the room holds a value and its separator.
template <Node *Node::*link>
Written walkOneByOne(const Node *node, const Node *head, char *at,
                     const char *end) {
  while (end - at >= kLongestItem) {
    const Node *const after = node->*link;
    if (after == nullptr) {
      break;
    }
    at = writeItem(at, node->value);
    node = after;
    if (node == head) {
      break;
    }
  }
  return {node, at};
}

#if RING_BATCH_X86

// Every value is taken apart the same way: its magnitude as a head below
// 100 and two parts below 10^4, each written as four digits. A value's
// source is then 16 bytes: "00", the head's two digits, the parts' eight,
// ", " and '-'. Its item, what the line gets, is picked out of the source by
// one shuffle, chosen by the value's code: its width, plus 11 when negative.
constexpr int kCodes = 22;

// The shuffles, 16 bytes for each code one after another. The last byte of
// each, which picks a byte past the item, is the item's length.
constexpr std::size_t kShuffle = 16;

constexpr std::array<std::uint8_t, kShuffle * kCodes> shuffles() {
  std::array<std::uint8_t, kShuffle * kCodes> all{};
  for (int code = 0; code < kCodes; ++code) {
    const std::size_t first = kShuffle * static_cast<std::size_t>(code);
    for (std::size_t byte = 0; byte < kShuffle; ++byte) {
      all[first + byte] = 0x80; // a zero byte, past the item
    }
    std::size_t out = first;
    if (code >= 11) {
      all[out++] = 14;
    }
    for (int digit = 12 - code % 11; digit < 12; ++digit) {
      all[out++] = static_cast<std::uint8_t>(digit);
    }
    all[out++] = 12;
    all[out++] = 13;
    all[first + kShuffle - 1] = static_cast<std::uint8_t>(out - first);
  }
  return all;
}

alignas(16) constexpr std::array<std::uint8_t, kShuffle *kCodes> kShuffles =
    shuffles();

static_assert(kShuffles[kShuffle * 11 - 1] == 12 &&
                  kShuffles[kShuffle * 22 - 1] == 13,
              "the longest items leave the length byte past them");

// Bytes 12 to 15 of every source, as one lane of 32 bits.
constexpr int kSeparatorAndSign = ',' | ' ' << 8 | '-' << 16;

// A magnitude has more than 1, 2 and 3 digits where it exceeds the entries
// of kWidestLow, and more than 4 to 9 where its quotient by 10^4 exceeds
// those of kWidestHigh, the largest numbers of 0 to 5 digits.
constexpr std::array<int, 3> kWidestLow{9, 99, 999};
constexpr std::array<int, 6> kWidestHigh{0, 9, 99, 999, 9999, 99999};

} // namespace
} // namespace detail
} // namespace v1
} // namespace ringlib

namespace ringlib {
inline namespace v1 {
namespace detail {
namespace {
namespace sse41 {
using Lanes = __m128i;
template <int h> RING_SSE41 inline __m128i halfOf(__m128i v) { return v; }
} // namespace sse41
namespace avx2 {
using Lanes = __m256i;
template <int h> RING_AVX2 inline __m128i halfOf(__m256i v) {
  return _mm256_extracti128_si256(v, h);
}
} // namespace avx2
} // namespace
} // namespace detail
} // namespace v1
} // namespace ringlib

#define RING_LANES sse41
#define RING_LANES_TARGET RING_SSE41
#define RING_MM(op) _mm_##op
#define RING_MM_SI(op) _mm_##op##_si128
#include "batch_lanes.h"

#define RING_LANES avx2
#define RING_LANES_TARGET RING_AVX2
#define RING_MM(op) _mm256_##op
#define RING_MM_SI(op) _mm256_##op##_si256
#include "batch_lanes.h"

namespace ringlib {
inline namespace v1 {
namespace detail {
namespace {

Path processorPath() {
  // Safe before any static constructor has run: a caller's may print.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) {
    return Path::avx2;
  }
  if (__builtin_cpu_supports("sse4.1")) {
    return Path::sse41;
  }
  return Path::scalar;
}

// The first Zen cores split every 256-bit operation in two, and there the
// SSE4.1 path outruns the AVX2 one.
Path preferredPath(Path best) {
  if (best == Path::avx2 && __builtin_cpu_is("znver1")) {
    return Path::sse41;
  }
  return best;
}

#else

Path processorPath() { return Path::scalar; }

Path preferredPath(Path best) { return best; }

#endif

// Whether typed is name in any case, with or without name's dots.
bool spells(std::string_view typed, std::string_view name) {
  std::size_t at = 0;
  for (const char c : name) {
    if (at < typed.size() &&
        (typed[at] == c || (typed[at] >= 'A' && typed[at] <= 'Z' &&
                            typed[at] - 'A' + 'a' == c))) {
      ++at;
    } else if (c != '.') {
      return false;
    }
  }
  return at == typed.size();
}

constexpr std::array<std::string_view, 3> kPathNames{"scalar", "sse4.1",
                                                     "avx2"};

// The path that RING_SIMD names, where this processor runs it, or else the
// best one below it; without the name, or with one that names no path, the
// preferred path. The choice is made once a process, and so is the message;
// kept out of batchWalks(), which every line calls.
[[gnu::noinline]] Path chosenPath() {
  const Path best = bestPath();
  const char *const named = std::getenv("RING_SIMD");
  if (named == nullptr || *named == '\0') {
    return preferredPath(best);
  }
  if (const std::optional<Path> path = pathNamed(named)) {
    return std::min(best, *path);
  }
  const Path preferred = preferredPath(best);
  // stdio's stderr, unlike std::cerr, is there before any static constructor
  // runs.
  std::fprintf(stderr,
               "libring: RING_SIMD=%s names none of scalar, sse4.1 and avx2: "
               "the printers take %s\n",
               named, kPathNames[static_cast<std::size_t>(preferred)].data());
  return preferred;
}

} // namespace

std::optional<Path> pathNamed(std::string_view name) {
  for (std::size_t path = 0; path < kPathNames.size(); ++path) {
    if (spells(name, kPathNames[path])) {
      return static_cast<Path>(path);
    }
  }
  return std::nullopt;
}

Path bestPath() {
  static const Path best = processorPath();
  return best;
}

BatchWalks batchWalksOf(Path path) {
  switch (path) {
#if RING_BATCH_X86
  case Path::avx2:
    return {avx2::walk<&Node::next>, avx2::walk<&Node::prev>};
  case Path::sse41:
    return {sse41::walk<&Node::next>, sse41::walk<&Node::prev>};
#endif
  default:
    return {walkOneByOne<&Node::next>, walkOneByOne<&Node::prev>};
  }
}

const BatchWalks &batchWalks() {
  static const BatchWalks chosen = batchWalksOf(chosenPath());
  return chosen;
}

} // namespace detail
} // namespace v1
} // namespace ringlib
