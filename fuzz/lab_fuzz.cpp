// Drives the learner's lab with a command script made from each input, fed
// through std::cin as a learner would type it, one Lab::step() at a time, and
// checks every step: a refused line changes nothing and says why in one line
// on std::cerr, where nothing else writes but a heap failure; whatever was
// typed, the lab writes UTF-8 with no ASCII control character but line ends;
// no step's output runs away, as a walk that never ends would make it; and a
// line the script made does what it asked for, judged on the lab's nodes as
// they were before the step. A released node touched is AddressSanitizer's
// to catch.
//
// Most lines are well-formed commands with node numbers mostly in range; the
// rest are what a learner may type too: bad numbers, lines too long, NUL
// bytes, invalid UTF-8, blank lines, keys for deleteNode's pause, and raw
// bytes of the input. A line that begins inside raw bytes, or that a pause
// took its key from, is held only to what every line is.
#include "examples/lab.h"
#include "ring/ring.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ios>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A link or the head as a node number: none, or a node the lab never made.
constexpr int kNull = -1;
constexpr int kForeign = -2;

// What a step may write: the longest is the list of 64 nodes, under 8 KiB.
// The printers hand a line over in pieces of 64 KiB, so a walk that never
// ends passes this with its first piece.
constexpr std::size_t kMostOutput = std::size_t{32} * 1024;
constexpr std::size_t kLongestLine = 4096;
constexpr std::size_t kMostValues = 64;
// Each line past the lab's longest costs a read of thousands of bytes.
constexpr std::size_t kMostLongLines = 3;
// The failing step and those before it that the report shows.
constexpr std::size_t kStepsShown = 40;

std::string escaped(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  constexpr std::size_t kShown = 100;
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x7F || byte == '\\') {
      shown += "\\x";
      shown += kHex[byte >> 4U];
      shown += kHex[byte & 0xFU];
    } else {
      shown += text[i];
    }
  }
  if (text.size() > kShown) {
    shown += "... (" + std::to_string(text.size()) + " bytes)";
  }
  return shown;
}

// Well-formed UTF-8 holding no control character but the line end:
// what the lab writes is, whatever the learner typed.
bool isCleanText(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      if ((lead < 0x20 && lead != '\n') || lead == 0x7F) {
        return false;
      }
      ++at;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if ((lead & 0xE0U) == 0xC0) {
      length = 2;
      code = lead & 0x1FU;
      least = 0x80;
    } else if ((lead & 0xF0U) == 0xE0) {
      length = 3;
      code = lead & 0x0FU;
      least = 0x800;
    } else if ((lead & 0xF8U) == 0xF0) {
      length = 4;
      code = lead & 0x07U;
      least = 0x10000;
    } else {
      return false;
    }
    if (text.size() - at < length) {
      return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
      const auto byte = static_cast<unsigned char>(text[at + i]);
      if ((byte & 0xC0U) != 0x80) {
        return false;
      }
      code = code << 6U | (byte & 0x3FU);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
        (code >= 0x80 && code <= 0x9F)) {
      return false;
    }
    at += length;
  }
  return true;
}

// The lines the steps read so far, for the report of a failed check.
class Log {
public:
  void step(std::string_view line) { lines_.push_back(escaped(line)); }

  [[noreturn]] void fail(const char *what, const std::string &detail) const {
    std::fprintf(stderr, "lab_fuzz: %s\n%s", what, detail.c_str());
    std::fprintf(stderr, "the lines the steps read, the failing one last:\n");
    const std::size_t first =
        lines_.size() > kStepsShown ? lines_.size() - kStepsShown : 0;
    for (std::size_t i = first; i < lines_.size(); ++i) {
      std::fprintf(stderr, "  %zu: \"%s\"\n", i, lines_[i].c_str());
    }
    std::abort();
  }

  void check(bool ok, const char *what, const std::string &detail = {}) const {
    if (!ok) {
      fail(what, detail);
    }
  }

private:
  std::vector<std::string> lines_;
};

