// The learner's lab: a ring of the learner's own, built, bent and pruned by
// commands typed one a line, with the library's own printers and removal
// answering. The lab calls them only where every walk they would make ends,
// so that no ring a learner bends can hang it or make it touch a released
// node.
#ifndef RING_EXAMPLES_LAB_H
#define RING_EXAMPLES_LAB_H

#include <ring/ring.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lab {

constexpr std::size_t kMostValues = 64;
constexpr std::size_t kLongestLine = 4096;

// A node the lab made. Its value and address are kept here too, so that a
// node that deleteNode released is still listed without reading freed
// memory; its pointer is only ever compared with the links of live nodes.
struct Made {
  Node *node;
  int value;
  std::uintptr_t address;
  bool released;
};

// The links by node number, on which the lab judges a walk before the
// library makes it.
struct Picture;

enum class Outcome {
  Done,    // the command ran; the library may have refused it in its words
  Refused, // the lab refused the line, said why on std::cerr, changed nothing
  Quit,
  End, // std::cin had no more lines
};

class Lab {
public:
  // The demo's ring: ten nodes holding 0 to 9, head node 0.
  Lab();
  Lab(const Lab &) = delete;
  Lab &operator=(const Lab &) = delete;
  ~Lab();

  // Reads one line from std::cin, where deleteNode reads its key too, and
  // runs it.
  Outcome step();
  // One line, without its line end.
  Outcome run(std::string_view line);
  void print() const;

  const std::vector<Made> &made() const { return made_; }
  const Node *head() const { return head_; }

private:
  std::vector<Made> made_;
  Node *head_ = nullptr;
  bool refused_ = false;

  void refuse(const std::string &why);
  static void say(const std::string &text);
  void releaseAll();
  void build(const std::vector<int> &values);
  int numberOf(const Node *node) const;
  bool walksEndOrRefuse(const Picture &picture, int from,
                        const std::string &what);
  bool argumentsAre(const std::vector<std::string_view> &args,
                    std::size_t count, const char *usage);
  bool nodeNamed(std::string_view token, bool nullAllowed, int &number);
  Picture picture() const;

  void command(const std::vector<std::string_view> &args);
  void newRing(const std::vector<std::string_view> &args);
  void remove(std::string_view token);
  void relink(std::string_view which, std::string_view from,
              std::string_view to);
  void setHead(std::string_view token);
  void guardedPrint();
  void list() const;
  static void help();
};

} // namespace lab

#endif // RING_EXAMPLES_LAB_H
