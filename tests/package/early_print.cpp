// Prints from a static constructor in a file that does not include
// <iostream>: linked before the static archive, this file is initialised
// first, before the library's own initialiser of the standard streams.
#include <ring/ring.h>

namespace {

struct PrintsWhenMade {
  PrintsWhenMade() {
    Node node(4);
    node.next = &node;
    node.prev = &node;
    printRingForward(&node);
    static_cast<void>(deleteNode(&node));
  }
};

const PrintsWhenMade early;

} // namespace

int main() { return 0; }
