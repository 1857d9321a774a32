// Prints one ring of the given size forward to standard output, so that the
// writes one long line costs can be counted from outside (strace).
#include "bench/every_width.h"
#include "ring/ring.h"

#include <cstdlib>

int main(int argc, char **argv) {
  const long size = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  printRingForward(
      ringOfEveryWidth(size > 0 ? static_cast<std::size_t>(size) : 1));
  return 0;
}
