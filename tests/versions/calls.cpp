#include "calls.h"

#include <ring/ring.h>

// Built once against each version's header, as the function CALLER names.
void CALLER() {
  Node a(1);
  Node b(2);
  Node c(3);
  a.next = &b;
  b.next = &c;
  c.next = &a;
  a.prev = &c;
  b.prev = &a;
  c.prev = &b;
  printRingForward(&a);
}
