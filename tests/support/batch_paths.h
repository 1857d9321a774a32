// Each path's batch walk, as the printers take it, and whether this machine
// can run it.
#ifndef RING_TESTS_BATCH_PATHS_H
#define RING_TESTS_BATCH_PATHS_H

#include "ring/batch.h"

#include <array>
#include <string>
#include <vector>

// As RING_SIMD spells each path, but for the dot, which test names cannot
// hold and which RING_SIMD does without.
inline const char *nameOf(ringlib::detail::Path path) {
  switch (path) {
  case ringlib::detail::Path::sse41:
    return "sse41";
  case ringlib::detail::Path::avx2:
    return "avx2";
  default:
    return "scalar";
  }
}

constexpr std::array<ringlib::detail::Path, 3> kPaths{
    ringlib::detail::Path::scalar, ringlib::detail::Path::sse41,
    ringlib::detail::Path::avx2};

// Why path cannot be tested here, or empty where it can.
inline std::string whyNot(ringlib::detail::Path path) {
  if (path <= ringlib::detail::bestPath()) {
    return {};
  }
  return std::string(nameOf(path)) +
         " is not tested: the best path that this build has on this "
         "processor is " +
         nameOf(ringlib::detail::bestPath());
}

// A ring of nine nodes, whose forward batch walk from the node after the
// head writes the other eight as one batch and stops at the head.
class BatchRing {
public:
  using Batch = std::array<int, ringlib::detail::kBatch>;

  explicit BatchRing(ringlib::detail::Path path)
      : walk_(ringlib::detail::batchWalksOf(path).forward),
        nodes_(ringlib::detail::kBatch + 1, Node(0)) {
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      nodes_[i].next = &nodes_[(i + 1) % nodes_.size()];
      nodes_[(i + 1) % nodes_.size()].prev = &nodes_[i];
    }
  }
  BatchRing(const BatchRing &) = delete;
  BatchRing &operator=(const BatchRing &) = delete;
  BatchRing(BatchRing &&) = default;
  BatchRing &operator=(BatchRing &&) = delete;
  ~BatchRing() = default;

  // Writes values at at, which has kBatchRoom bytes of room, and returns
  // the end of what was written; null where the walk wrote anything but
  // one whole batch.
  char *write(char *at, const Batch &values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      nodes_[i + 1].value = values[i];
    }
    const ringlib::detail::Written written =
        walk_(&nodes_[1], nodes_.data(), at, at + ringlib::detail::kBatchRoom);
    return written.node == nodes_.data() ? written.at : nullptr;
  }

private:
  ringlib::detail::BatchWalk walk_;
  std::vector<Node> nodes_;
};

#endif
