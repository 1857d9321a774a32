// Turns each input into a ring and a run of operations on it, and checks
// every step against a plain list of the ring's nodes: well-formed rings stay
// well formed, refusals change nothing, and every byte printed is predicted.
//
// Damaged shapes are built only where the walks stay finite: a null link may
// be printed across, a self link is removed again before anything prints.
#include "ring/ring.h"
#include "tests/support/console.h"
#include "tests/support/test_ring.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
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

  int value() {
    static const int kEdges[] = {INT_MIN, INT_MAX,    INT_MIN + 1, -1,
                                 0,       1000000000, -1000000000, 10};
    const unsigned b = byte();
    return b >= 0xF8 ? kEdges[b - 0xF8] : static_cast<int>(b) - 128;
  }

private:
  const std::uint8_t *at_;
  const std::uint8_t *end_;
};

const std::string kLastNode =
    "deleteNote() WARNING: cannot delete the last node: value ";
const std::string kCorrupt = "deleteNote() WARNING! last node ->next is not "
                             "same as ->prev. Perhaps pointers are corrupt? \n";

// Rings up to this size take their values from the input.
constexpr std::size_t kLongestListed = 300;
// The longest of the others.
constexpr std::size_t kLongest = 40000;

// The ring under test, and what it should be: its nodes in next order.
class Session {
public:
  explicit Session(Input &in) : in_(in), ring_(build(in)) {
    order_ = ring_.nodes();
    for (const Node *node : order_) {
      values_.push_back(node->value);
    }
  }

  void run() {
    // A long ring costs milliseconds an operation; a few are enough to
    // print it from several places, and keep each input fast.
    const std::size_t most = size() > kLongestListed ? 32 : SIZE_MAX;
    for (std::size_t done = 0; done < most && !in_.empty(); ++done) {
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
        expectOutput("deleteNote() ERROR: null pointer - cannot delete\n");
        break;
      }
      checkWellFormed();
    }
  }

private:
  // Two bytes give the size, low byte first. Up to 300 nodes take a value
  // each from the input; a longer ring, up to 40,000 nodes, takes its values
  // from a pattern that one more byte seeds, so that a few bytes make a line
  // several times longer than the printers' pieces.
  static TestRing build(Input &in) {
    const unsigned low = in.byte();
    const unsigned high = in.byte();
    const std::size_t word = low | high << 8U;
    const std::size_t count =
        word <= kLongestListed
            ? word
            : kLongestListed + 1 +
                  (word - kLongestListed - 1) % (kLongest - kLongestListed);
    std::vector<int> values(count);
    if (count <= kLongestListed) {
      for (int &value : values) {
        value = in.value();
      }
    } else {
      std::uint32_t pattern = in.byte();
      for (int &value : values) {
        pattern = pattern * 1103515245U + 12345U;
        const std::uint32_t choice = pattern >> 16U;
        value = valueOfWidth(1 + choice % 11, choice / 11 % 2 == 1);
      }
    }
    return TestRing::linked(values);
  }

  // One byte, or two (low first) where one cannot reach every node.
  std::size_t position() {
    const std::size_t low = in_.byte();
    return size() <= 256 ? low : low | std::size_t{in_.byte()} << 8U;
  }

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

  // One printed line: its exact text, and every write of it but the last of
  // one size, the last no larger and not empty.
  void expectLine(const std::string &expected) {
    check(!out_.writes().empty() && out_.writtenInPieces(out_.writes().front()),
          "a line went out in pieces of different sizes");
    expectOutput(expected);
  }

  void expectOutput(const std::string &expected, bool pause = false) {
    check(out_.text() == expected, "printed text differs from the model");
    check(out_.flushes() ==
              (pause ? out_.lineEndsAndPrompt() : out_.lineEnds()),
          "flushed elsewhere than at line ends");
    out_.clear();
  }

  // A refusal hands the node back and changes nothing.
  void expectRefused(Node *target) {
    const auto before = snapshot(ring_);
    check(deleteNode(target) == target, "a refused node was not handed back");
    check(snapshot(ring_) == before, "a refusal changed the ring");
  }

  void printForward(std::size_t at) {
    printRingForward(size() == 0 ? nullptr : nodeAt(at));
    expectLine(size() == 0 ? "printRingForward(): printRingForward() ERROR: "
                             "head is null \n"
                           : forwardLine(walk(at, size(), false)));
  }

  void printReverse(std::size_t at) {
    printRingReverse(size() == 0 ? nullptr : nodeAt(at));
    expectLine(size() == 0
                   ? "printRingReverse(): printRingReverse() ERROR: "
                     "head is null \n"
                   : ringLine("printRingReverse(): ", walk(at, size(), true)));
  }

  void remove(std::size_t at) {
    if (size() == 0) {
      return;
    }
    Node *victim = nodeAt(at);
    if (size() == 1) {
      expectRefused(victim);
      expectOutput(kLastNode + std::to_string(values_[0]) + "\n");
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
    expectOutput(removalLines(removed, remaining), true);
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
      expectOutput(kLastNode + std::to_string(values_[at]) + "\n" + kCorrupt);
    } else {
      expectOutput(prev ? "deleteNote() ERROR: node->prev is null.. that's a "
                          "bug\n"
                        : "deleteNote() ERROR: node->next is null... that's a "
                          "bug\n");
    }

    // Walking towards the break from the node beyond it meets both nodes.
    const std::size_t from = prev ? at + 1 : at + size() - 1;
    const std::vector<int> met = walk(from % size(), size() == 1 ? 1 : 2, prev);
    const std::string expected =
        prev ? cutLine("printRingReverse(): ",
                       "printRingReverse() ERROR: found null prev pointer at ",
                       met)
             : cutLine("printRingForward(): ",
                       "printRingForward() ERROR: found null next pointer at ",
                       met);
    if (prev) {
      printRingReverse(nodeAt(from));
    } else {
      printRingForward(nodeAt(from));
    }
    expectLine(expected);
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
    expectOutput(kLastNode + std::to_string(values_[at]) + "\n" + kCorrupt);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  Input in(data, size);
  // One acknowledgement for every removal the input could ask for.
  TypedInput acks(std::string(size, 'k'));
  Session session(in);
  session.run();
  return 0;
}
