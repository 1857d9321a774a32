// Rings for the benchmarks: values drawn from one of a few mixes, the nodes
// allocated in ring order or shuffled in memory, each node on its own as
// any caller would allocate it.
#ifndef RING_BENCH_VALUE_MIX_H
#define RING_BENCH_VALUE_MIX_H

#include "ring/ring.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

enum class Mix {
  // 1 to 10 digits, each width as likely as the next, either sign.
  widths,
  // Uniform over every int: mostly 9 and 10 digits.
  uniform,
  // 0 to 9 in turn, as the demo's ring holds them.
  digits,
};

enum class Layout {
  // Each node allocated just after the one before it on the ring.
  ringOrder,
  // The ring's order a random permutation of the allocation order.
  shuffled,
};

inline std::string_view nameOf(Mix mix) {
  switch (mix) {
  case Mix::widths:
    return "widths";
  case Mix::uniform:
    return "uniform";
  case Mix::digits:
    return "digits";
  }
  return "?";
}

inline std::string_view nameOf(Layout layout) {
  return layout == Layout::ringOrder ? "order" : "shuffled";
}

// The same values on every run, for a given mix and size.
inline std::vector<int> valuesOf(Mix mix, std::size_t size) {
  std::mt19937_64 random(20261221U + static_cast<unsigned>(mix));
  std::vector<int> values(size);
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint64_t draw = random();
    switch (mix) {
    case Mix::widths: {
      const unsigned width = 1U + static_cast<unsigned>(draw % 10U);
      std::int64_t low = 1;
      for (unsigned w = 1; w < width; ++w) {
        low *= 10;
      }
      const std::int64_t high =
          width == 10 ? std::int64_t{INT_MAX} : low * 10 - 1;
      if (width == 1) {
        low = 0;
      }
      const auto span = static_cast<std::uint64_t>(high - low + 1);
      const auto magnitude =
          low + static_cast<std::int64_t>((draw >> 8U) % span);
      values[i] =
          static_cast<int>((draw >> 7U & 1U) != 0 ? -magnitude : magnitude);
      break;
    }
    case Mix::uniform:
      values[i] = static_cast<int>(static_cast<std::uint32_t>(draw >> 32U));
      break;
    case Mix::digits:
      values[i] = static_cast<int>(i % 10U);
      break;
    }
  }
  return values;
}

// A well-formed ring of size nodes, size at least 1; never released.
inline Node *ringOf(Mix mix, Layout layout, std::size_t size) {
  const std::vector<int> values = valuesOf(mix, size);
  std::vector<Node *> nodes(size);
  for (std::size_t i = 0; i < size; ++i) {
    nodes[i] = new Node(0);
  }
  if (layout == Layout::shuffled) {
    std::mt19937_64 random(size);
    std::shuffle(nodes.begin(), nodes.end(), random);
  }
  for (std::size_t i = 0; i < size; ++i) {
    Node *next = nodes[(i + 1) % size];
    nodes[i]->value = values[i];
    nodes[i]->next = next;
    next->prev = nodes[i];
  }
  return nodes[0];
}

#endif
