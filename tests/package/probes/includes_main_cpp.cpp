// Must not compile: the demo's source is not the library's.
#include "main.cpp"
