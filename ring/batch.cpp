#include "batch.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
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
// node after them; or returns null, leaving the values unset, where head
// comes among them after node or one of them has a null link.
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

// The largest values of 1 to 3 digits, and of 1 to 5 after 10^4 is taken
// out.
constexpr std::array<int, 3> kWidestLow{9, 99, 999};
constexpr std::array<int, 6> kWidestHigh{0, 9, 99, 999, 9999, 99999};

// Writes one value's item from its source and returns the item's end.
// offset is where the code's shuffle starts in kShuffles.
RING_SSE41 inline char *place(char *at, __m128i source, std::uint32_t offset) {
  const std::uint8_t *const shuffle = kShuffles.data() + offset;
  _mm_storeu_si128(
      reinterpret_cast<__m128i *>(at),
      _mm_shuffle_epi8(
          source, _mm_loadu_si128(reinterpret_cast<const __m128i *>(shuffle))));
  return at + shuffle[15];
}

// Eight values below 10, one in each byte from the lowest: "d, " for each,
// 24 bytes of the 32 written.
RING_SSE41 inline char *placeDigits(char *at, __m128i bytes) {
  const __m128i first =
      _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, -1, -1, 1, -1, -1, 2, -1, -1, 3,
                                            -1, -1, 4, -1, -1, 5));
  const __m128i second =
      _mm_shuffle_epi8(bytes, _mm_setr_epi8(-1, -1, 6, -1, -1, 7, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1, -1));
  const __m128i firstText =
      _mm_setr_epi8('0', ',', ' ', '0', ',', ' ', '0', ',', ' ', '0', ',', ' ',
                    '0', ',', ' ', '0');
  const __m128i secondText = _mm_setr_epi8(',', ' ', '0', ',', ' ', '0', ',',
                                           ' ', 0, 0, 0, 0, 0, 0, 0, 0);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(at),
                   _mm_add_epi8(first, firstText));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(at + 16),
                   _mm_add_epi8(second, secondText));
  return at + 3 * std::ptrdiff_t{kBatch};
}

// SSE4.1: four lanes of 32 bits, one value each.

// Each lane: x / 10^4, for any x below 2^32.
RING_SSE41 inline __m128i tenThousandsOf(__m128i x) {
  const __m128i magic = _mm_set1_epi32(static_cast<int>(0xD1B71759U));
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(x, magic), 45);
  const __m128i odd =
      _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(x, 32), magic), 13);
  return _mm_blend_epi16(even, odd, 0xCC);
}

// Each lane: t / 10^4, for t below 2^18, as (t / 16) / 625 in 16 bits.
RING_SSE41 inline __m128i smallTenThousandsOf(__m128i t) {
  return _mm_srli_epi16(
      _mm_mulhi_epu16(_mm_srli_epi32(t, 4), _mm_set1_epi32(53688)), 9);
}

// Each lane of 16 bits, below 100: its two digits, the first in the low byte.
RING_SSE41 inline __m128i twoDigits(__m128i pairs) {
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
  const __m128i ones =
      _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  return _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)),
                      _mm_set1_epi8('0'));
}

// Each lane, below 10^4: its four digits, the first in the lowest byte.
RING_SSE41 inline __m128i fourDigits(__m128i x) {
  const __m128i hundreds =
      _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi32(5243)), 3);
  const __m128i rest =
      _mm_sub_epi16(x, _mm_mullo_epi16(hundreds, _mm_set1_epi32(100)));
  return twoDigits(_mm_or_si128(hundreds, _mm_slli_epi32(rest, 16)));
}

