// Prints from a static constructor in a file that does not include
// <iostream>: linked before the static archive, this file is initialised
// first, before the library's own initialiser of the standard streams, and
// before any it might have of its own. Built with RING_EARLY_REMOVAL_FIRST,
// the constructor calls deleteNode before it prints, so that each entry
// point is the first to run in one of the two programs.
#include <ring/ring.h>

#include <climits>
#include <cstddef>

namespace {

// A ring of values of every width and both signs, and INT_MIN alone, whose
// removal is refused: a digit table not yet set would print every value of
// more than one digit wrong.
struct PrintsWhenMade {
  PrintsWhenMade() {
    Node ring[] = {
        Node(0),           Node(7),         Node(-5),         Node(42),
        Node(-38),         Node(907),       Node(-421),       Node(6120),
        Node(-9999),       Node(53081),     Node(-10000),     Node(400219),
        Node(-271828),     Node(1234567),   Node(-3141592),   Node(10000000),
        Node(-99999999),   Node(987654321), Node(-123456789), Node(1000000000),
        Node(-1000000000), Node(INT_MAX),   Node(INT_MIN)};
    const std::size_t count = sizeof ring / sizeof ring[0];
    for (std::size_t i = 0; i < count; ++i) {
      ring[i].next = &ring[(i + 1) % count];
      ring[(i + 1) % count].prev = &ring[i];
    }
    Node alone(INT_MIN);
    alone.next = &alone;
    alone.prev = &alone;
#ifdef RING_EARLY_REMOVAL_FIRST
    static_cast<void>(deleteNode(&alone));
    printRingForward(ring);
#else
    printRingForward(ring);
    static_cast<void>(deleteNode(&alone));
#endif
  }
};

const PrintsWhenMade early;

} // namespace

int main() { return 0; }
