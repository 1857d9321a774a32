// The consumer's own way of building a ring, shared by its files: each new
// node goes in just before the head. Being called ring, it also shows that a
// global of that name lives beside the library's names.
#ifndef THEIR_RING_H
#define THEIR_RING_H

#include <ring/ring.h>

#include <vector>

// Links new nodes holding values into a ring; returns its head.
inline Node *ring(const std::vector<int> &values) {
  Node *head = nullptr;
  for (const int value : values) {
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
  return head;
}

#endif
