// Values written eight at a time with the processor's vector units, where it
// has them: the printers' walk gathers a batch, and the fastest writer this
// processor runs formats it in one pass.
#ifndef RING_BATCH_H
#define RING_BATCH_H

#include "decimal.h"

#include <cstddef>
#include <cstdint>

namespace ringlib {
inline namespace v1 {
namespace detail {

constexpr int kBatch = 8;

// Eight values with their separators, and the scratch that the last value's
// 16-byte store may write past them.
constexpr std::ptrdiff_t kBatchRoom = kBatch * (kLongestDecimal + 2) + 3;

// Writes eight values at at, each followed by ", ", and returns the end of
// what it wrote. The values come two to a word, the earlier one in the low
// half.
//
// Precondition: at has kBatchRoom bytes of room, any of which may be written.
using BatchWriter = char *(*)(char *at, std::uint64_t first,
                              std::uint64_t second, std::uint64_t third,
                              std::uint64_t fourth);

// The ways of writing a batch, each faster than the one before.
enum class Path { scalar, sse41, avx2 };

// The best path that this processor runs and this build has.
Path bestPath();

// The writer of a path, or null for the scalar path, which writes no batches.
// Precondition: path is no better than bestPath().
BatchWriter batchWriterOf(Path path);

// The writer that the printers use: the best path's, or a lower one that the
// environment variable RING_SIMD names. Chosen at the first call.
BatchWriter batchWriter();

} // namespace detail
} // namespace v1
} // namespace ringlib

#endif
