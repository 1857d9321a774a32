// The library writes to std::cout and reads std::cin from wherever it is
// called, a caller's static constructor included.
#ifndef RING_STANDARD_STREAMS_H
#define RING_STANDARD_STREAMS_H

#include <ios>
#include <iostream>

namespace ringlib {
inline namespace v1 {
namespace detail {

// A caller's static constructor may print before this library's own
// initialiser of the standard streams has run: a static archive's objects
// are initialised after the caller's, in link order. Each entry point makes
// sure of the streams first.
//
// Static, so that each source file has its own: the local object of an
// inline function would be a GNU unique symbol in the archive.
static inline void ensureStandardStreams() {
  // Its construction is its whole purpose.
  // cppcheck-suppress unusedVariable
  static const std::ios_base::Init streams;
}

// No write of ours is formatted, so none uses up a width the caller set on
// std::cout, as a standard inserter would; left set, it would reach the
// caller's next one. It is written only when set, so that two threads
// printing at once do not both write std::cout's state.
static inline void useUpWidth() {
  if (std::cout.width() != 0) {
    std::cout.width(0);
  }
}

} // namespace detail
} // namespace v1
} // namespace ringlib

#endif