// Takes a standard stream's place for its own lifetime and keeps what one
// step writes to it.
class Sink : public std::streambuf {
public:
  Sink(std::ostream &stream, const Log &log)
      : stream_(stream), saved_(stream.rdbuf(this)), log_(log) {}
  ~Sink() override { stream_.rdbuf(saved_); }
  Sink(const Sink &) = delete;
  Sink &operator=(const Sink &) = delete;

  const std::string &text() const { return text_; }
  void clear() { text_.clear(); }

protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      const char character = traits_type::to_char_type(c);
      add(&character, 1);
    }
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char *s, std::streamsize n) override {
    add(s, static_cast<std::size_t>(n));
    return n;
  }

private:
  void add(const char *s, std::size_t n) {
    log_.check(text_.size() + n <= kMostOutput,
               "a step wrote more than 32 KiB: a walk that never ends?");
    text_.append(s, n);
  }

  std::ostream &stream_;
  std::streambuf *saved_;
  const Log &log_;
  std::string text_;
};

// Feeds std::cin from the script for its own lifetime.
class Typed {
public:
  explicit Typed(const std::string &text)
      : buffer_(text, std::ios::in), saved_(std::cin.rdbuf(&buffer_)) {
    std::cin.clear();
  }
  ~Typed() {
    std::cin.rdbuf(saved_);
    std::cin.clear();
  }
  Typed(const Typed &) = delete;
  Typed &operator=(const Typed &) = delete;

  // How much of the script has been read.
  std::size_t offset() {
    const std::streamoff at =
        buffer_.pubseekoff(0, std::ios::cur, std::ios::in);
    return static_cast<std::size_t>(at);
  }

private:
  std::stringbuf buffer_;
  std::streambuf *saved_;
};

class Input {
public:
  Input(const std::uint8_t *data, std::size_t size)
      : at_(data), end_(data + size) {}

  bool empty() const { return at_ == end_; }

  unsigned byte() { return at_ == end_ ? 0 : *at_++; }

  std::string_view take(std::size_t n) {
    n = std::min(n, static_cast<std::size_t>(end_ - at_));
    const std::string_view bytes(reinterpret_cast<const char *>(at_), n);
    at_ += n;
    return bytes;
  }

private:
  const std::uint8_t *at_;
  const std::uint8_t *end_;
};

// A node number as a line gives it: a number, the word null, or a token
// that is no number at all.
constexpr std::int64_t kNullWord = INT64_MIN;
constexpr std::int64_t kNoNumber = INT64_MIN + 1;

// What a line the script made asks for.
struct Intent {
  enum Kind {
    Unchanged, // runs and changes nothing
    Refused,
    Quit,
    Print,
    Next, // a's next becomes b
    Prev,
    Head,
    Remove,
    New,
  };

  Kind kind;
  std::int64_t a = 0;
  std::int64_t b = 0;
  std::vector<int> values{};
};

struct Token {
  std::string text;
  std::int64_t number;
};

// Lines a learner may type, chosen by the top half of a command's byte:
// sixteen of each kind but the blank ones.
const char *const kBlank[] = {"",          " ",  "\t", "\r",
                              " \t\v\f\r", "\v", "\f", "   "};

const char *const kMalformed[] = {
    "prin",     "PRINT",      "print x",    "x\xC2\x9B",
    "next 1",   "next 1 2 3", "prev",       "head",
    "head 1 2", "remove",     "remove 1 2", "nodes all",
    "help me",  "quit now",   "\xC3\xA9",   "\xC2\xA0print",
};

const std::string_view kNotUtf8OrNul[] = {
    {"print\0", 6},
    {"\0", 1},
    {"nodes\0x", 7},
    "\x80",
    "\xFF",
    "\xC0\x80",
    "\xC1\xBF",
    "\xE0\x80\xAF",
    "\xED\xA0\x80",
    "\xF4\x90\x80\x80",
    "\xF5\x80\x80\x80",
    "\xE2\x82",
    "print \xE2\x82",
    "\xF0\x9F\x87",
    "head 1\xC3",
    "\xF8\x88\x80\x80\x80",
};

