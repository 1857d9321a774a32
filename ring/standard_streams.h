// The library writes to std::cout and reads std::cin from wherever it is
// called, a caller's static constructor included.
#ifndef RING_STANDARD_STREAMS_H
#define RING_STANDARD_STREAMS_H

#include <ios>

namespace ringlib::detail {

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

} // namespace ringlib::detail

#endif