// Each lane: the offset of the value's shuffle, from its magnitude (up to
// 2^31), that magnitude / 10^4, and its sign.
RING_SSE41 inline __m128i codesOf(__m128i magnitude, __m128i tenThousands,
                                  __m128i negative) {
  // 2^31, the one magnitude that is no int, has ten digits as INT_MAX has.
  const __m128i m = _mm_min_epu32(magnitude, _mm_set1_epi32(INT_MAX));
  __m128i code = _mm_add_epi32(_mm_and_si128(negative, _mm_set1_epi32(11)),
                               _mm_set1_epi32(1));
  for (const int widest : kWidestLow) {
    code = _mm_sub_epi32(code, _mm_cmpgt_epi32(m, _mm_set1_epi32(widest)));
  }
  for (const int widest : kWidestHigh) {
    code = _mm_sub_epi32(code,
                         _mm_cmpgt_epi32(tenThousands, _mm_set1_epi32(widest)));
  }
  return _mm_slli_epi32(code, 4);
}

RING_SSE41 inline char *writeFour(char *at, __m128i values) {
  const __m128i negative = _mm_cmpgt_epi32(_mm_setzero_si128(), values);
  const __m128i magnitude = _mm_abs_epi32(values);
  const __m128i tenThousands = tenThousandsOf(magnitude);
  const __m128i top = smallTenThousandsOf(tenThousands);
  const __m128i head = twoDigits(_mm_slli_epi32(top, 16));
  const __m128i middle = fourDigits(
      _mm_sub_epi32(tenThousands, _mm_madd_epi16(top, _mm_set1_epi32(10000))));
  const __m128i low = fourDigits(_mm_sub_epi32(
      magnitude, _mm_mullo_epi32(tenThousands, _mm_set1_epi32(10000))));
  const __m128i ends = _mm_set1_epi32(kSeparatorAndSign);
  alignas(16) std::uint32_t offsets[4];
  _mm_store_si128(reinterpret_cast<__m128i *>(offsets),
                  codesOf(magnitude, tenThousands, negative));
  // Lane i of head, middle, low and ends make value i's source.
  const __m128i headsMiddles01 = _mm_unpacklo_epi32(head, middle);
  const __m128i headsMiddles23 = _mm_unpackhi_epi32(head, middle);
  const __m128i lowsEnds01 = _mm_unpacklo_epi32(low, ends);
  const __m128i lowsEnds23 = _mm_unpackhi_epi32(low, ends);
  at = place(at, _mm_unpacklo_epi64(headsMiddles01, lowsEnds01), offsets[0]);
  at = place(at, _mm_unpackhi_epi64(headsMiddles01, lowsEnds01), offsets[1]);
  at = place(at, _mm_unpacklo_epi64(headsMiddles23, lowsEnds23), offsets[2]);
  return place(at, _mm_unpackhi_epi64(headsMiddles23, lowsEnds23), offsets[3]);
}

RING_SSE41 inline char *writeBatchSse41(char *at, const int *values) {
  const __m128i low =
      _mm_setr_epi32(values[0], values[1], values[2], values[3]);
  const __m128i high =
      _mm_setr_epi32(values[4], values[5], values[6], values[7]);
  const __m128i largest = _mm_max_epu32(low, high);
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(
          _mm_min_epu32(largest, _mm_set1_epi32(9)), largest)) == 0xFFFF) {
    return placeDigits(
        at, _mm_packus_epi16(_mm_packus_epi32(low, high), _mm_setzero_si128()));
  }
  return writeFour(writeFour(at, low), high);
}

// AVX2: eight lanes of 32 bits, one value each.

RING_AVX2 inline __m256i tenThousandsOf(__m256i x) {
  const __m256i magic = _mm256_set1_epi32(static_cast<int>(0xD1B71759U));
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, magic), 45);
  const __m256i odd =
      _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), magic), 13);
  return _mm256_blend_epi32(even, odd, 0xAA);
}

RING_AVX2 inline __m256i smallTenThousandsOf(__m256i t) {
  return _mm256_srli_epi16(
      _mm256_mulhi_epu16(_mm256_srli_epi32(t, 4), _mm256_set1_epi32(53688)), 9);
}