// What may follow a removal for its pause to take a key from: each entry's
// lines, or none, so that the next command gives the key.
const std::vector<std::string_view> kKeys[] = {
    {},
    {"k"},
    {"y"},
    {"kkk"},
    {"\xC3\xA9"},
    {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},
    {"\x80"},
    {"\xE2\x82"},
    {"\xE2\x82k"},
    {" \t k"},
    {"", "k"},
    {"k print"},
    {"\xFF"},
    {{"\0", 1}},
    {"", "", "print"},
    {"\xF0\x9F\x98\x80"},
};

// Turns an input into a script: a first byte of flags, then one command a
// byte, its low half choosing the kind and its top half a variant, most
// followed by a byte of whitespace and number style and their arguments.
class Script {
public:
  explicit Script(Input &in) {
    const bool openEnd = (in.byte() & 1U) != 0;
    while (!in.empty()) {
      command(in);
    }
    if (openEnd && !text_.empty()) {
      text_.pop_back();
    }
  }

  const std::string &text() const { return text_; }

  // The intent of the line the script began at offset, if it began one.
  const Intent *at(std::size_t offset) const {
    const auto found = std::lower_bound(
        intents_.begin(), intents_.end(), offset,
        [](const auto &entry, std::size_t at) { return entry.first < at; });
    return found != intents_.end() && found->first == offset ? &found->second
                                                             : nullptr;
  }

private:
  void command(Input &in) {
    const unsigned op = in.byte();
    const unsigned variant = op >> 4U;
    switch (op & 15U) {
    case 0:
    case 1:
      plain(in, "print", {Intent::Print});
      break;
    case 2:
    case 3:
      relink(in, (op & 1U) != 0);
      break;
    case 4: {
      const unsigned style = in.byte();
      const Token n = node(in.byte(), style);
      add(joined({"head", n.text}, style), {Intent::Head, n.number});
      break;
    }
    case 5:
    case 6: {
      const unsigned style = in.byte();
      const Token n = node(in.byte(), style);
      add(joined({"remove", n.text}, style), {Intent::Remove, n.number});
      for (const std::string_view key : kKeys[variant]) {
        add(std::string(key));
      }
      break;
    }
    case 7:
      newRing(in);
      break;
    case 8:
      plain(in, "nodes", {Intent::Unchanged});
      break;
    case 9:
      add(kBlank[variant % std::size(kBlank)], {Intent::Unchanged});
      break;
    case 10:
      add(kMalformed[variant], {Intent::Refused});
      break;
    case 11:
      add(std::string(kNotUtf8OrNul[variant]), {Intent::Refused});
      break;
    case 12:
      longLine(variant);
      break;
    case 13:
      add(std::string(in.take(in.byte() % 64)));
      break;
    case 14:
      for (const std::string_view key : kKeys[variant]) {
        add(std::string(key));
      }
      break;
    default:
      if (variant == 0) {
        plain(in, "quit", {Intent::Quit});
      } else {
        plain(in, "help", {Intent::Unchanged});
      }
      break;
    }
  }

  void add(const std::string &line, Intent intent) {
    intents_.emplace_back(text_.size(), std::move(intent));
    add(line);
  }

  // A line whose intent is not known here.
  void add(const std::string &line) {
    text_ += line;
    text_ += '\n';
  }

  void plain(Input &in, const char *word, Intent intent) {
    add(joined({word}, in.byte()), std::move(intent));
  }

  void relink(Input &in, bool prev) {
    const unsigned style = in.byte();
    const Token n = node(in.byte(), style);
    const Token m = node(in.byte(), style);
    add(joined({prev ? "prev" : "next", n.text, m.text}, style),
        {prev ? Intent::Prev : Intent::Next, n.number, m.number});
  }

