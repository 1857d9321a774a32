// Whatever format a caller left std::cout in, every value the library
// writes, in the printers' lines and in deleteNode's messages, is plain
// decimal, and no fill or width reaches its text. The width is wider than any
// text the library hands over at once, so that it would show wherever it got
// in.
#include "ring/ring.h"
#include "tests/support/console.h"
#include "tests/support/test_ring.h"

#include <gtest/gtest.h>

#include <climits>
#include <iomanip>
#include <ios>
#include <iostream>
#include <locale>
#include <ostream>
#include <string>

namespace {

// Groups thousands with commas, as many locales do.
class ThousandsGrouped : public std::numpunct<char> {
protected:
  char do_thousands_sep() const override { return ','; }
  std::string do_grouping() const override { return "\3"; }
};

struct CallerState {
  const char *name;
  void (*apply)(std::ostream &);
};

void PrintTo(const CallerState &state, std::ostream *os) { *os << state.name; }

// Puts std::cout's format back as it was, whatever a case set.
class CallerFormat : public testing::TestWithParam<CallerState> {
public:
  CallerFormat(const CallerFormat &) = delete;
  CallerFormat &operator=(const CallerFormat &) = delete;

protected:
  CallerFormat() : locale_(std::cout.getloc()) { saved_.copyfmt(std::cout); }
  ~CallerFormat() override {
    std::cout.copyfmt(saved_);
    std::cout.imbue(locale_);
  }

private:
  std::ios saved_{nullptr};
  std::locale locale_;
};

TEST_P(CallerFormat, LeavesEveryValueThatTheLibraryWritesInPlainDecimal) {
  TestRing ring = TestRing::linked({1000, 255, -1000000, INT_MIN, 7});
  const TestRing fresh = TestRing::loose({-1234567});
  const TestRing single = TestRing::linked({65535});
  TypedInput typed("k\n");
  CapturedOutput out;
  // Each call meets the caller's format afresh and, as a standard inserter
  // would, leaves no width behind for the caller's next one.
  const auto withCallersFormat = [](const char *call, auto &&make) {
    GetParam().apply(std::cout);
    make();
    EXPECT_EQ(std::cout.width(), 0) << "left behind by " << call;
  };

  withCallersFormat("printRingForward", [&] { printRingForward(ring[0]); });
  withCallersFormat("printRingReverse", [&] { printRingReverse(ring[0]); });
  withCallersFormat("printRingForward at a null link",
                    [&] { printRingForward(fresh[0]); });
  withCallersFormat("printRingReverse at a null link",
                    [&] { printRingReverse(fresh[0]); });
  Node *const removed = ring[0];
  withCallersFormat("a removal",
                    [&] { EXPECT_EQ(deleteNode(removed), ring[1]); });
  ring.forget(removed);
  withCallersFormat("a refusal",
                    [&] { EXPECT_EQ(deleteNode(single[0]), single[0]); });

  EXPECT_EQ(out.text(),
            "printRingForward(): 1000, 255, -1000000, -2147483648, 7, \n"
            "printRingReverse(): 1000, 7, -2147483648, -1000000, 255, \n"
            "printRingForward(): -1234567, printRingForward() ERROR: found "
            "null next pointer at -1234567\n"
            "printRingReverse(): -1234567, printRingReverse() ERROR: found "
            "null prev pointer at -1234567\n"
            "deleteNote() deleting node with value = 1000\n"
            "deleteNote() returning next node with value = 255\n"
            "printRingForward(): 255, -1000000, -2147483648, 7, \n"
            "printRingReverse(): 255, 7, -2147483648, -1000000, \n"
            "ok (hit any key and enter) ?"
            "deleteNote() WARNING: cannot delete the last node: value 65535\n");
}

INSTANTIATE_TEST_SUITE_P(
    Library, CallerFormat,
    testing::Values(
        CallerState{"Hex", [](std::ostream &os) { os << std::hex; }},
        CallerState{"Octal", [](std::ostream &os) { os << std::oct; }},
        CallerState{"ShowPos", [](std::ostream &os) { os << std::showpos; }},
        CallerState{"UppercaseHexWithBase",
                    [](std::ostream &os) {
                      os << std::hex << std::uppercase << std::showbase;
                    }},
        CallerState{"ALocaleThatGroupsThousands",
                    [](std::ostream &os) {
                      os.imbue(std::locale(std::locale::classic(),
                                           new ThousandsGrouped));
                    }},
        CallerState{"AWidthAndAFill",
                    [](std::ostream &os) {
                      os.width(100);
                      os.fill('*');
                    }},
        CallerState{
            "ASetwAndAFillAsAStreamManipulatorSetsThem",
            [](std::ostream &os) { os << std::setw(6) << std::setfill('.'); }},
        CallerState{"AWidthLeftAligned",
                    [](std::ostream &os) {
                      os.width(100);
                      os << std::left;
                    }},
        CallerState{"AllAtOnce",
                    [](std::ostream &os) {
                      os.imbue(std::locale(std::locale::classic(),
                                           new ThousandsGrouped));
                      os << std::hex << std::showpos << std::uppercase
                         << std::showbase << std::internal;
                      os.width(100);
                      os.fill('0');
                    }}),
    testing::PrintToStringParamName());

} // namespace
