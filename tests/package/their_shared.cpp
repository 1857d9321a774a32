// A shared library of the consumer's that has ring inside it. Only its own
// function leaves it; ring's names stay inside.
#include <ring/ring.h>

#if defined(_WIN32)
#define THEIRS_API __declspec(dllexport)
#else
#define THEIRS_API __attribute__((visibility("default")))
#endif

THEIRS_API int printTheirRing(int first, int count);

// Prints a ring of count values from first up, and releases it; returns the
// value of the head.
THEIRS_API int printTheirRing(int first, int count) {
  Node *head = nullptr;
  for (int value = first; value < first + count; ++value) {
    Node *node = new Node(value);
    if (head == nullptr) {
      node->next = node;
      node->prev = node;
      head = node;
    } else {
      node->next = head;
      node->prev = head->prev;
      head->prev->next = node;
      head->prev = node;
    }
  }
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
