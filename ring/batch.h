// The printers' walks: on x86, eight values at a time with the processor's
// vector units, where it has them; elsewhere, one at a time.
#ifndef RING_BATCH_H
#define RING_BATCH_H

#include "decimal.h"
#include "ring/ring.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace ringlib {
inline namespace v1 {
namespace detail {

constexpr int kBatch = 8;

// "-2147483648, ": the most that one value and its separator take.
constexpr std::ptrdiff_t kLongestItem = kLongestDecimal + 2;

// Eight values with their separators, and the scratch that the last value's
// 16-byte store may write past them: the room a batch writer needs.
constexpr std::ptrdiff_t kBatchRoom = kBatch * kLongestItem + 3;

// Writes value and ", " at at and returns the end of what it wrote.
// Precondition: at has kLongestItem bytes of room, any of which may be written.
inline char *writeItem(char *at, int value) {
  at = writeDecimal(at, value);
  *at++ = ',';
  *at++ = ' ';
  return at;
}

// Where a walk of batches stopped: the first node it did not write, and
// where writing goes on.
struct Written {
  const Node *node;
  char *at;
};

// Writes node and the nodes after it along one link while the room up to end
// holds what it writes next, stopping at head or at a node whose link is null
// at the latest: the scalar path's walk writes one value at a time, a vector
// path's walk whole batches, stopping where the next would reach either. The
// printers write the rest one at a time.
//
// Precondition: the room up to end holds a batch.
using BatchWalk = Written (*)(const Node *node, const Node *head, char *at,
                              const char *end);

struct BatchWalks {
  BatchWalk forward;
  BatchWalk reverse;
};

// The ways of writing values, from the one every processor runs to the
// widest.
enum class Path { scalar, sse41, avx2 };

// The best path that this processor runs and this build has.
Path bestPath();

// A path's walks; the scalar path's write one node at a time.
// Precondition: path is no better than bestPath().
BatchWalks batchWalksOf(Path path);

// The path that a value of RING_SIMD names: "scalar", "sse4.1" or "avx2",
// in any case, "sse4.1" with or without its dot; none for anything else.
std::optional<Path> pathNamed(std::string_view name);

// The walks that the printers take, chosen at the first call: those of the
// path that RING_SIMD names, or of the best one below it that the processor
// runs; without it, those of the best path, but on the first Zen cores
// SSE4.1's. A value that names no path is said once on stderr, and the
// default taken.
const BatchWalks &batchWalks();

} // namespace detail
} // namespace v1
} // namespace ringlib

#endif
