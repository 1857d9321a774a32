// A program that knows only the consumer's shared library.
#if defined(_WIN32)
#define THEIRS_API __declspec(dllimport)
#else
#define THEIRS_API
#endif

THEIRS_API int printTheirRing(int first, int count);

int main() { return printTheirRing(3, 4) == 3 ? 0 : 1; }
