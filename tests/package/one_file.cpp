// A program of someone else's: one file, the installed header and library.
#include <ring/ring.h>

int main() {
  Node *head = new Node(1);
  Node *tail = new Node(2);
  head->next = tail;
  tail->prev = head;
  tail->next = head;
  head->prev = tail;
  printRingForward(head);
  Node *last = deleteNode(head);
  // The last node is refused and handed back: a caller that knows it may
  // drop the result, even before C++17.
  static_cast<void>(deleteNode(last));
  delete last;
  return 0;
}
