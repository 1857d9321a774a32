// The batch writer of each path, called with eight ints, and whether this
// machine can run it.
#ifndef RING_TESTS_BATCH_PATHS_H
#define RING_TESTS_BATCH_PATHS_H

#include "ring/batch.h"

#include <array>
#include <string>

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

constexpr std::array<ringlib::detail::Path, 2> kVectorPaths{
    ringlib::detail::Path::sse41, ringlib::detail::Path::avx2};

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

inline char *writeBatch(ringlib::detail::Path path, char *at,
                        const std::array<int, ringlib::detail::kBatch> &v) {
  return ringlib::detail::batchWriterOf(path)(at, v.data());
}

#endif
