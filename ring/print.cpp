#include "ring/ring.h"

#include <charconv>
#include <cstring>
#include <iostream>
#include <limits>
#include <string_view>

namespace {

// Builds one line in a local buffer and hands it to std::cout a chunk at a
// time. Handing over a chunk is not a flush: the line reaches the terminal
// whole, at end().
class LineWriter {
public:
  void put(std::string_view text) {
    if (text.size() > room()) {
      drain();
    }
    if (text.size() > room()) {
      std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
      return;
    }
    std::memcpy(buf_ + used_, text.data(), text.size());
    used_ += text.size();
  }

  void put(int value) {
    if (room() < kMaxIntChars) {
      drain();
    }
    used_ = static_cast<std::size_t>(
        std::to_chars(buf_ + used_, buf_ + kSize, value).ptr - buf_);
  }

  // The hot path of a walk: one room check for the value and its separator.
  void putItem(int value) {
    if (room() < kMaxIntChars + 2) {
      drain();
    }
    char *last = std::to_chars(buf_ + used_, buf_ + kSize, value).ptr;
    last[0] = ',';
    last[1] = ' ';
    used_ = static_cast<std::size_t>(last + 2 - buf_);
  }

  void end() {
    put("\n");
    drain();
    std::cout.flush();
  }

private:
  static constexpr std::size_t kSize = 4096;
  // "-2147483648"
  static constexpr std::size_t kMaxIntChars =
      std::numeric_limits<int>::digits10 + 2;

  std::size_t room() const { return kSize - used_; }

  void drain() {
    std::cout.write(buf_, static_cast<std::streamsize>(used_));
    used_ = 0;
  }

  // Left uninitialised: only the first used_ bytes are ever read.
  // cppcheck-suppress uninitMemberVarPrivate
  char buf_[kSize];
  std::size_t used_ = 0;
};

struct Direction {
  std::string_view label;
  std::string_view headIsNull;
  std::string_view nullLinkAt;
  Node *Node::*link;
};

constexpr Direction kForward{
    "printRingForward(): ", "printRingForward() ERROR: head is null ",
    "printRingForward() ERROR: found null next pointer at ", &Node::next};

constexpr Direction kReverse{
    "printRingReverse(): ", "printRingReverse() ERROR: head is null ",
    "printRingReverse() ERROR: found null prev pointer at ", &Node::prev};

// The direction is a template argument so that each walk's link is a fixed
// offset in its loop.
template <const Direction &way> void printRing(const Node *head) {
  LineWriter line;
  line.put(way.label);
  if (head == nullptr) {
    line.put(way.headIsNull);
  } else {
    // Identity, not value, ends the walk: values may repeat on a ring.
    const Node *temp = head;
    do {
      line.putItem(temp->value);
      const Node *step = temp->*way.link;
      if (step == nullptr) {
        line.put(way.nullLinkAt);
        line.put(temp->value);
        break;
      }
      temp = step;
    } while (temp != head);
  }
  // An error message ends the line too: one line end either way.
  line.end();
}

} // namespace

void printRingForward(Node *head) { printRing<kForward>(head); }

void printRingReverse(Node *head) { printRing<kReverse>(head); }
