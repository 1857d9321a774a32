// Counts global operator new calls; link allocation_count.cpp, which replaces
// operator new for the whole program, to use it.
#ifndef RING_BENCH_ALLOCATION_COUNT_H
#define RING_BENCH_ALLOCATION_COUNT_H

#include <cstddef>

// Calls of global operator new so far.
std::size_t allocationCount();

#endif
