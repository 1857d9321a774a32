// Values written eight at a time with the processor's vector units, where it
// has them: the printers' walk gathers a batch, and the writer chosen for
// this processor formats it in one pass.
#ifndef RING_BATCH_H
#define RING_BATCH_H

#include "decimal.h"
#include "ring/ring.h"

#include <cstddef>

namespace ringlib {
inline namespace v1 {
namespace detail {

constexpr int kBatch = 8;

// Eight values with their separators, and the scratch that the last value's
// 16-byte store may write past them.
constexpr std::ptrdiff_t kBatchRoom = kBatch * (kLongestDecimal + 2) + 3;

// Writes eight values at at, each followed by ", ", and returns the end of
// what it wrote.
//
// Precondition: at has kBatchRoom bytes of room, any of which may be written.
using BatchWriter = char *(*)(char *at, const int *values);

// Where a walk of batches stopped: the first node it did not write, and
// where writing goes on.
struct Written {
  const Node *node;
  char *at;
};

// Writes node and the nodes after it along one link, in whole batches, while
// the room up to end holds a batch. It stops where a batch would reach head
// again after node, or take in a node whose link is null: those the printers
// write one at a time.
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

// A path's batch writer, and its walks; null for the scalar path, which
// writes no batches. Precondition: path is no better than bestPath().
BatchWriter batchWriterOf(Path path);
BatchWalks batchWalksOf(Path path);

// The walks that the printers take, chosen at the first call: those of the
// path that the environment variable RING_SIMD names ("scalar", "sse4.1" or
// "avx2"), or of the best one below it that the processor runs; without it,
// those of the best path, but on the first Zen cores SSE4.1's.
const BatchWalks &batchWalks();

} // namespace detail
} // namespace v1
} // namespace ringlib

#endif
