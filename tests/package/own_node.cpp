// Uses ring's Node through its global names, in a program where another
// file has a Node(int) of its own (their_node.cpp), and where this file has
// a function called ring, as code about rings often has (their_ring.h).
#include "their_ring.h"

#include <ring/ring.h>

#include <cstdio>
#include <vector>

static_assert(__cplusplus == 201103L, "the consumer is built as C++11");

int weighedByTheirNode(int kilos);
int valueThroughQualifiedNames(int value);

namespace {

bool expect(const char *what, int got, int wanted) {
  std::printf("%s: %d\n", what, got);
  if (got != wanted) {
    std::printf("  wanted %d\n", wanted);
  }
  return got == wanted;
}

} // namespace

int main() {
  Node *head = ring({7, 8});
  printRingForward(head);
  bool right = expect("ring's Node(7).value", head->value, 7);
  right = expect("their Node(2).weight", weighedByTheirNode(2), 2000) && right;
  right = expect("ringlib::Node(5).value", valueThroughQualifiedNames(5), 5) &&
          right;
  delete head->next;
  delete head;
  return right ? 0 : 1;
}