  void newRing(Input &in) {
    const unsigned style = in.byte();
    const unsigned count = in.byte();
    std::vector<std::string> words = {"new"};
    std::vector<int> values;
    bool allInts = true;
    if (count < 0xF0) {
      for (unsigned i = 0; i <= count % 16; ++i) {
        const Token v = value(in.byte(), style);
        words.push_back(v.text);
        allInts = allInts && v.number != kNoNumber;
        values.push_back(static_cast<int>(v.number));
      }
    } else {
      static const std::size_t kCounts[] = {0, kMostValues, kMostValues + 1,
                                            kMostValues - 1};
      for (std::size_t i = 0; i < kCounts[count % 4]; ++i) {
        values.push_back(static_cast<int>(i * 37) - 1000);
        words.push_back(std::to_string(values.back()));
      }
    }
    const std::string line = joined(words, style);
    if (allInts && !values.empty() && values.size() <= kMostValues) {
      nodes_ = values.size();
      add(line, {Intent::New, 0, 0, std::move(values)});
    } else {
      add(line, {Intent::Refused});
    }
  }

  // Just below, at and past the lab's longest line.
  void longLine(unsigned variant) {
    if (longLines_ == kMostLongLines) {
      add("print", {Intent::Print});
      return;
    }
    ++longLines_;
    static const std::size_t kLengths[] = {kLongestLine - 1, kLongestLine,
                                           kLongestLine + 1, 6000};
    const std::size_t length = kLengths[variant % 4];
    const bool fits = length <= kLongestLine;
    std::string line;
    Intent intent{Intent::Refused};
    switch (variant / 4) {
    case 0:
      line = "print";
      intent = {fits ? Intent::Print : Intent::Refused};
      break;
    case 1:
      intent = {fits ? Intent::Unchanged : Intent::Refused};
      break;
    case 2:
      line.assign(length, 'x');
      break;
    default:
      line = std::string("print\0", 6);
      break;
    }
    line.resize(length, ' ');
    add(line, std::move(intent));
  }

  // Whitespace before, between and after the words from the style byte's
  // low six bits.
  static std::string joined(const std::vector<std::string> &words,
                            unsigned style) {
    static const char *const kBefore[] = {"", "", " ", "\t "};
    static const char *const kBetween[] = {" ", "  ", "\t", " \t\v\f"};
    static const char *const kAfter[] = {"", " ", "\r", " \t"};
    std::string line = kBefore[style & 3U];
    for (std::size_t i = 0; i < words.size(); ++i) {
      line += i == 0 ? "" : kBetween[(style >> 2U) & 3U];
      line += words[i];
    }
    return line + kAfter[(style >> 4U) & 3U];
  }

  // A number as the style byte's top two bits write it: plainly, or with a
  // plus sign or a leading zero that leave it the same number.
  static std::string numberText(std::int64_t number, unsigned style) {
    const std::string digits = std::to_string(number < 0 ? -number : number);
    const std::string sign = number < 0 ? "-" : "";
    switch (style >> 6U) {
    case 2:
      return number < 0 ? sign + digits : "+" + digits;
    case 3:
      return number == 0 ? "-0" : sign + "0" + digits;
    default:
      return sign + digits;
    }
  }

  // Mostly a node the script holds; else null or a token that names none.
  Token node(unsigned b, unsigned style) const {
    if (b < 0xD0) {
      const auto n = static_cast<std::int64_t>(b % nodes_);
      return {numberText(n, style), n};
    }
    if (b < 0xE0) {
      return {"null", kNullWord};
    }
    const auto count = static_cast<std::int64_t>(nodes_);
    static const Token kEdges[] = {
        {"-1", -1},
        {"64", 64},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", kNoNumber},
        {"99999999999999999999", kNoNumber},
        {"x", kNoNumber},
        {"3x", kNoNumber},
        {"0x1", kNoNumber},
        {"+-1", kNoNumber},
        {"1e1", kNoNumber},
        {"+", kNoNumber},
        {"-", kNoNumber},
        {"\xD9\xA3", kNoNumber},
        {"NULL", kNoNumber},
        {"1.0", kNoNumber},
        {"\xEF\xBC\x93", kNoNumber},
        {"0b1", kNoNumber},
        {"--1", kNoNumber},
    };
    const unsigned edge = b - 0xE0;
    if (edge < std::size(kEdges)) {
      return kEdges[edge];
    }
    // Just past the last node, or the last node itself.
    const std::int64_t n = edge % 2 == 0 ? count : count - 1;
    return {numberText(n, style), n};
  }

