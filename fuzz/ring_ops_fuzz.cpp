// Turns each input into a ring and a run of operations on it, and checks
// every step against a plain list of the ring's nodes: well-formed rings stay
// well formed, refusals change nothing, and every byte printed is predicted,
// each line built with std::to_chars.
//
// Damaged shapes are built only where the walks stay finite: a null link may
// be printed across, a self link is removed again before anything prints.
//
// An input starts with a size word, two bytes, low first. Without its top
// bit it asks for a short ring, up to 300 nodes, on which every operation is
// cheap. With it, the input gets the long ring instead: just long enough for
// its line to cross the printers' first piece, and walked at most twice,
// since one walk of it costs as much as some nine whole short inputs. The
// long ring is the same for every input, so that the fuzzer keeps few long
// inputs and spends most of its time on short ones.
#include "ring/ring.h"
#include "tests/support/console.h"
#include "tests/support/test_ring.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok, const char *what) {
  if (!ok) {
    std::fprintf(stderr, "ring_ops_fuzz: %s\n", what);
    std::abort();
  }
}

class Input {
public:
  Input(const std::uint8_t *data, std::size_t size)
      : at_(data), end_(data + size) {}

  bool empty() const { return at_ == end_; }

  unsigned byte() { return at_ == end_ ? 0 : *at_++; }

  // Two bytes, low first.
  std::size_t word() {
    const std::size_t low = byte();
    return low | std::size_t{byte()} << 8U;
  }

  int value() {
    static const int kEdges[] = {INT_MIN, INT_MAX,    INT_MIN + 1, -1,
                                 0,       1000000000, -1000000000, 10};
    const unsigned b = byte();
    if (b >= 0xF8) {
      return kEdges[b - 0xF8];
    }
    // Any int at all, from the next four bytes, low first: values of every
    // width, for the printers' formatter.
    if (b >= 0xF0) {
      std::uint32_t any = 0;
      for (unsigned shift = 0; shift < 32U; shift += 8U) {
        any |= std::uint32_t{byte()} << shift;
      }
      return static_cast<int>(any);
    }
    return static_cast<int>(b) - 128;
  }

private:
  const std::uint8_t *at_;
  const std::uint8_t *end_;
};

// The printers hand a line over in pieces of this size. The README promises
// it, so it is fixed here rather than learnt from the printer.
constexpr std::size_t kPiece = std::size_t{64} * 1024;
// "-2147483648, ": the most that one value and its separator take.
constexpr std::size_t kLongestItem = 13;

// The size word's top bit asks for a long ring; without it, the word asks
// for up to this many nodes, each taking its value from the input.
constexpr std::size_t kLongFlag = 0x8000;
constexpr std::size_t kLongestListed = 300;
constexpr std::size_t kLongOperations = 2;

const std::string kLastNode =
    "deleteNote() WARNING: cannot delete the last node: value ";
const std::string kCorrupt = "deleteNote() WARNING! last node ->next is not "
                             "same as ->prev. Perhaps pointers are corrupt? \n";

void expectOutput(CapturedOutput &out, const std::string &expected,
                  bool pause = false) {
  check(out.text() == expected, "printed text differs from the model");
  check(out.flushes() == (pause ? out.lineEndsAndPrompt() : out.lineEnds()),
        "flushed elsewhere than at line ends");
  out.clear();
}

// One printed line: its exact text, and every write of it but the last a
// whole piece, the last no larger and not empty.
void expectLine(CapturedOutput &out, const std::string &expected) {
  check(!out.writes().empty() && out.writtenInPieces(kPiece),
        "a line went out in pieces other than 64 KiB");
  expectOutput(out, expected);
}

// A short ring, up to 300 nodes with a value each from the input, and every
// operation on it: prints, removals, and refusals of damaged links. It is
// checked against its nodes in next order.
class ShortSession {
public:
  ShortSession(Input &in, std::size_t count)
      : in_(in), ring_(build(in, count)), order_(ring_.nodes()) {
    for (const Node *node : order_) {
      values_.push_back(node->value);
    }
  }

  void run() {
    while (!in_.empty()) {
      const unsigned op = in_.byte() % 8;
      const std::size_t at = order_.empty() ? 0 : position() % order_.size();
      out_.clear();
      switch (op) {
      case 0:
        printForward(at);
        break;
      case 1:
        printReverse(at);
        break;
      case 2:
        remove(at);
        break;
      case 3:
        cutAndRefuse(at, &Node::prev);
        break;
      case 4:
        cutAndRefuse(at, &Node::next);
        break;
      case 5:
        selfLinkAndRefuse(at, &Node::prev);
        break;
      case 6:
        selfLinkAndRefuse(at, &Node::next);
        break;
      default:
        check(deleteNode(nullptr) == nullptr, "null was not handed back");
        expectOutput(out_,
                     "deleteNote() ERROR: null pointer - cannot delete\n");
        break;
      }
      checkWellFormed();
    }
  }

private:
  static TestRing build(Input &in, std::size_t count) {
    std::vector<int> values(count);
    for (int &value : values) {
      value = in.value();
    }
    return TestRing::linked(values);
  }

