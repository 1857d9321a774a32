// One caller of each version; each prints the ring 1, 2, 3 forward with the
// version its own source was compiled against.
#ifndef RING_TESTS_VERSIONS_CALLS_H
#define RING_TESTS_VERSIONS_CALLS_H

void printWithVersion1();
void printWithVersion2();

#endif
