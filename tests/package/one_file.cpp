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
  delete last;
  return 0;
}