  // One byte, or two where one cannot reach every node.
  std::size_t position() { return size() <= 256 ? in_.byte() : in_.word(); }

  std::size_t size() const { return order_.size(); }
  Node *nodeAt(std::size_t i) const { return order_[i % size()]; }

  // The values met from position at: onwards, or backwards when reverse.
  std::vector<int> walk(std::size_t at, std::size_t count, bool reverse) const {
    std::vector<int> met;
    for (std::size_t i = 0; i < count; ++i) {
      met.push_back(values_[(reverse ? at + size() - i : at + i) % size()]);
    }
    return met;
  }

  // A refusal hands the node back and changes nothing.
  void expectRefused(Node *target) {
    const auto before = snapshot(ring_);
    check(deleteNode(target) == target, "a refused node was not handed back");
    check(snapshot(ring_) == before, "a refusal changed the ring");
  }

  void printForward(std::size_t at) {
    printRingForward(size() == 0 ? nullptr : nodeAt(at));
    expectLine(out_, size() == 0
                         ? "printRingForward(): printRingForward() ERROR: "
                           "head is null \n"
                         : forwardLine(walk(at, size(), false)));
  }

  void printReverse(std::size_t at) {
    printRingReverse(size() == 0 ? nullptr : nodeAt(at));
    expectLine(out_, size() == 0
                         ? "printRingReverse(): printRingReverse() ERROR: "
                           "head is null \n"
                         : ringLine(kReverseLabel, walk(at, size(), true)));
  }

  void remove(std::size_t at) {
    if (size() == 0) {
      return;
    }
    Node *victim = nodeAt(at);
    if (size() == 1) {
      expectRefused(victim);
      expectOutput(out_, kLastNode + decimalText(values_[0]) + "\n");
      return;
    }
    const int removed = values_[at];
    Node *successor = nodeAt(at + 1);
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(at));
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(at));
    const std::size_t next = at % size();
    const std::vector<int> remaining = walk(next, size(), false);

    Node *result = deleteNode(victim);
    ring_.forget(victim);
    check(result == successor, "the successor was not handed back");
    expectOutput(out_, removalLines(removed, remaining), true);
  }

  // A null link: refused, and printable up to the break.
  void cutAndRefuse(std::size_t at, Node *Node::*link) {
    if (size() == 0) {
      return;
    }
    Node *target = nodeAt(at);
    Node *saved = target->*link;
    target->*link = nullptr;
    expectRefused(target);
    const bool prev = link == &Node::prev;
    if (size() == 1) {
      expectOutput(out_,
                   kLastNode + decimalText(values_[at]) + "\n" + kCorrupt);
    } else {
      expectOutput(out_,
                   prev ? "deleteNote() ERROR: node->prev is null.. that's a "
                          "bug\n"
                        : "deleteNote() ERROR: node->next is null... that's a "
                          "bug\n");
    }

    // Walking towards the break from the node beyond it meets both nodes.
    const std::size_t from = prev ? at + 1 : at + size() - 1;
    const std::vector<int> met = walk(from % size(), size() == 1 ? 1 : 2, prev);
    const std::string expected =
        prev ? cutLine(kReverseLabel, kReverseNullLink, met)
             : cutLine(kForwardLabel, kForwardNullLink, met);
    if (prev) {
      printRingReverse(nodeAt(from));
    } else {
      printRingForward(nodeAt(from));
    }
    expectLine(out_, expected);
    target->*link = saved;
  }

  // A node of a larger ring that links to itself: the last-node refusal
  // with the corrupt-pointers warning. Nothing is printed meanwhile.
  void selfLinkAndRefuse(std::size_t at, Node *Node::*link) {
    if (size() < 2) {
      return;
    }
    Node *target = nodeAt(at);
    Node *saved = target->*link;
    target->*link = target;
    expectRefused(target);
    expectOutput(out_, kLastNode + decimalText(values_[at]) + "\n" + kCorrupt);
    target->*link = saved;
  }

  void checkWellFormed() const {
    if (size() != 0) {
      check(wellFormedValues(order_.front(), size()) == values_,
            "the ring no longer matches the model");
    }
  }

  Input &in_;
  TestRing ring_;
  std::vector<Node *> order_;
  std::vector<int> values_;
  CapturedOutput out_;
};

// The long ring's values and the text of its walks, the same for every
// input: values of every width from 1 to 11 characters in an order that keeps
// changing, as many as it takes for a line of them, label and line end
// included, to run a longest item past the piece.
struct LongRing {
  std::vector<int> values;
  // The items of the walk from node 0 following next, and following prev
  // (0, n - 1, ..., 1); where each node's item starts in each.
  std::string forward;
  std::string reverse;
  std::vector<std::size_t> forwardAt;
  std::vector<std::size_t> reverseAt;
};

