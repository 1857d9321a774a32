// RING_THREAD_SANITIZER is defined where the build runs under
// ThreadSanitizer, whose runtime owns operator new and delete.
#ifndef RING_TESTS_SANITIZERS_H
#define RING_TESTS_SANITIZERS_H

#if defined(__SANITIZE_THREAD__)
#define RING_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RING_THREAD_SANITIZER 1
#endif
#endif

#endif
