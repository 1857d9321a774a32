#include "ring/ring.h"

#include "decimal.h"
#include "standard_streams.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <memory>
#include <string_view>

// Only the last dozen bytes of a piece send a value down the split path;
// saying so lets the compiler lay the walk out for the common case.
#if defined(__GNUC__)
#define RING_LIKELY(condition) __builtin_expect(static_cast<bool>(condition), 1)
#else
#define RING_LIKELY(condition) (condition)
#endif

namespace ringlib {
inline namespace v1 {
namespace {

// A line is handed to std::cout in pieces of exactly this size, the last one
// no longer and never empty, so that a long line costs few writes. Handing
// over a piece is not a flush: the only flush comes after the line end.
constexpr std::size_t kPiece = std::size_t{64} * 1024;

// "-2147483648, ": the most that one value and its separator take.
constexpr std::ptrdiff_t kLongestItem = detail::kLongestDecimal + 2;

// Copies text to at. When the piece fills up, it goes to std::cout and the
// rest of text starts the next one. A piece that text fills exactly is kept
// until more comes, so that the last piece of a line is never empty.
//
// Precondition: text is no longer than a piece; every text here is tens of
// bytes.
char *append(char *piece, char *at, std::string_view text) {
  const auto room = static_cast<std::size_t>(piece + kPiece - at);
  if (text.size() > room) {
    std::copy_n(text.data(), room, at);
    std::cout.write(piece, static_cast<std::streamsize>(kPiece));
    text.remove_prefix(room);
    at = piece;
  }
  return std::copy(text.begin(), text.end(), at);
}

// A value and what follows it, for where it may straddle two pieces.
char *appendValue(char *piece, char *at, int value, std::string_view after) {
  char text[kLongestItem];
  char *last = detail::writeDecimal(text, value);
  last = std::copy(after.begin(), after.end(), last);
  return append(piece, at, {text, static_cast<std::size_t>(last - text)});
}

// cppcheck sees no use of the texts: they are read only inside walkAlong,
// a template.
struct Direction {
  // cppcheck-suppress unusedStructMember
  std::string_view label;
  // cppcheck-suppress unusedStructMember
  std::string_view headIsNull;
  // cppcheck-suppress unusedStructMember
  std::string_view nullLinkAt;
};

constexpr Direction kForward{
    "printRingForward(): ", "printRingForward() ERROR: head is null ",
    "printRingForward() ERROR: found null next pointer at "};

constexpr Direction kReverse{
    "printRingReverse(): ", "printRingReverse() ERROR: head is null ",
    "printRingReverse() ERROR: found null prev pointer at "};

// The walk, over whichever buffer the line is built in. The link is a
// template argument, so that each step is a load at a fixed offset: a link
// held in a variable adds an index to the address of every step, and on a
// ring of short values the steps are most of the time.
template <Node *Node::*link>
void walkAlong(const Direction &way, const Node *head, char *const piece) {
  char *const end = piece + kPiece;
  // The write position stays in a local: elsewhere, every store of a digit
  // could alias it and it would be reloaded at every value.
  char *at = append(piece, piece, way.label);
  if (head == nullptr) {
    at = append(piece, at, way.headIsNull);
  } else {
    // Identity, not value, ends the walk: values may repeat on a ring.
    const Node *temp = head;
    do {
      if (RING_LIKELY(end - at >= kLongestItem)) {
        at = detail::writeDecimal(at, temp->value);
        *at++ = ',';
        *at++ = ' ';
      } else {
        at = appendValue(piece, at, temp->value, ", ");
      }
      const Node *step = temp->*link;
      if (step == nullptr) {
        at = append(piece, at, way.nullLinkAt);
        at = appendValue(piece, at, temp->value, {});
        break;
      }
      temp = step;
    } while (temp != head);
  }
  // An error message ends the line too: one line end either way.
  at = append(piece, at, "\n");
  std::cout.write(piece, at - piece);
  std::cout.flush();
}

template <Node *Node::*link>
void printRing(const Direction &way, const Node *head) {
  detail::ensureStandardStreams();
  detail::useUpWidth();
  // Each line takes a buffer of its own and gives it back: the library keeps
  // nothing between calls, so nothing of it outlives a thread, the program's
  // main or the library itself, and nothing can pin it in memory. Not
  // zero-filled, since the walk writes every byte it hands over.
  const std::unique_ptr<char[]> piece(new char[kPiece]);
  walkAlong<link>(way, head, piece.get());
}

} // namespace

void printRingForward(const Node *head) {
  printRing<&Node::next>(kForward, head);
}

void printRingReverse(const Node *head) {
  printRing<&Node::prev>(kReverse, head);
}

} // namespace v1
} // namespace ringlib
