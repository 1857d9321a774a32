// Rings for the benchmarks: values of every printed width, 1 to 11
// characters, in an order that keeps changing, each node allocated on its
// own as any caller would.
#ifndef RING_BENCH_EVERY_WIDTH_H
#define RING_BENCH_EVERY_WIDTH_H

#include "ring/ring.h"

#include <climits>
#include <cstddef>

inline int valueOfEveryWidth(std::size_t i) {
  static const int kValues[] = {
      INT_MIN,  3,          -27,      481,       -6204,     73915,
      -120583,  9988776,    -4455667, 31415926,  -99999999, 123456789,
      -1000000, 2147483647, -7,       65,        -909,      1234,
      -54321,   100000,     -1234567, -123456789};
  return kValues[(i * 7) % (sizeof kValues / sizeof kValues[0])];
}

// A well-formed ring of size nodes, size at least 1; never released.
inline Node *ringOfEveryWidth(std::size_t size) {
  Node *head = new Node(valueOfEveryWidth(0));
  Node *tail = head;
  for (std::size_t i = 1; i < size; ++i) {
    tail->next = new Node(valueOfEveryWidth(i));
    tail->next->prev = tail;
    tail = tail->next;
  }
  tail->next = head;
  head->prev = tail;
  return head;
}

#endif
