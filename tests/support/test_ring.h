// Rings for tests: built from a list of values, owned until the end of the
// test, and checked or described without trusting the code under test.
#ifndef RING_TESTS_TEST_RING_H
#define RING_TESTS_TEST_RING_H

#include "ring/ring.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A value printed in exactly chars characters, 1 to 11, negative where asked;
// a width with no value of that sign gives its other one.
// A value as the lines expect it, made by std::to_chars: a formatter that
// shares nothing with the library's own.
inline std::string decimalText(int value) {
  char digits[16];
  return {digits, std::to_chars(digits, digits + sizeof digits, value).ptr};
}

inline int valueOfWidth(std::size_t chars, bool negative) {
  static const int kByWidth[][2] = {{7, 7},
                                    {42, -5},
                                    {907, -38},
                                    {6120, -421},
                                    {53081, -9999},
                                    {400219, -10000},
                                    {7777777, -271828},
                                    {10000000, -3141592},
                                    {987654321, -99999999},
                                    {INT_MAX, -123456789},
                                    {-1000000000, INT_MIN}};
  return kByWidth[chars - 1][negative ? 1 : 0];
}

// Owns its nodes and releases, at the end, every one still held.
class TestRing {
public:
  // A well-formed ring holding the values in next order.
  static TestRing linked(const std::vector<int> &values) {
    TestRing ring = loose(values);
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      ring[i]->next = ring[(i + 1) % n];
      ring[(i + 1) % n]->prev = ring[i];
    }
    return ring;
  }

  // Freshly constructed nodes, on no ring.
  static TestRing loose(const std::vector<int> &values) {
    TestRing ring;
    for (int value : values) {
      ring.nodes_.push_back(new Node(value));
    }
    return ring;
  }

  TestRing(TestRing &&) = default;
  TestRing &operator=(TestRing &&) = delete;
  TestRing(const TestRing &) = delete;
  TestRing &operator=(const TestRing &) = delete;
  ~TestRing() {
    for (Node *node : nodes_) {
      delete node;
    }
  }

  Node *operator[](std::size_t i) const { return nodes_[i]; }
  std::size_t size() const { return nodes_.size(); }
  const std::vector<Node *> &nodes() const { return nodes_; }

  // Someone else released the node: it is no longer ours to release.
  void forget(const Node *node) {
    nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), node), nodes_.end());
  }

private:
  TestRing() = default;
  std::vector<Node *> nodes_;
};

// Every field of every node, to show that an operation changed nothing.
struct NodeState {
  int value;
  const Node *next;
  const Node *prev;
  bool operator==(const NodeState &other) const {
    return value == other.value && next == other.next && prev == other.prev;
  }
};

inline std::vector<NodeState> snapshot(const TestRing &ring) {
  std::vector<NodeState> states;
  for (const Node *node : ring.nodes()) {
    states.push_back({node->value, node->next, node->prev});
  }
  return states;
}

// The values met following next from start, provided the ring has exactly
// size nodes and every hop is mirrored by prev; empty otherwise.
inline std::vector<int> wellFormedValues(const Node *start, std::size_t size) {
  std::vector<int> values;
  const Node *temp = start;
  for (std::size_t i = 0; i < size; ++i) {
    if (temp == nullptr || temp->next == nullptr || temp->next->prev != temp ||
        temp->prev == nullptr || temp->prev->next != temp) {
      return {};
    }
    values.push_back(temp->value);
    temp = temp->next;
  }
  return temp == start ? values : std::vector<int>{};
}

// What each printer writes before a walk, and at a null link before the
// value of the node it stopped at.
constexpr std::string_view kForwardLabel = "printRingForward(): ";
constexpr std::string_view kReverseLabel = "printRingReverse(): ";
constexpr std::string_view kForwardNullLink =
    "printRingForward() ERROR: found null next pointer at ";
constexpr std::string_view kReverseNullLink =
    "printRingReverse() ERROR: found null prev pointer at ";

// The line a printer writes for a complete walk meeting these values.
inline std::string ringLine(std::string_view label,
                            const std::vector<int> &values) {
  std::string line(label);
  for (int value : values) {
    line += decimalText(value);
    line += ", ";
  }
  line += '\n';
  return line;
}

// The line a printer writes for a walk that meets these values and stops at
// a null link after the last of them.
inline std::string cutLine(std::string_view label, std::string_view nullLinkAt,
                           const std::vector<int> &met) {
  std::string line = ringLine(label, met);
  line.pop_back();
  return line.append(nullLinkAt) + decimalText(met.back()) + "\n";
}

inline std::string forwardLine(const std::vector<int> &values) {
  return ringLine(kForwardLabel, values);
}

// The reverse walk lists the start first, then its predecessors.
inline std::string reverseLine(std::vector<int> values) {
  if (!values.empty()) {
    std::reverse(values.begin() + 1, values.end());
  }
  return ringLine(kReverseLabel, values);
}

// What a removal writes: its two lines, the remaining ring both ways from the
// successor (the first of remaining), and the pause prompt.
inline std::string removalLines(int removed,
                                const std::vector<int> &remaining) {
  return "deleteNote() deleting node with value = " + decimalText(removed) +
         "\ndeleteNote() returning next node with value = " +
         decimalText(remaining.front()) + "\n" + forwardLine(remaining) +
         reverseLine(remaining) + "ok (hit any key and enter) ?";
}

#endif
