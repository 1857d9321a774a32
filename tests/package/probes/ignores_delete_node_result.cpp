// Must not compile under -Werror: after a removal the result is the only
// handle on the remaining ring, so dropping it unseen is a warning.
#include <ring/ring.h>

void dropsTheRing(Node *node) { deleteNode(node); }
