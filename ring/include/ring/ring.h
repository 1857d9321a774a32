// A ring: a circular, doubly linked list of heap-allocated integer nodes.
//
// There is no ring object. A ring is reached through any one of its nodes,
// the head, and whoever holds the head holds the ring. A well-formed ring has,
// for every node n on it, n.next->prev == n and n.prev->next == n, and
// following next from n visits every node once before arriving back at n. A
// ring of one node links to itself both ways.
//
// The header needs C++11. Its names live in namespace ringlib, so that other
// files of a program may have a Node of their own. They are also declared at
// global scope unless RING_NO_GLOBAL_NAMES is defined, which a file that
// declares a global Node itself must define.
#ifndef RING_RING_H
#define RING_RING_H

#if !defined(__cplusplus) || (__cplusplus < 201103L && !defined(_MSVC_LANG))
#error "<ring/ring.h> needs C++11 or later"
#else // The rest would only add errors of its own to the message.

// RING_SHARED is defined, by the build and for every consumer, when the
// library is a shared one; a static one exports nothing.
#if !defined(RING_SHARED)
#define RING_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#ifdef RING_BUILDING
#define RING_API __declspec(dllexport)
#else
#define RING_API __declspec(dllimport)
#endif
#else
#define RING_API __attribute__((visibility("default")))
#endif

// Before C++17 only clang's warn_unused_result: g++'s ignores a cast to void.
#if __cplusplus >= 201703L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201703L)
#define RING_NODISCARD [[nodiscard]]
#elif defined(__clang__)
#define RING_NODISCARD __attribute__((warn_unused_result))
#else
#define RING_NODISCARD
#endif

namespace ringlib {
// The names' ABI version, which changes with the library's soname, so that
// two versions in one program keep their callers apart.
inline namespace v1 {

class Node {
public:
  int value;
  // A new node is on no ring yet: both links are null.
  Node *next = nullptr;
  Node *prev = nullptr;

  explicit Node(int _val) : value(_val) {}
};

// Write one line to std::cout: a label, then each value from head onwards
// followed by ", ", the forward walk following next and the reverse walk
// following prev. A null head or a null link is reported on the same line and
// ends the walk. Values are plain decimal whatever format std::cout was set
// to.
//
// A line of up to 512 bytes, the demo's among them, is built on the stack
// (the C library may still allocate stdout's buffer at a process's first
// line). A longer one goes to std::cout in pieces of 64 KiB from a buffer
// taken from the heap for that line, or of 512 bytes where the heap has none
// to give: the printers never fail for lack of memory.
//
// Two threads may print at once. While std::cout is synchronised with C stdio
// (the default) their lines stay whole, mixing only where a piece of a longer
// line ends. A width set on std::cout is used up, as by any inserter: set
// none while threads print at once, or they race to reset it.
//
// RING_SIMD in the environment may name their path on x86 (ring(3)); a
// value that names none is said once on stderr. Every path prints the same.
//
// Precondition: following the walked link from a non-null head leads back to
// head or to a null link, through nodes that are alive. The walk has no other
// way to stop: a chain that loops back to a node other than head never ends,
// and a link to a released node is undefined behaviour.
RING_API void printRingForward(const Node *head);
RING_API void printRingReverse(const Node *head);

// Unlink temp from its ring, print the remaining ring both ways from its
// successor, wait for the user to acknowledge, release temp, and return the
// successor, which is then the only handle on the remaining ring. A null
// temp, the last node of a ring and a node with a null link are refused with
// a message: null, or temp itself, is returned unchanged.
//
// The acknowledgement is one visible character read from std::cin, after
// any whitespace: a UTF-8 lead byte and the continuation bytes it announces,
// up to the first byte that is not one, so that a stray byte or a sequence
// cut short is a key of its own. The rest of that line stays in std::cin for
// its next reader. At end of input nothing is waited for. After a failed
// extraction of the caller's, nothing is read or waited for, and std::cin's
// state is left as the caller's read left it, not cleared.
//
// Only temp's own links are examined: temp->prev->next is trusted to be temp.
// If a write to std::cout or the read from std::cin throws (a caller may set
// exceptions() on either), temp is put back where it was, unreleased, and the
// exception propagates: the ring is as it was before the call. Built without
// exceptions (as for WASI), a stream that would throw ends the program. Like
// the printers, it never fails for lack of memory.
RING_NODISCARD RING_API Node *deleteNode(Node *temp);

} // namespace v1
} // namespace ringlib

#ifndef RING_NO_GLOBAL_NAMES
using ringlib::deleteNode;
using ringlib::Node;
using ringlib::printRingForward;
using ringlib::printRingReverse;
#endif

#endif // C++11 or later

#endif // RING_RING_H
