#include "ring/ring.h"

#include "decimal.h"
#include "standard_streams.h"

#include <cstddef>
#include <iostream>
#include <string_view>

namespace ringlib {
inline namespace v1 {
namespace {

// The whole of the pointer surgery. Unlinking closes the gap around temp and
// leaves temp's own links as they were, so relinking can put it back exactly.
void unlink(const Node *temp) {
  temp->prev->next = temp->next;
  temp->next->prev = temp->prev;
}

[[maybe_unused]] void relink(Node *temp) {
  temp->prev->next = temp;
  temp->next->prev = temp;
}

// Unformatted writes only: no width, fill or locale that a caller set on
// std::cout reaches these lines.
void write(std::string_view text) {
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void endLine() {
  std::cout.put('\n');
  std::cout.flush();
}

void writeLine(std::string_view text) {
  write(text);
  endLine();
}

void writeLine(std::string_view text, int value) {
  char digits[detail::kLongestDecimal];
  write(text);
  write({digits, static_cast<std::size_t>(detail::writeDecimal(digits, value) -
                                          digits)});
  endLine();
}

// How many continuation bytes a UTF-8 lead byte announces, read from its
// high bits alone. A continuation byte, and a byte that begins no sequence
// (0xF8 to 0xFF), announce none: each is a key of one byte.
int continuationsAnnounced(int lead) {
  if (lead >= 0xF8) {
    return 0;
  }
  if (lead >= 0xF0) {
    return 3;
  }
  if (lead >= 0xE0) {
    return 2;
  }
  return lead >= 0xC0 ? 1 : 0;
}

bool isContinuation(int byte) { return (byte & 0xC0) == 0x80; }

// One character: its lead byte and then the continuation bytes it announces,
// up to the first byte that is not one, which is left for the next reader.
// End of input announces none.
void takeCharacter() {
  for (int left = continuationsAnnounced(std::cin.get());
       left > 0 && isContinuation(std::cin.peek()); --left) {
    std::cin.get();
  }
}

// Any visible character and Enter will do; what follows it on the line is
// left for the next reader, and end of input does not wait. Whitespace is
// skipped even where the caller set std::noskipws, which would otherwise
// take the Enter of an earlier line as the key. A stream that has failed is
// neither read nor cleared, since each read's sentry stops at once: its
// state is the caller's.
void awaitAcknowledgement() {
  write("ok (hit any key and enter) ?");
  std::cout.flush();
  std::cin >> std::ws;
  takeCharacter();
}

// Writes why temp must stay, if it must, and answers whether it must. The
// order of the checks is part of the contract. The self-link test comes
// before the null-link tests: a node that links to itself has no other node
// to hand back, whatever its other link holds.
bool writeRefusal(const Node *temp) {
  if (temp == nullptr) {
    writeLine("deleteNote() ERROR: null pointer - cannot delete");
    return true;
  }
  if (temp->prev == temp || temp->next == temp) {
    writeLine("deleteNote() WARNING: cannot delete the last node: value ",
              temp->value);
    if (temp->prev != temp->next) {
      writeLine("deleteNote() WARNING! last node ->next is not same as "
                "->prev. Perhaps pointers are corrupt? ");
    }
    return true;
  }
  if (temp->prev == nullptr) {
    writeLine("deleteNote() ERROR: node->prev is null.. that's a bug");
    return true;
  }
  if (temp->next == nullptr) {
    writeLine("deleteNote() ERROR: node->next is null... that's a bug");
    return true;
  }
  return false;
}

void showRemoval(const Node *temp, const Node *next) {
  writeLine("deleteNote() deleting node with value = ", temp->value);
  writeLine("deleteNote() returning next node with value = ", next->value);
  printRingForward(next);
  printRingReverse(next);
  awaitAcknowledgement();
}

} // namespace

Node *deleteNode(Node *temp) {
  detail::ensureStandardStreams();
  // Whether or not anything is removed.
  detail::useUpWidth();
  if (writeRefusal(temp)) {
    return temp;
  }

  Node *const next = temp->next;
  unlink(temp);
#ifdef __cpp_exceptions
  // Any write, and the read at the pause, may throw: temp is released only
  // once none can, and a throw puts it back on the ring as it was.
  try {
    showRemoval(temp, next);
  } catch (...) {
    relink(temp);
    throw;
  }
#else
  // Built without exceptions, a stream that would throw ends the program.
  showRemoval(temp, next);
#endif
  delete temp;
  return next;
}

} // namespace v1
} // namespace ringlib
