// Prints from a static constructor in a file that does not include
// <iostream>: linked before the static archive, this file is initialised
// first, before the library's own initialiser of the standard streams.
// Built with RING_EARLY_REMOVAL_FIRST, the constructor calls deleteNode
// before it prints, so that each entry point is the first to run in one of
// the two programs.
#include <ring/ring.h>

namespace {

struct PrintsWhenMade {
  PrintsWhenMade() {
    Node node(4);
    node.next = &node;
    node.prev = &node;
#ifdef RING_EARLY_REMOVAL_FIRST
    static_cast<void>(deleteNode(&node));
    printRingForward(&node);
#else
    printRingForward(&node);
    static_cast<void>(deleteNode(&node));
#endif
  }
};

const PrintsWhenMade early;

} // namespace

int main() { return 0; }
