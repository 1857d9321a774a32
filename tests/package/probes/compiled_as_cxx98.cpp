// Must fail to compile, with the header's own message, below C++11.
#include <ring/ring.h>
