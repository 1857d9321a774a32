// Removes the nodes of a ten-node ring one at a time from its head, showing
// what is left and pausing after each removal, until the last node is left;
// then releases that one too.
#include <ring/ring.h>

#include <iostream>

namespace {

Node *buildRing(int max) {
  Node *head = new Node(0);
  Node *tail = head;
  for (int i = 1; i < max; ++i) {
    tail->next = new Node(i);
    tail->next->prev = tail;
    tail = tail->next;
  }
  tail->next = head;
  head->prev = tail;
  return head;
}

} // namespace

int main() {
  Node *head = buildRing(10);
  printRingForward(head);
  printRingReverse(head);

  // On a well-formed ring the last node is the one that links to itself.
  // deleteNode refuses it, with its warning, and hands it back.
  while (head->next != head) {
    head = deleteNode(head);
  }
  Node *const last = deleteNode(head);
  delete last;

  if (!std::cout.flush()) {
    std::cerr << "ring-removal-demo: cannot write to standard output"
              << std::endl;
    return 1;
  }
  return 0;
}
