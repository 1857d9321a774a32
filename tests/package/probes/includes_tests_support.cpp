// Must not compile: the tests' helpers are not the library's.
#include "tests/support/console.h"
