// The floor for the demo's whole-process time: start-up and exit of a C++
// program that includes <iostream>, doing nothing else.
#include <iostream>

int main() { return 0; }