LongRing makeLongRing() {
  LongRing ring;
  std::vector<std::string> items;
  std::uint32_t pattern = 1;
  // Counted from the widths as printed, so that no width is assumed.
  std::size_t line = kForwardLabel.size() + 1;
  while (line <= kPiece + kLongestItem) {
    pattern = pattern * 1103515245U + 12345U;
    const std::uint32_t choice = pattern >> 16U;
    const int value = valueOfWidth(1 + choice % 11, choice / 11 % 2 == 1);
    ring.values.push_back(value);
    items.push_back(decimalText(value) + ", ");
    line += items.back().size();
  }
  const std::size_t n = items.size();
  ring.reverseAt.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t back = (n - i) % n;
    ring.forwardAt.push_back(ring.forward.size());
    ring.forward += items[i];
    ring.reverseAt[back] = ring.reverse.size();
    ring.reverse += items[back];
  }
  return ring;
}

const LongRing &longRing() {
  static const LongRing ring = makeLongRing();
  return ring;
}

// The long ring, walked whole or up to a break, from any node, both ways.
// Its nodes live in one block and none is removed: it is here for its lines,
// and building it node by node would cost more than a walk.
class LongSession {
public:
  explicit LongSession(Input &in) : in_(in), ring_(longRing()) {
    const std::size_t n = ring_.values.size();
    nodes_.assign(n, Node(0));
    for (std::size_t i = 0; i < n; ++i) {
      nodes_[i].value = ring_.values[i];
      nodes_[i].next = &nodes_[(i + 1) % n];
      nodes_[(i + 1) % n].prev = &nodes_[i];
    }
  }

  // Each operation is one byte: its low bit asks for the reverse walk, the
  // next one for a break. Then two bytes give the starting node, and, for a
  // break, one more how many nodes short of coming round the walk stops.
  void run() {
    for (std::size_t done = 0; done < kLongOperations && !in_.empty(); ++done) {
      const unsigned op = in_.byte();
      const bool reverse = (op & 1U) != 0;
      const std::size_t from = in_.word() % size();
      if ((op & 2U) != 0) {
        walkToBreak(from, reverse, in_.byte() % size());
      } else {
        print(from, reverse);
        expectLine(out_, line(from, reverse, ring_.forward.size(), "\n"));
      }
    }
  }

private:
  std::size_t size() const { return nodes_.size(); }

  static std::string_view label(bool reverse) {
    return reverse ? kReverseLabel : kForwardLabel;
  }

  const std::vector<std::size_t> &starts(bool reverse) const {
    return reverse ? ring_.reverseAt : ring_.forwardAt;
  }

  // A walk's line from node from: the first length bytes of the items it
  // meets going all the way round, then tail.
  std::string line(std::size_t from, bool reverse, std::size_t length,
                   const std::string &tail) const {
    const std::string &items = reverse ? ring_.reverse : ring_.forward;
    const std::size_t at = starts(reverse)[from];
    const std::size_t first = std::min(length, items.size() - at);
    std::string text;
    text.reserve(label(reverse).size() + length + tail.size());
    text += label(reverse);
    text.append(items, at, first);
    text.append(items, 0, length - first);
    return text += tail;
  }

  void print(std::size_t from, bool reverse) {
    if (reverse) {
      printRingReverse(&nodes_[from]);
    } else {
      printRingForward(&nodes_[from]);
    }
  }

  // The walk meets all but shortOf of the nodes; the one it meets last has
  // its walked link cut, for this walk only.
  void walkToBreak(std::size_t from, bool reverse, std::size_t shortOf) {
    const std::size_t steps = size() - shortOf - 1;
    const std::size_t last =
        (reverse ? from + size() - steps : from + steps) % size();
    Node *Node::*link = reverse ? &Node::prev : &Node::next;
    Node *saved = nodes_[last].*link;
    nodes_[last].*link = nullptr;
    print(from, reverse);
    nodes_[last].*link = saved;

    const std::string value = decimalText(nodes_[last].value);
    const std::size_t whole = ring_.forward.size();
    const std::size_t length =
        (starts(reverse)[last] + whole - starts(reverse)[from]) % whole +
        value.size() + 2;
    expectLine(out_,
               line(from, reverse, length,
                    std::string(reverse ? kReverseNullLink : kForwardNullLink) +
                        value + "\n"));
  }

  Input &in_;
  const LongRing &ring_;
  std::vector<Node> nodes_;
  CapturedOutput out_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  Input in(data, size);
  const std::size_t word = in.word();
  if ((word & kLongFlag) != 0) {
    LongSession session(in);
    session.run();
  } else {
    // One acknowledgement for every removal the input could ask for.
    TypedInput acks(std::string(size, 'k'));
    ShortSession session(in, word % (kLongestListed + 1));
    session.run();
  }
  return 0;
}