  static Token value(unsigned b, unsigned style) {
    if (b < 0xF0) {
      const int v = static_cast<int>(b) - 128;
      return {numberText(v, style), v};
    }
    static const Token kEdges[] = {
        {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483647", INT_MIN + 1},
        {"-1", -1},
        {"-0", 0},
        {"+1000000000", 1000000000},
        {"007", 7},
        {"2147483648", kNoNumber},
        {"-2147483649", kNoNumber},
        {"x", kNoNumber},
        {"1.5", kNoNumber},
        {"\xD9\xA3", kNoNumber},
        {"0x10", kNoNumber},
        {"--1", kNoNumber},
        {"+", kNoNumber},
        {"null", kNoNumber},
    };
    return kEdges[b - 0xF0];
  }

  std::string text_;
  std::vector<std::pair<std::size_t, Intent>> intents_;
  // How many nodes the lab has made, as far as the script can tell: a pause
  // may take its key from a new ring's line.
  std::size_t nodes_ = 10;
  std::size_t longLines_ = 0;
};

// One node the lab made, by number: its links only while it is alive.
struct NodeState {
  const Node *node;
  int value;
  bool released;
  int next;
  int prev;
};

struct State {
  std::vector<NodeState> nodes;
  int head;

  bool live(int n) const {
    return n >= 0 && !nodes[static_cast<std::size_t>(n)].released;
  }
  const NodeState &at(int n) const {
    return nodes[static_cast<std::size_t>(n)];
  }
  NodeState &at(int n) { return nodes[static_cast<std::size_t>(n)]; }
};

std::string describe(const State &s) {
  const auto link = [](int n) {
    return n == kNull ? std::string("null") : std::to_string(n);
  };
  std::string text;
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    const NodeState &n = s.nodes[i];
    text +=
        "  node " + std::to_string(i) + ": value " + std::to_string(n.value);
    text += n.released ? ", released"
                       : ", next " + link(n.next) + ", prev " + link(n.prev);
    text += static_cast<int>(i) == s.head ? ", head\n" : "\n";
  }
  return text;
}

// The same nodes, or, for a new ring, the same values linked the same way.
bool same(const State &a, const State &b, bool sameNodes) {
  if (a.head != b.head || a.nodes.size() != b.nodes.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.nodes.size(); ++i) {
    const NodeState &x = a.nodes[i];
    const NodeState &y = b.nodes[i];
    if (x.value != y.value || x.released != y.released ||
        (!x.released && (x.next != y.next || x.prev != y.prev)) ||
        (sameNodes && x.node != y.node)) {
      return false;
    }
  }
  return true;
}

// Whether a walk from node from along next, or prev, comes back to it or to
// a null link, meeting no released node: told by the nodes it has met, as
// the printers would meet them.
bool walkEnds(const State &s, int from, bool forward) {
  std::vector<bool> met(s.nodes.size());
  int at = from;
  for (;;) {
    if (!s.live(at)) {
      return false;
    }
    met[static_cast<std::size_t>(at)] = true;
    at = forward ? s.at(at).next : s.at(at).prev;
    if (at == kNull || at == from) {
      return true;
    }
    if (met[static_cast<std::size_t>(at)]) {
      return false;
    }
  }
}

bool walksEnd(const State &s, int from) {
  return walkEnds(s, from, true) && walkEnds(s, from, false);
}

const char *outcomeName(lab::Outcome outcome) {
  switch (outcome) {
  case lab::Outcome::Done:
    return "Done";
  case lab::Outcome::Refused:
    return "Refused";
  case lab::Outcome::Quit:
    return "Quit";
  case lab::Outcome::End:
    return "End";
  }
  return "?";
}

