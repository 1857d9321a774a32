// ring-lab: the learner's lab at a terminal, from the demo's ring of ten.
#include "lab.h"

#include <iostream>

int main() {
  lab::Lab lab;
  lab.print();
  // Nothing the lab writes after a failed write would be seen.
  while (std::cout << "lab> " << std::flush) {
    const lab::Outcome outcome = lab.step();
    if (outcome == lab::Outcome::End) {
      std::cout << '\n' << std::flush;
    }
    if (outcome == lab::Outcome::End || outcome == lab::Outcome::Quit) {
      break;
    }
  }

  if (!std::cout.flush()) {
    std::cerr << "ring-lab: cannot write to standard output" << std::endl;
    return 1;
  }
  return 0;
}
