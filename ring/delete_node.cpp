#include "ring/ring.h"

#include <iostream>

namespace {

// Links prev and next to each other, closing the gap where a node was.
void join(Node *prev, Node *next) {
  prev->next = next;
  next->prev = prev;
}

// Any visible character and Enter will do; what follows it on the line is
// left for the next reader, and end of input does not wait.
void awaitAcknowledgement() {
  std::cout << "ok (hit any key and enter) ?" << std::flush;
  char key = 0;
  std::cin >> key;
}

// Writes why temp must stay, if it must, and answers whether it must. The
// order of the checks is part of the contract. The self-link test comes
// before the null-link tests: a node that links to itself has no other node
// to hand back, whatever its other link holds.
bool writeRefusal(const Node *temp) {
  if (temp == nullptr) {
    std::cout << "deleteNote() ERROR: null pointer - cannot delete"
              << std::endl;
    return true;
  }
  if (temp->prev == temp || temp->next == temp) {
    std::cout << "deleteNote() WARNING: cannot delete the last node: value "
              << temp->value << std::endl;
    if (temp->prev != temp->next) {
      std::cout << "deleteNote() WARNING! last node ->next is not same as "
                   "->prev. Perhaps pointers are corrupt? "
                << std::endl;
    }
    return true;
  }
  if (temp->prev == nullptr) {
    std::cout << "deleteNote() ERROR: node->prev is null.. that's a bug"
              << std::endl;
    return true;
  }
  if (temp->next == nullptr) {
    std::cout << "deleteNote() ERROR: node->next is null... that's a bug"
              << std::endl;
    return true;
  }
  return false;
}

} // namespace

Node *deleteNode(Node *temp) {
  if (writeRefusal(temp)) {
    return temp;
  }

  Node *const next = temp->next;
  join(temp->prev, next);
  std::cout << "deleteNote() deleting node with value = " << temp->value
            << std::endl;
  std::cout << "deleteNote() returning next node with value = " << next->value
            << std::endl;
  delete temp;

  printRingForward(next);
  printRingReverse(next);
  awaitAcknowledgement();
  return next;
}
