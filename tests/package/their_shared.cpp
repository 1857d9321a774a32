// A shared library of the consumer's that has ring inside it. Only its own
// function leaves it; ring's names stay inside.
#include "their_ring.h"

#include <ring/ring.h>

#include <vector>

#if defined(_WIN32)
#define THEIRS_API __declspec(dllexport)
#else
#define THEIRS_API __attribute__((visibility("default")))
#endif

THEIRS_API int printTheirRing(int first, int count);

// Prints a ring of count values from first up, and releases it; returns the
// value of the head.
THEIRS_API int printTheirRing(int first, int count) {
  std::vector<int> values;
  for (int value = first; value < first + count; ++value) {
    values.push_back(value);
  }
  Node *head = ring(values);
  printRingForward(head);
  printRingReverse(head);
  const int value = head->value;
  while (head->next != head) {
    Node *next = head->next;
    head->prev->next = next;
    next->prev = head->prev;
    delete head;
    head = next;
  }
  delete head;
  return value;
}
