// One vector path's batch writer and walks, written once for every path:
// batch.cpp includes this file once for each, after defining
//   RING_LANES         the path's namespace, in which it has defined Lanes,
//                      its vector of ints, and halfOf<h>(v), the 128 bits
//                      of v that hold its lanes 4h to 4h + 3;
//   RING_LANES_TARGET  the path's target attribute;
//   RING_MM(op)        the path's name of the intrinsic _mm_op, and
//   RING_MM_SI(op)     of _mm_op_si128.
// Each value takes one 32-bit lane. This file undefines the macros.

namespace ringlib {
inline namespace v1 {
namespace detail {
namespace {
namespace RING_LANES {

inline constexpr int kLanes = static_cast<int>(sizeof(Lanes) / sizeof(int));

// A movemask_epi8 with every byte's bit set.
inline constexpr unsigned kAllBytes =
    static_cast<unsigned>((std::uint64_t{1} << sizeof(Lanes)) - 1);

// Writes one value's item from its source and returns the item's end.
// offset is where the code's shuffle starts in kShuffles.
RING_LANES_TARGET inline char *place(char *at, __m128i source,
                                     std::uint32_t offset) {
  const std::uint8_t *const shuffle = kShuffles.data() + offset;
  _mm_storeu_si128(
      reinterpret_cast<__m128i *>(at),
      _mm_shuffle_epi8(
          source, _mm_loadu_si128(reinterpret_cast<const __m128i *>(shuffle))));
  return at + shuffle[15];
}

// Eight values below 10, one in each byte from the lowest: "d, " for each,
// 24 bytes of the 32 written.
RING_LANES_TARGET inline char *placeDigits(char *at, __m128i bytes) {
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

// Each lane: x / 10^4, for any x below 2^32.
RING_LANES_TARGET inline Lanes tenThousandsOf(Lanes x) {
  const Lanes magic = RING_MM(set1_epi32)(static_cast<int>(0xD1B71759U));
  const Lanes even = RING_MM(srli_epi64)(RING_MM(mul_epu32)(x, magic), 45);
  const Lanes odd = RING_MM(srli_epi64)(
      RING_MM(mul_epu32)(RING_MM(srli_epi64)(x, 32), magic), 13);
  return RING_MM(blend_epi16)(even, odd, 0xCC);
}

// Each lane: t / 10^4, for t below 2^18, as (t / 16) / 625 in 16 bits.
RING_LANES_TARGET inline Lanes smallTenThousandsOf(Lanes t) {
  return RING_MM(srli_epi16)(RING_MM(mulhi_epu16)(RING_MM(srli_epi32)(t, 4),
                                                  RING_MM(set1_epi32)(53688)),
                             9);
}

// Each lane of 16 bits, below 100: its two digits, the first in the low byte.
RING_LANES_TARGET inline Lanes twoDigits(Lanes pairs) {
  const Lanes tens = RING_MM(mulhi_epu16)(pairs, RING_MM(set1_epi16)(6554));
  const Lanes ones = RING_MM(sub_epi16)(
      pairs, RING_MM(mullo_epi16)(tens, RING_MM(set1_epi16)(10)));
  return RING_MM(add_epi8)(RING_MM_SI(or)(tens, RING_MM(slli_epi16)(ones, 8)),
                           RING_MM(set1_epi8)('0'));
}

// Each lane, below 10^4: its four digits, the first in the lowest byte.
RING_LANES_TARGET inline Lanes fourDigits(Lanes x) {
  const Lanes hundreds = RING_MM(srli_epi16)(
      RING_MM(mulhi_epu16)(x, RING_MM(set1_epi32)(5243)), 3);
  const Lanes rest = RING_MM(sub_epi16)(
      x, RING_MM(mullo_epi16)(hundreds, RING_MM(set1_epi32)(100)));
  return twoDigits(RING_MM_SI(or)(hundreds, RING_MM(slli_epi32)(rest, 16)));
}

// Each lane: the offset of the value's shuffle, from its magnitude (up to
// 2^31), that magnitude / 10^4, and its sign.
RING_LANES_TARGET inline Lanes codesOf(Lanes magnitude, Lanes tenThousands,
                                       Lanes negative) {
  // 2^31, the one magnitude that is no int, has ten digits as INT_MAX has.
  const Lanes m = RING_MM(min_epu32)(magnitude, RING_MM(set1_epi32)(INT_MAX));
  Lanes code =
      RING_MM(add_epi32)(RING_MM_SI(and)(negative, RING_MM(set1_epi32)(11)),
                         RING_MM(set1_epi32)(1));
  for (const int widest : kWidestLow) {
    code = RING_MM(sub_epi32)(
        code, RING_MM(cmpgt_epi32)(m, RING_MM(set1_epi32)(widest)));
  }
  for (const int widest : kWidestHigh) {
    code = RING_MM(sub_epi32)(
        code, RING_MM(cmpgt_epi32)(tenThousands, RING_MM(set1_epi32)(widest)));
  }
  return RING_MM(slli_epi32)(code, 4);
}

// The items of lanes 4h to 4h + 3, from their sources.
template <int h>
RING_LANES_TARGET inline char *placeFour(char *at, const Lanes (&sources)[4],
                                         const std::uint32_t *offsets) {
  for (int i = 0; i < 4; ++i) {
    at = place(at, halfOf<h>(sources[i]), offsets[4 * h + i]);
  }
  return at;
}

RING_LANES_TARGET inline char *writeLanes(char *at, Lanes values) {
  const Lanes negative = RING_MM(cmpgt_epi32)(RING_MM_SI(setzero)(), values);
  const Lanes magnitude = RING_MM(abs_epi32)(values);
  const Lanes tenThousands = tenThousandsOf(magnitude);
  const Lanes top = smallTenThousandsOf(tenThousands);
  const Lanes head = twoDigits(RING_MM(slli_epi32)(top, 16));
  const Lanes middle = fourDigits(RING_MM(sub_epi32)(
      tenThousands, RING_MM(madd_epi16)(top, RING_MM(set1_epi32)(10000))));
  const Lanes low = fourDigits(RING_MM(sub_epi32)(
      magnitude,
      RING_MM(mullo_epi32)(tenThousands, RING_MM(set1_epi32)(10000))));
  const Lanes ends = RING_MM(set1_epi32)(kSeparatorAndSign);
  std::uint32_t offsets[kLanes];
  RING_MM_SI(storeu)
  (reinterpret_cast<Lanes *>(offsets),
   codesOf(magnitude, tenThousands, negative));
  // Lane i of each four of head, middle, low and ends make one source: that
  // of value i of the first four, of value i + 4 of the second.
  const Lanes headsMiddles01 = RING_MM(unpacklo_epi32)(head, middle);
  const Lanes headsMiddles23 = RING_MM(unpackhi_epi32)(head, middle);
  const Lanes lowsEnds01 = RING_MM(unpacklo_epi32)(low, ends);
  const Lanes lowsEnds23 = RING_MM(unpackhi_epi32)(low, ends);
  const Lanes sources[4] = {
      RING_MM(unpacklo_epi64)(headsMiddles01, lowsEnds01),
      RING_MM(unpackhi_epi64)(headsMiddles01, lowsEnds01),
      RING_MM(unpacklo_epi64)(headsMiddles23, lowsEnds23),
      RING_MM(unpackhi_epi64)(headsMiddles23, lowsEnds23)};
  at = placeFour<0>(at, sources, offsets);
  if constexpr (kLanes == 8) {
    at = placeFour<1>(at, sources, offsets);
  }
  return at;
}

// Writes eight values at at, each followed by ", ", and returns the end of
// what it wrote. Precondition: at has kBatchRoom bytes of room, any of
// which may be written.
RING_LANES_TARGET inline char *writeBatch(char *at, const int *values) {
  constexpr int kVectors = kBatch / kLanes;
  Lanes vectors[kVectors];
  for (std::ptrdiff_t i = 0; i < kVectors; ++i) {
    vectors[i] =
        RING_MM_SI(loadu)(reinterpret_cast<const Lanes *>(values + i * kLanes));
  }
  Lanes largest = vectors[0];
  for (int i = 1; i < kVectors; ++i) {
    largest = RING_MM(max_epu32)(largest, vectors[i]);
  }
  const Lanes digits = RING_MM(cmpeq_epi32)(
      RING_MM(min_epu32)(largest, RING_MM(set1_epi32)(9)), largest);
  if (RING_MM(movemask_epi8)(digits) == static_cast<int>(kAllBytes)) {
    // The first four values, then the last four.
    const __m128i first = halfOf<0>(vectors[0]);
    const __m128i last = halfOf<kLanes / 4 - 1>(vectors[kVectors - 1]);
    return placeDigits(at, _mm_packus_epi16(_mm_packus_epi32(first, last),
                                            _mm_setzero_si128()));
  }
  for (const Lanes some : vectors) {
    at = writeLanes(at, some);
  }
  return at;
}

template <Node *Node::*link>
RING_LANES_TARGET Written walk(const Node *node, const Node *head, char *at,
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
    at = writeBatch(at, batches[current]);
    node = after;
    if (next == nullptr || end - at < kBatchRoom) {
      break;
    }
    current = 1 - current;
    after = next;
  }
  return {node, at};
}

} // namespace RING_LANES
} // namespace
} // namespace detail
} // namespace v1
} // namespace ringlib

#undef RING_LANES
#undef RING_LANES_TARGET
#undef RING_MM
#undef RING_MM_SI
