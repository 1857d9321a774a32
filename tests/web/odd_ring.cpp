// A ring whose memory is not what its lines suggest, for the page's test:
// two nodes hold the same value, and the last node's prev points two nodes
// back. Its nodes live until the process ends. A block of a node's size
// that no Node's constructor made comes first: it is no node.
#include <ring/ring.h>

int main() {
  // cppcheck takes the braces for no initialiser, and the block is used
  // only by being there.
  // cppcheck-suppress unusedAllocatedMemory
  int *const other = new int[3]{7, 8, 9};
  Node *const nodes[] = {new Node(1), new Node(2), new Node(2), new Node(3)};
  const int count = 4;
  for (int i = 0; i < count; ++i) {
    nodes[i]->next = nodes[(i + 1) % count];
    nodes[i]->prev = nodes[(i + count - 1) % count];
  }
  nodes[3]->prev = nodes[1];
  printRingForward(nodes[0]);
  printRingReverse(nodes[0]);
  // cppcheck-suppress uninitdata
  delete[] other;
  return 0;
}
