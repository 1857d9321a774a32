// A file with a Node of its own beside ring's: RING_NO_GLOBAL_NAMES leaves
// only ringlib's names, so its own Node is not ambiguous.
#define RING_NO_GLOBAL_NAMES
#include <ring/ring.h>

namespace {
struct Node {
  int label;
};
} // namespace

int valueThroughQualifiedNames(int value);

int valueThroughQualifiedNames(int value) {
  const Node mine = {value};
  auto *node = new ringlib::Node(mine.label);
  node->next = node;
  node->prev = node;
  ringlib::printRingReverse(node);
  const int result = node->value;
  delete node;
  return result;
}
