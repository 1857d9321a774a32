// A consumer's shared library that calls every entry point of the ring
// library, for unload_test to load, call and unload.
#include <ring/ring.h>

extern "C" __attribute__((visibility("default"))) void ringUnloadProbe();

void ringUnloadProbe() {
  Node *const one = new Node(1);
  Node *const two = new Node(2);
  one->next = two;
  one->prev = two;
  two->next = one;
  two->prev = one;
  printRingForward(one);
  printRingReverse(one);
  Node *const last = deleteNode(one);
  static_cast<void>(deleteNode(last));
  delete last;
}
