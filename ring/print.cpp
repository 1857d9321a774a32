#include "ring/ring.h"

#include "batch.h"
#include "decimal.h"
#include "standard_streams.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <string_view>
#include <typeinfo>

// Where the stream buffer's type can be known, which needs RTTI.
#if defined(__GLIBCXX__) && defined(__GXX_RTTI)
#define RING_STDIO_SYNC_FAST_PATH 1
#include <ext/stdio_sync_filebuf.h>
#endif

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

// A long line is handed to std::cout in pieces of exactly this size, the
// last one no longer and never empty, so that it costs few writes. Handing
// over a piece is not a flush: the only flush comes after the line end.
constexpr std::size_t kPiece = std::size_t{64} * 1024;

// A line up to this long, the demo's among them, is built on the stack; so
// are the pieces of a longer one when the heap has no 64 KiB to give.
constexpr std::size_t kShortPiece = 512;

// Where a line is built: the short piece on the stack until the line
// outgrows it, then one long piece from the heap or, when the heap refuses
// it, the short piece over and over.
class Line {
public:
  // The stack piece is left unset, since the walk writes every byte it hands
  // over.
  // cppcheck-suppress uninitMemberVar
  Line() = default;
  Line(const Line &) = delete;
  Line &operator=(const Line &) = delete;

  char *begin() const { return piece_; }
  char *end() const { return piece_ + size_; }

  // Makes room once the piece is full, and returns where writing goes on.
  // The short piece's bytes start the long one, so that a long line goes out
  // in pieces of kPiece all the same.
  char *next() {
    if (!triedHeap_) {
      triedHeap_ = true;
      heap_.reset(new (std::nothrow) char[kPiece]);
      if (heap_ != nullptr) {
        piece_ = heap_.get();
        size_ = kPiece;
        return std::copy_n(stack_, kShortPiece, piece_);
      }
    }
    std::cout.write(piece_, static_cast<std::streamsize>(size_));
    return piece_;
  }

private:
  char stack_[kShortPiece];
  std::unique_ptr<char[]> heap_;
  char *piece_ = stack_;
  std::size_t size_ = kShortPiece;
  bool triedHeap_ = false;
};

// Copies text to at. When the piece fills up, the rest of text goes on in
// the room that next() makes. A piece that text fills exactly is kept until
// more comes, so that the last piece of a line is never empty.
//
// Precondition: text is no longer than a short piece; every text here is
// tens of bytes.
char *append(Line &line, char *at, std::string_view text) {
  const auto room = static_cast<std::size_t>(line.end() - at);
  if (text.size() > room) {
    std::copy_n(text.data(), room, at);
    text.remove_prefix(room);
    at = line.next();
  }
  return std::copy(text.begin(), text.end(), at);
}

// A value and what follows it, for where it may straddle two pieces.
char *appendValue(Line &line, char *at, int value, std::string_view after) {
  char text[detail::kLongestItem];
  char *last = detail::writeDecimal(text, value);
  last = std::copy(after.begin(), after.end(), last);
  return append(line, at, {text, static_cast<std::size_t>(last - text)});
}

// Hands a line's last piece to std::cout and flushes it, as write() and
// flush() would. Synchronised with stdio, the default, libstdc++'s std::cout
// hands each write to fwrite and each flush to fflush: doing so here spares a
// short line the stream's sentries and virtual calls, where they would do
// nothing else.
void endLine(const char *text, std::size_t size) {
#ifdef RING_STDIO_SYNC_FAST_PATH
  using SyncBuffer = __gnu_cxx::stdio_sync_filebuf<char>;
  std::streambuf *const buffer = std::cout.rdbuf();
  if (buffer != nullptr && typeid(*buffer) == typeid(SyncBuffer) &&
      std::cout.good() && std::cout.tie() == nullptr) {
    std::FILE *const file = static_cast<SyncBuffer *>(buffer)->file();
    if (std::fwrite(text, 1, size, file) != size || std::fflush(file) != 0) {
      std::cout.setstate(std::ios::badbit);
    }
    return;
  }
#endif
  std::cout.write(text, static_cast<std::streamsize>(size));
  std::cout.flush();
}

// cppcheck sees no use of the texts: they are read only inside printRing,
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

// Writes node's value and the separator, or, where node's link is null, the
// value and the message; returns the next node, or null after the message.
// at and end are the walk's own, kept in its registers.
template <Node *Node::*link>
const Node *writeOne(Line &line, char *&at, char *&end, const Direction &way,
                     const Node *node) {
  if (RING_LIKELY(end - at >= detail::kLongestItem)) {
    at = detail::writeItem(at, node->value);
  } else {
    at = appendValue(line, at, node->value, ", ");
    end = line.end();
  }
  const Node *const step = node->*link;
  if (step == nullptr) {
    at = append(line, at, way.nullLinkAt);
    at = appendValue(line, at, node->value, {});
  }
  return step;
}

// The walk. The link is a template argument, so that each step is a load at
// a fixed offset: a link held in a variable adds an index to the address of
// every step, and on a ring of short values the steps are most of the time.
template <Node *Node::*link>
void printRing(const Direction &way, detail::BatchWalk batchWalk,
               const Node *head) {
  detail::ensureStandardStreams();
  detail::useUpWidth();
  // Each line has a buffer of its own, so that nothing of it outlives a
  // thread, the program's main or the library itself.
  Line line;
  // The write position and the piece's end stay in locals: elsewhere, every
  // store of a digit could alias them and they would be reloaded at every
  // value. The end moves only where the piece may change.
  // The label fits in any piece.
  char *at = std::copy(way.label.begin(), way.label.end(), line.begin());
  char *end = line.end();
  if (head == nullptr) {
    at = append(line, at, way.headIsNull);
  } else {
    // Identity, not value, ends the walk: values may repeat on a ring. The
    // first node, and every node that the batch walk leaves, go one at a
    // time.
    const Node *temp = head;
    do {
      temp = writeOne<link>(line, at, end, way, temp);
      if (batchWalk != nullptr && temp != nullptr && temp != head &&
          end - at >= detail::kBatchRoom) {
        const detail::Written written = batchWalk(temp, head, at, end);
        temp = written.node;
        at = written.at;
        // Stopped with room for a batch: what is left is shorter than one.
        if (end - at >= detail::kBatchRoom) {
          batchWalk = nullptr;
        }
      }
    } while (temp != nullptr && temp != head);
  }
  // An error message ends the line too: one line end either way.
  if (at == line.end()) {
    at = line.next();
  }
  *at++ = '\n';
  endLine(line.begin(), static_cast<std::size_t>(at - line.begin()));
}

} // namespace

void printRingForward(const Node *head) {
  printRing<&Node::next>(kForward, detail::batchWalks().forward, head);
}

void printRingReverse(const Node *head) {
  printRing<&Node::prev>(kReverse, detail::batchWalks().reverse, head);
}

} // namespace v1
} // namespace ringlib
