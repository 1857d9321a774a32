// Nodes made every way but by new Node(v) at the start of a block of their
// own, for the page's test, linked into one ring: a copy, two in an array,
// one inside another object, one at an address a released node had, and
// three a growing vector moved, and one copied into it from the stack. Their
// addresses are printed, in the ring's order, before the ring is.
#include <ring/ring.h>

#include <iostream>
#include <vector>

namespace {

struct Holder {
  int tag;
  Node node;
};

} // namespace

int main() {
  Node *const first = new Node(1);
  first->next = first;
  first->prev = first;
  // No constructor runs: the copy is made by loads and stores.
  Node *const copy = new Node(*first);
  copy->value = 2;
  Node *const pair = new Node[2]{Node(3), Node(4)};
  auto *const holder = new Holder{5, Node(6)};
  delete new Node(0);
  Node *const again = new Node(7);
  std::vector<Node> moved;
  for (int value = 8; value <= 10; ++value) {
    moved.emplace_back(value);
  }
  // Made on the stack and copied into the vector, which emplace_back would
  // not do.
  // NOLINTNEXTLINE(modernize-use-emplace)
  moved.push_back(Node(11));
  Node *const ring[] = {first,         copy,     &pair[0],     &pair[1],
                        &holder->node, again,    moved.data(), &moved[1],
                        &moved[2],     &moved[3]};
  const int count = sizeof ring / sizeof ring[0];
  for (int i = 0; i < count; ++i) {
    ring[i]->next = ring[(i + 1) % count];
    ring[i]->prev = ring[(i + count - 1) % count];
  }
  std::cout << "at";
  for (const Node *const node : ring) {
    std::cout << ' ' << static_cast<const void *>(node);
  }
  std::cout << '\n';
  printRingForward(first);
  return holder->tag == 5 ? 0 : 1;
}