class Session {
public:
  explicit Session(const Script &script)
      : script_(script), out_(std::cout, log_), err_(std::cerr, log_),
        typed_(script.text()) {}

  void run() {
    lab::Lab lab;
    for (;;) {
      const std::size_t at = typed_.offset();
      const std::string_view rest = std::string_view(script_.text()).substr(at);
      log_.step(rest.substr(0, rest.find('\n')));
      const State before = capture(lab);
      out_.clear();
      err_.clear();
      const lab::Outcome outcome = lab.step();
      const State after = capture(lab);
      if (outcome == lab::Outcome::End) {
        log_.check(rest.empty(), "End came before the end of the script");
        log_.check(same(after, before, true) && out_.text().empty() &&
                       err_.text().empty(),
                   "the end of the script changed or wrote something");
        return;
      }
      log_.check(!rest.empty(), "a step at the end of the script was not End");
      // A removal's pause takes its key from the line after it, and the lab
      // discards the rest of that line.
      log_.check(at == 0 || script_.text()[at - 1] == '\n',
                 "a step began inside a line");
      log_.check(typed_.offset() > at, "a step read nothing");
      checkStep(outcome, before, after);
      if (const Intent *intent = script_.at(at)) {
        checkIntent(*intent, outcome, before, after);
      }
      if (outcome == lab::Outcome::Quit) {
        return;
      }
    }
  }

private:
  State capture(const lab::Lab &lab) const {
    const std::vector<lab::Made> &made = lab.made();
    const auto number = [&made](const Node *node) {
      if (node == nullptr) {
        return kNull;
      }
      for (std::size_t i = 0; i < made.size(); ++i) {
        if (made[i].node == node) {
          return static_cast<int>(i);
        }
      }
      return kForeign;
    };
    State s{{}, number(lab.head())};
    for (const lab::Made &m : made) {
      log_.check(m.address == reinterpret_cast<std::uintptr_t>(m.node),
                 "a node's address is not where the node is");
      NodeState n{m.node, m.value, m.released, kNull, kNull};
      if (!m.released) {
        log_.check(m.node->value == m.value,
                   "a live node's value is not the one the lab lists");
        n.next = number(m.node->next);
        n.prev = number(m.node->prev);
        log_.check(n.next != kForeign && n.prev != kForeign,
                   "a link leads to a node the lab did not make");
      }
      s.nodes.push_back(n);
    }
    log_.check(s.head == kNull || s.live(s.head),
               "the head is released or was not made by the lab");
    return s;
  }

  // What holds of every line, whatever it was.
  void checkStep(lab::Outcome outcome, const State &before,
                 const State &after) const {
    const std::string &err = err_.text();
    log_.check(isCleanText(out_.text()) && isCleanText(err),
               "the lab wrote a control character or broken UTF-8",
               "std::cout: \"" + escaped(out_.text()) + "\"\nstd::cerr: \"" +
                   escaped(err) + "\"\n");
    if (outcome == lab::Outcome::Refused) {
      log_.check(same(after, before, true), "a refused line changed the lab",
                 "before:\n" + describe(before) + "after:\n" + describe(after));
      log_.check(!err.empty() && err.find('\n') == err.size() - 1,
                 "a refused line wrote other than one line to std::cerr",
                 "std::cerr: \"" + escaped(err) + "\"\n");
      log_.check(out_.text().empty(), "a refused line wrote to std::cout");
    } else {
      // The lab's only other message there: the heap had no room for a new
      // ring, and the lab holds no nodes.
      log_.check(err.empty() || (after.nodes.empty() && after.head == kNull),
                 "a line that was not refused wrote to std::cerr",
                 "std::cerr: \"" + escaped(err) + "\"\n");
    }
  }