RING_AVX2 inline __m256i twoDigits(__m256i pairs) {
  const __m256i tens = _mm256_mulhi_epu16(pairs, _mm256_set1_epi16(6554));
  const __m256i ones =
      _mm256_sub_epi16(pairs, _mm256_mullo_epi16(tens, _mm256_set1_epi16(10)));
  return _mm256_add_epi8(_mm256_or_si256(tens, _mm256_slli_epi16(ones, 8)),
                         _mm256_set1_epi8('0'));
}

RING_AVX2 inline __m256i fourDigits(__m256i x) {
  const __m256i hundreds =
      _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi32(5243)), 3);
  const __m256i rest =
      _mm256_sub_epi16(x, _mm256_mullo_epi16(hundreds, _mm256_set1_epi32(100)));
  return twoDigits(_mm256_or_si256(hundreds, _mm256_slli_epi32(rest, 16)));
}

RING_AVX2 inline __m256i codesOf(__m256i magnitude, __m256i tenThousands,
                                 __m256i negative) {
  const __m256i m = _mm256_min_epu32(magnitude, _mm256_set1_epi32(INT_MAX));
  __m256i code = _mm256_add_epi32(
      _mm256_and_si256(negative, _mm256_set1_epi32(11)), _mm256_set1_epi32(1));
  for (const int widest : kWidestLow) {
    code = _mm256_sub_epi32(code,
                            _mm256_cmpgt_epi32(m, _mm256_set1_epi32(widest)));
  }
  for (const int widest : kWidestHigh) {
    code = _mm256_sub_epi32(
        code, _mm256_cmpgt_epi32(tenThousands, _mm256_set1_epi32(widest)));
  }
  return _mm256_slli_epi32(code, 4);
}

RING_AVX2 inline char *writeEight(char *at, __m256i values) {
  const __m256i negative = _mm256_cmpgt_epi32(_mm256_setzero_si256(), values);
  const __m256i magnitude = _mm256_abs_epi32(values);
  const __m256i tenThousands = tenThousandsOf(magnitude);
  const __m256i top = smallTenThousandsOf(tenThousands);
  const __m256i head = twoDigits(_mm256_slli_epi32(top, 16));
  const __m256i middle = fourDigits(_mm256_sub_epi32(
      tenThousands, _mm256_madd_epi16(top, _mm256_set1_epi32(10000))));
  const __m256i low = fourDigits(_mm256_sub_epi32(
      magnitude, _mm256_mullo_epi32(tenThousands, _mm256_set1_epi32(10000))));
  const __m256i ends = _mm256_set1_epi32(kSeparatorAndSign);
  alignas(32) std::uint32_t offsets[8];
  _mm256_store_si256(reinterpret_cast<__m256i *>(offsets),
                     codesOf(magnitude, tenThousands, negative));
  // Lane i of each 128-bit half of head, middle, low and ends make a
  // source: of value i from the low half, of value i + 4 from the high.
  const __m256i headsMiddles01 = _mm256_unpacklo_epi32(head, middle);
  const __m256i headsMiddles23 = _mm256_unpackhi_epi32(head, middle);
  const __m256i lowsEnds01 = _mm256_unpacklo_epi32(low, ends);
  const __m256i lowsEnds23 = _mm256_unpackhi_epi32(low, ends);
  const __m256i sources04 = _mm256_unpacklo_epi64(headsMiddles01, lowsEnds01);
  const __m256i sources15 = _mm256_unpackhi_epi64(headsMiddles01, lowsEnds01);
  const __m256i sources26 = _mm256_unpacklo_epi64(headsMiddles23, lowsEnds23);
  const __m256i sources37 = _mm256_unpackhi_epi64(headsMiddles23, lowsEnds23);
  at = place(at, _mm256_castsi256_si128(sources04), offsets[0]);
  at = place(at, _mm256_castsi256_si128(sources15), offsets[1]);
  at = place(at, _mm256_castsi256_si128(sources26), offsets[2]);
  at = place(at, _mm256_castsi256_si128(sources37), offsets[3]);
  at = place(at, _mm256_extracti128_si256(sources04, 1), offsets[4]);
  at = place(at, _mm256_extracti128_si256(sources15, 1), offsets[5]);
  at = place(at, _mm256_extracti128_si256(sources26, 1), offsets[6]);
  return place(at, _mm256_extracti128_si256(sources37, 1), offsets[7]);
}

