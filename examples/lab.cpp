#include "lab.h"

#include <charconv>
#include <iostream>
#include <limits>
#include <new>
#include <system_error>

namespace lab {

struct Picture {
  std::vector<int> next;
  std::vector<int> prev;
  std::vector<bool> released;
  std::size_t live = 0;
};

namespace {

constexpr int kNull = -1;

// How a walk from a node would go: back to its start or to a null link,
// round a loop that never comes back, or into a released node.
struct Walk {
  enum Kind { Ends, Circles, ReachesReleased } kind;
  int released;
};

Walk walk(const Picture &picture, const std::vector<int> &link, int from) {
  int at = from;
  // A walk that ends visits no node twice, so it ends within one visit of
  // each live node.
  for (std::size_t visits = 0; visits < picture.live; ++visits) {
    if (picture.released[at]) {
      return {Walk::ReachesReleased, at};
    }
    at = link[at];
    if (at == kNull || at == from) {
      return {Walk::Ends, kNull};
    }
  }
  return picture.released[at] ? Walk{Walk::ReachesReleased, at}
                              : Walk{Walk::Circles, kNull};
}

void lineEnd(std::ostream &out) { out << '\n' << std::flush; }

// A token of the learner's, quoted, with its control characters escaped so
// that none of them reaches the terminal: C0 and DEL as \xhh, and C1 (in
// UTF-8, 0xC2 and then 0x80 to 0x9F) as \u00hh. The token is valid UTF-8.
std::string quoted(std::string_view token) {
  static const char kHex[] = "0123456789abcdef";
  const auto hex = [](std::string &text, unsigned char byte) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  };
  std::string text = "\"";
  for (std::size_t i = 0; i < token.size(); ++i) {
    const auto byte = static_cast<unsigned char>(token[i]);
    const auto after =
        i + 1 < token.size() ? static_cast<unsigned char>(token[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      text += "\\x";
      hex(text, byte);
    } else if (byte == 0xC2 && after >= 0x80 && after <= 0x9F) {
      text += "\\u00";
      hex(text, after);
      ++i;
    } else {
      text += token[i];
    }
  }
  return text + "\"";
}

std::string addressText(std::uintptr_t address) {
  char digits[2 * sizeof address];
  const auto end = std::to_chars(digits, digits + sizeof digits, address, 16);
  return "0x" + std::string(digits, end.ptr);
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> found;
  std::size_t at = 0;
  while (at < line.size()) {
    if (isSpace(line[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < line.size() && !isSpace(line[end])) {
      ++end;
    }
    found.push_back(line.substr(at, end - at));
    at = end;
  }
  return found;
}

// Whole-token decimal, an optional sign included; false where the token is
// no such number or it lies outside int.
bool parseInt(std::string_view token, int &value) {
  if (token.size() > 1 && token[0] == '+' && token[1] != '-') {
    token.remove_prefix(1);
  }
  const char *const end = token.data() + token.size();
  const auto result = std::from_chars(token.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// Well-formed UTF-8: no stray continuation byte, no sequence cut short, no
// overlong form, no surrogate and nothing above U+10FFFF.
bool isUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return false;
    }
    if (text.size() - at < length) {
      return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
      const auto byte = static_cast<unsigned char>(text[at + i]);
      if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) {
        return false;
      }
    }
    at += length;
  }
  return true;
}

enum class Line { Read, TooLong, End };

// One line without its line end, LF or CR LF. A longer one than the lab
// takes is read to its end all the same, so that none of it is taken as
// another line.
Line readLine(std::string &line) {
  line.clear();
  bool tooLong = false;
  std::istream::int_type c = 0;
  while ((c = std::cin.get()) != std::istream::traits_type::eof() &&
         c != '\n') {
    if (line.size() <= kLongestLine) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  if (c == std::istream::traits_type::eof() && line.empty()) {
    return Line::End;
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return tooLong || line.size() > kLongestLine ? Line::TooLong : Line::Read;
}

// Why one of the two walks from a node would not end, or nothing where
// both end.
std::string whyNotBoth(const Picture &p, int from) {
  const std::string node = std::to_string(from);
  for (const bool forward : {true, false}) {
    const Walk result = walk(p, forward ? p.next : p.prev, from);
    if (result.kind == Walk::Ends) {
      continue;
    }
    std::string why = forward ? "printRingForward" : "printRingReverse";
    why += " from node " + node;
    if (result.kind == Walk::Circles) {
      why += " would never end: it circles without coming back to node ";
      why += node;
    } else {
      why += " would reach node " + std::to_string(result.released);
      why += ", which deleteNode released";
    }
    return why;
  }
  return {};
}

} // namespace

Lab::Lab() { build({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}); }

Lab::~Lab() { releaseAll(); }

void Lab::print() const {
  printRingForward(head_);
  printRingReverse(head_);
}

void Lab::refuse(const std::string &why) {
  refused_ = true;
  std::cerr << "ring-lab: " << why;
  lineEnd(std::cerr);
}

void Lab::say(const std::string &text) {
  std::cout << text;
  lineEnd(std::cout);
}

void Lab::releaseAll() {
  for (const Made &m : made_) {
    if (!m.released) {
      delete m.node;
    }
  }
  made_.clear();
  head_ = nullptr;
}

// Nodes numbered 0 to n - 1 in next order, as a well-formed ring. Should
// the heap refuse one, those made are released and the lab holds none.
void Lab::build(const std::vector<int> &values) {
  // Room for the most a ring may have, once, so that no push_back below
  // asks the heap again.
  made_.reserve(kMostValues);
  for (const int value : values) {
    Node *const node = new (std::nothrow) Node(value);
    if (node == nullptr) {
      releaseAll();
      std::cerr << "ring-lab: the heap has no room for that ring: the lab "
                   "holds no nodes now";
      lineEnd(std::cerr);
      return;
    }
    made_.push_back(
        {node, value, reinterpret_cast<std::uintptr_t>(node), false});
  }
  const std::size_t n = made_.size();
  for (std::size_t i = 0; i < n; ++i) {
    made_[i].node->next = made_[(i + 1) % n].node;
    made_[i].node->prev = made_[(i + n - 1) % n].node;
  }
  head_ = made_.front().node;
}

// Every link leads to a node the lab made, or is null.
int Lab::numberOf(const Node *node) const {
  for (std::size_t i = 0; i < made_.size(); ++i) {
    if (made_[i].node == node) {
      return static_cast<int>(i);
    }
  }
  return kNull;
}

Picture Lab::picture() const {
  Picture p;
  for (const Made &m : made_) {
    p.next.push_back(m.released ? kNull : numberOf(m.node->next));
    p.prev.push_back(m.released ? kNull : numberOf(m.node->prev));
    p.released.push_back(m.released);
    p.live += m.released ? 0 : 1;
  }
  return p;
}

// True where both walks end; otherwise refuses what, which names the call:
// "print", "remove 3".
bool Lab::walksEndOrRefuse(const Picture &p, int from,
                           const std::string &what) {
  const std::string why = whyNotBoth(p, from);
  if (!why.empty()) {
    refuse(what + " refused: " + why);
  }
  return why.empty();
}

bool Lab::argumentsAre(const std::vector<std::string_view> &args,
                       std::size_t count, const char *usage) {
  if (args.size() == count + 1) {
    return true;
  }
  refuse(std::string("usage: ") + usage);
  return false;
}

bool Lab::nodeNamed(std::string_view token, bool nullAllowed, int &number) {
  if (nullAllowed && token == "null") {
    number = kNull;
    return true;
  }
  if (!parseInt(token, number) || number < 0) {
    refuse(quoted(token) + " is not a node number" +
           (nullAllowed ? " or null" : ""));
    return false;
  }
  if (static_cast<std::size_t>(number) >= made_.size()) {
    refuse("there is no node " + std::to_string(number) +
           (made_.empty()
                ? ": the lab holds no nodes"
                : ": the nodes are 0 to " + std::to_string(made_.size() - 1)));
    return false;
  }
  if (made_[number].released) {
    refuse("node " + std::to_string(number) + " was released by deleteNode");
    return false;
  }
  return true;
}

void Lab::newRing(const std::vector<std::string_view> &args) {
  if (args.size() < 2 || args.size() > kMostValues + 1) {
    refuse("usage: new V1 V2 ... (1 to " + std::to_string(kMostValues) +
           " values)");
    return;
  }
  std::vector<int> values(args.size() - 1);
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (!parseInt(args[i], values[i - 1])) {
      refuse(quoted(args[i]) + " is not an int");
      return;
    }
  }
  releaseAll();
  build(values);
  if (!made_.empty()) {
    say("lab: a new ring of " + std::to_string(made_.size()) +
        (made_.size() == 1 ? " node" : " nodes") + ", head node 0");
  }
}

// deleteNode makes its walks from the successor, on the ring as the unlink
// leaves it, before it releases the node; they are judged there first.
void Lab::remove(std::string_view token) {
  int n = kNull;
  if (!nodeNamed(token, true, n)) {
    return;
  }
  Node *const temp = n == kNull ? nullptr : made_[n].node;
  const bool removes = temp != nullptr && temp->prev != temp &&
                       temp->next != temp && temp->prev != nullptr &&
                       temp->next != nullptr;
  if (removes) {
    Picture p = picture();
    const int before = p.prev[n];
    const int after = p.next[n];
    const std::string what = "remove " + std::to_string(n);
    for (const int neighbour : {before, after}) {
      if (p.released[neighbour]) {
        refuse(what + " refused: the unlink would write into node " +
               std::to_string(neighbour) + ", which deleteNode released");
        return;
      }
    }
    p.next[before] = after;
    p.prev[after] = before;
    if (!walksEndOrRefuse(p, after, what)) {
      return;
    }
  }
  Node *const result = deleteNode(temp);
  // What deleteNode refuses it hands back unchanged.
  if (result != temp) {
    made_[n].released = true;
    // The pause took its key from this line; the rest of it is no command.
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (temp == head_) {
      head_ = result;
    }
  }
}

void Lab::relink(std::string_view which, std::string_view from,
                 std::string_view to) {
  int n = kNull;
  int m = kNull;
  if (!nodeNamed(from, false, n) || !nodeNamed(to, true, m)) {
    return;
  }
  Node *const target = m == kNull ? nullptr : made_[m].node;
  (which == "next" ? made_[n].node->next : made_[n].node->prev) = target;
  say("lab: node " + std::to_string(n) + "'s " + std::string(which) +
      " is now " + (m == kNull ? "null" : "node " + std::to_string(m)));
}

void Lab::setHead(std::string_view token) {
  int n = kNull;
  if (!nodeNamed(token, false, n)) {
    return;
  }
  head_ = made_[n].node;
  say("lab: the head is now node " + std::to_string(n));
}

// A refused print calls neither printer.
void Lab::guardedPrint() {
  if (head_ != nullptr &&
      !walksEndOrRefuse(picture(), numberOf(head_), "print")) {
    return;
  }
  print();
}

void Lab::list() const {
  const Picture p = picture();
  const auto linkText = [&p](const char *name, int to) {
    std::string text = std::string(", ") + name + " ";
    if (to == kNull) {
      return text + "null";
    }
    return text + std::to_string(to) + (p.released[to] ? " (released)" : "");
  };
  for (std::size_t i = 0; i < made_.size(); ++i) {
    const Made &m = made_[i];
    std::string text = "node " + std::to_string(i) + ": value " +
                       std::to_string(m.value) + ", at " +
                       addressText(m.address);
    if (m.released) {
      text += ", released by deleteNode";
    } else {
      text += linkText("next", p.next[i]) + linkText("prev", p.prev[i]);
      text += m.node == head_ ? ", head" : "";
    }
    say(text);
  }
}

void Lab::help() {
  static const char *const kLines[] = {
      "new V1 V2 ...   a new ring of 1 to 64 int values, head node 0",
      "remove N        deleteNode on node N (remove null: on a null pointer)",
      "next N M        node N's next becomes node M (or null)",
      "prev N M        node N's prev becomes node M (or null)",
      "head N          node N becomes the head",
      "print           printRingForward and printRingReverse from the head",
      "nodes           every node made: value, address, links",
      "help            these lines",
      "quit            the end",
  };
  for (const char *line : kLines) {
    say(line);
  }
}

void Lab::command(const std::vector<std::string_view> &args) {
  const std::string_view command = args[0];
  if (command == "new") {
    newRing(args);
  } else if (command == "remove") {
    if (argumentsAre(args, 1, "remove N, or remove null")) {
      remove(args[1]);
    }
  } else if (command == "next" || command == "prev") {
    if (argumentsAre(args, 2,
                     command == "next" ? "next N M, or next N null"
                                       : "prev N M, or prev N null")) {
      relink(command, args[1], args[2]);
    }
  } else if (command == "head") {
    if (argumentsAre(args, 1, "head N")) {
      setHead(args[1]);
    }
  } else if (command == "print") {
    if (argumentsAre(args, 0, "print")) {
      guardedPrint();
    }
  } else if (command == "nodes") {
    if (argumentsAre(args, 0, "nodes")) {
      list();
    }
  } else if (command == "help") {
    if (argumentsAre(args, 0, "help")) {
      help();
    }
  } else {
    refuse("unknown command " + quoted(command) + "; help lists them");
  }
}

Outcome Lab::run(std::string_view line) {
  refused_ = false;
  if (line.find('\0') != std::string_view::npos) {
    refuse("a line may hold no NUL byte: this one was refused");
    return Outcome::Refused;
  }
  if (!isUtf8(line)) {
    refuse("a line must be UTF-8: this one was refused");
    return Outcome::Refused;
  }
  const std::vector<std::string_view> args = words(line);
  if (args.empty()) {
    return Outcome::Done;
  }
  if (args[0] == "quit") {
    return argumentsAre(args, 0, "quit") ? Outcome::Quit : Outcome::Refused;
  }
  command(args);
  return refused_ ? Outcome::Refused : Outcome::Done;
}

Outcome Lab::step() {
  std::string line;
  switch (readLine(line)) {
  case Line::End:
    return Outcome::End;
  case Line::TooLong:
    refuse("a line is at most " + std::to_string(kLongestLine) +
           " bytes: this one was refused");
    return Outcome::Refused;
  case Line::Read:
    break;
  }
  return run(line);
}

} // namespace lab