  void checkIntent(const Intent &intent, lab::Outcome outcome,
                   const State &before, const State &after) const {
    State expected = before;
    lab::Outcome wanted = lab::Outcome::Done;
    const auto named = [&before](std::int64_t token, bool nullAllowed) {
      if (token == kNullWord) {
        return nullAllowed ? kNull : kForeign;
      }
      if (token < 0 ||
          token >= static_cast<std::int64_t>(before.nodes.size()) ||
          !before.live(static_cast<int>(token))) {
        return kForeign;
      }
      return static_cast<int>(token);
    };
    switch (intent.kind) {
    case Intent::Unchanged:
      break;
    case Intent::Refused:
      wanted = lab::Outcome::Refused;
      break;
    case Intent::Quit:
      wanted = lab::Outcome::Quit;
      break;
    case Intent::Print:
      if (before.head != kNull && !walksEnd(before, before.head)) {
        wanted = lab::Outcome::Refused;
      }
      break;
    case Intent::Next:
    case Intent::Prev: {
      const int n = named(intent.a, false);
      const int m = named(intent.b, true);
      if (n == kForeign || m == kForeign) {
        wanted = lab::Outcome::Refused;
      } else {
        (intent.kind == Intent::Next ? expected.at(n).next
                                     : expected.at(n).prev) = m;
      }
      break;
    }
    case Intent::Head: {
      const int n = named(intent.a, false);
      if (n == kForeign) {
        wanted = lab::Outcome::Refused;
      } else {
        expected.head = n;
      }
      break;
    }
    case Intent::Remove:
      wanted = removal(named(intent.a, true), expected);
      break;
    case Intent::New:
      // Should the heap have no room for the ring, the lab holds none.
      expected = after.nodes.empty() && !err_.text().empty()
                     ? State{{}, kNull}
                     : ring(intent.values);
      break;
    }
    if (outcome != wanted) {
      log_.fail("the line's outcome is not the one it asked for",
                std::string("expected ") + outcomeName(wanted) + ", got " +
                    outcomeName(outcome) + "\nbefore:\n" + describe(before));
    }
    if (wanted != lab::Outcome::Refused) {
      log_.check(same(after, expected, intent.kind != Intent::New),
                 "the lab's nodes are not what the line asked for",
                 "before:\n" + describe(before) + "expected:\n" +
                     describe(expected) + "after:\n" + describe(after));
    }
  }

  // deleteNode on node n, or on null: what the library refuses changes
  // nothing; what it would remove, the lab refuses where the unlink would
  // write into a released node or a walk from the successor, on the ring
  // the unlink leaves and before n is released, would not end.
  static lab::Outcome removal(int n, State &expected) {
    if (n == kForeign) {
      return lab::Outcome::Refused;
    }
    if (n == kNull) {
      return lab::Outcome::Done;
    }
    const NodeState t = expected.at(n);
    if (t.next == n || t.prev == n || t.next == kNull || t.prev == kNull) {
      return lab::Outcome::Done;
    }
    if (!expected.live(t.prev) || !expected.live(t.next)) {
      return lab::Outcome::Refused;
    }
    State unlinked = expected;
    unlinked.at(t.prev).next = t.next;
    unlinked.at(t.next).prev = t.prev;
    if (!walksEnd(unlinked, t.next)) {
      return lab::Outcome::Refused;
    }
    unlinked.at(n) = {t.node, t.value, true, kNull, kNull};
    if (unlinked.head == n) {
      unlinked.head = t.next;
    }
    expected = unlinked;
    return lab::Outcome::Done;
  }

  static State ring(const std::vector<int> &values) {
    const int n = static_cast<int>(values.size());
    State s{{}, 0};
    for (int i = 0; i < n; ++i) {
      s.nodes.push_back({nullptr, values[static_cast<std::size_t>(i)], false,
                         (i + 1) % n, (i + n - 1) % n});
    }
    return s;
  }

  const Script &script_;
  Log log_;
  Sink out_;
  Sink err_;
  Typed typed_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  Input in(data, size);
  const Script script(in);
  Session session(script);
  session.run();
  return 0;
}