RING_AVX2 inline char *writeBatchAvx2(char *at, const int *batch) {
  const __m256i values =
      _mm256_setr_epi32(batch[0], batch[1], batch[2], batch[3], batch[4],
                        batch[5], batch[6], batch[7]);
  const __m256i nine = _mm256_set1_epi32(9);
  if (_mm256_movemask_epi8(
          _mm256_cmpeq_epi32(_mm256_min_epu32(values, nine), values)) == -1) {
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(values),
                                           _mm256_extracti128_si256(values, 1));
    return placeDigits(at, _mm_packus_epi16(words, _mm_setzero_si128()));
  }
  return writeEight(at, values);
}

// The walks of each path: one loop, compiled for the path's instructions.

template <Node *Node::*link>
RING_SSE41 Written walkSse41(const Node *node, const Node *head, char *at,
                             const char *end) {
  // The next batch is gathered while this one is written, the two taking
  // turns: a batch's values are read back as vectors a whole batch after
  // they were stored, so that the read need not wait for the stores.
  int batches[2][kBatch];
  std::size_t current = 0;
  const Node *after = gather<link>(node, head, batches[0]);
  while (after != nullptr) {
    const Node *const next =
        after == head ? nullptr
                      : gather<link>(after, head, batches[1 - current]);
    at = writeBatchSse41(at, batches[current]);
    node = after;
    if (next == nullptr || end - at < kBatchRoom) {
      break;
    }
    current = 1 - current;
    after = next;
  }
  return {node, at};
}

template <Node *Node::*link>
RING_AVX2 Written walkAvx2(const Node *node, const Node *head, char *at,
                           const char *end) {
  // The next batch is gathered while this one is written, the two taking
  // turns: a batch's values are read back as vectors a whole batch after
  // they were stored, so that the read need not wait for the stores.
  int batches[2][kBatch];
  std::size_t current = 0;
  const Node *after = gather<link>(node, head, batches[0]);
  while (after != nullptr) {
    const Node *const next =
        after == head ? nullptr
                      : gather<link>(after, head, batches[1 - current]);
    at = writeBatchAvx2(at, batches[current]);
    node = after;
    if (next == nullptr || end - at < kBatchRoom) {
      break;
    }
    current = 1 - current;
    after = next;
  }
  return {node, at};
}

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

constexpr std::array<std::string_view, 3> kPathNames{"scalar", "sse4.1",
                                                     "avx2"};

// The path that RING_SIMD names, where this processor runs it, or else the
// best one below it; without the name, the preferred path.
Path chosenPath() {
  const Path best = bestPath();
  const char *const named = std::getenv("RING_SIMD");
  if (named != nullptr) {
    for (std::size_t path = 0; path < kPathNames.size(); ++path) {
      if (kPathNames[path] == named) {
        return std::min(best, static_cast<Path>(path));
      }
    }
  }
  return preferredPath(best);
}

} // namespace

Path bestPath() {
  static const Path best = processorPath();
  return best;
}

BatchWriter batchWriterOf(Path path) {
  switch (path) {
#if RING_BATCH_X86
  case Path::avx2:
    return writeBatchAvx2;
  case Path::sse41:
    return writeBatchSse41;
#endif
  default:
    return nullptr;
  }
}

BatchWalks batchWalksOf(Path path) {
  switch (path) {
#if RING_BATCH_X86
  case Path::avx2:
    return {walkAvx2<&Node::next>, walkAvx2<&Node::prev>};
  case Path::sse41:
    return {walkSse41<&Node::next>, walkSse41<&Node::prev>};
#endif
  default:
    return {nullptr, nullptr};
  }
}

const BatchWalks &batchWalks() {
  static const BatchWalks chosen = batchWalksOf(chosenPath());
  return chosen;
}

} // namespace detail
} // namespace v1
} // namespace ringlib
