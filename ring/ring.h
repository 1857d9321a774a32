// A ring: a circular, doubly linked list of heap-allocated integer nodes.
//
// There is no ring object. A ring is reached through any one of its nodes,
// the head, and whoever holds the head holds the ring. A well-formed ring has,
// for every node n on it, n.next->prev == n and n.prev->next == n, and
// following next from n visits every node once before arriving back at n. A
// ring of one node links to itself both ways.
#ifndef RING_RING_H
#define RING_RING_H

class Node {
public:
  int value;
  // A new node is on no ring yet: both links are null.
  Node *next = nullptr;
  Node *prev = nullptr;

  explicit Node(int _val) : value(_val) {}
};

// Write one line to std::cout: a label, then each value from head onwards
// followed by ", ", the forward walk following next and the reverse walk
// following prev. A null head or a null link is reported on the same line and
// ends the walk.
//
// Precondition: following the walked link from a non-null head leads back to
// head or to a null link, through nodes that are alive. The walk has no other
// way to stop: a chain that loops back to a node other than head never ends,
// and a link to a released node is undefined behaviour.
void printRingForward(Node *head);
void printRingReverse(Node *head);

// Unlink temp from its ring, release it, print the remaining ring both ways
// from its successor, wait for the user to acknowledge, and return the
// successor. A null temp, the last node of a ring and a node with a null link
// are refused with a message: null, or temp itself, is returned unchanged.
//
// Only temp's own links are examined: temp->prev->next is trusted to be temp.
Node *deleteNode(Node *temp);

#endif
