// ring-lab as a learner runs it: commands typed a line at a time, the
// library's own lines on standard output, the lab's refusals on standard
// error.
#include "tests/support/spawned.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

const std::string kStart =
    "printRingForward(): 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, \n"
    "printRingReverse(): 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, \n";

std::string repeated(const std::string &text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) {
    all += text;
  }
  return all;
}

struct Session {
  std::string output;
  std::string errors;
  int status;
};

Session runLab(const std::string &typed) {
  Spawned lab(RING_LAB_PATH);
  lab.type(typed);
  lab.endInput();
  Session run;
  run.output = lab.output();
  run.errors = lab.errors();
  run.status = lab.exitStatus();
  return run;
}

// What is typed, and what the lab writes after the starting ring: each
// prompt "lab> " then what that line made; at the end of input, a line end.
struct Script {
  const char *name;
  std::string typed;
  std::string output;
  std::string errors;
};

void PrintTo(const Script &script, std::ostream *os) { *os << script.name; }

const Script kScripts[] = {
    {"NullPrevRefusedByTheLibraryThenPrintedAcross",
     "prev 1 null\nremove 1\nprint\n",
     "lab> lab: node 1's prev is now null\n"
     "lab> deleteNote() ERROR: node->prev is null.. that's a bug\n"
     "lab> printRingForward(): 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, \n"
     "printRingReverse(): 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, "
     "printRingReverse() ERROR: found null prev pointer at 1\n"
     "lab> \n",
     ""},
    {"NullNextRefusedByTheLibraryThenPrintedAcross",
     "next 1 null\nremove 1\nprint\n",
     "lab> lab: node 1's next is now null\n"
     "lab> deleteNote() ERROR: node->next is null... that's a bug\n"
     "lab> printRingForward(): 0, 1, "
     "printRingForward() ERROR: found null next pointer at 1\n"
     "printRingReverse(): 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, \n"
     "lab> \n",
     ""},
    {"SelfNextGivesBothLastNodeWarnings", "new 1 2 3\nnext 2 2\nremove 2\n",
     "lab> lab: a new ring of 3 nodes, head node 0\n"
     "lab> lab: node 2's next is now node 2\n"
     "lab> deleteNote() WARNING: cannot delete the last node: value 3\n"
     "deleteNote() WARNING! last node ->next is not same as ->prev. Perhaps "
     "pointers are corrupt? \n"
     "lab> \n",
     ""},
    {"SelfPrevGivesBothLastNodeWarnings", "new 1 2 3\nprev 2 2\nremove 2\n",
     "lab> lab: a new ring of 3 nodes, head node 0\n"
     "lab> lab: node 2's prev is now node 2\n"
     "lab> deleteNote() WARNING: cannot delete the last node: value 3\n"
     "deleteNote() WARNING! last node ->next is not same as ->prev. Perhaps "
     "pointers are corrupt? \n"
     "lab> \n",
     ""},
    {"NullPointerAndTheLastNodeAlone", "remove null\nnew 7\nremove 0\nprint\n",
     "lab> deleteNote() ERROR: null pointer - cannot delete\n"
     "lab> lab: a new ring of 1 node, head node 0\n"
     "lab> deleteNote() WARNING: cannot delete the last node: value 7\n"
     "lab> printRingForward(): 7, \nprintRingReverse(): 7, \n"
     "lab> \n",
     ""},
    // The line after a removal answers its pause: one key, after any blank
    // lines, and the rest of that line is no command.
    {"ARemovalsPauseTakesTheNextLine",
     "new 1 2 3\nremove 1\nk print\nremove 0\n\n  y\nprint\n",
     "lab> lab: a new ring of 3 nodes, head node 0\n"
     "lab> deleteNote() deleting node with value = 2\n"
     "deleteNote() returning next node with value = 3\n"
     "printRingForward(): 3, 1, \nprintRingReverse(): 3, 1, \n"
     "ok (hit any key and enter) ?"
     "lab> deleteNote() deleting node with value = 1\n"
     "deleteNote() returning next node with value = 3\n"
     "printRingForward(): 3, \nprintRingReverse(): 3, \n"
     "ok (hit any key and enter) ?"
     "lab> printRingForward(): 3, \nprintRingReverse(): 3, \n"
     "lab> \n",
     ""},
    {"RemovingTheHeadMakesTheSuccessorTheHead",
     "remove 0\ny\nprint\nhead 5\nprint\nquit\nprint\n",
     "lab> deleteNote() deleting node with value = 0\n"
     "deleteNote() returning next node with value = 1\n"
     "printRingForward(): 1, 2, 3, 4, 5, 6, 7, 8, 9, \n"
     "printRingReverse(): 1, 9, 8, 7, 6, 5, 4, 3, 2, \n"
     "ok (hit any key and enter) ?"
     "lab> printRingForward(): 1, 2, 3, 4, 5, 6, 7, 8, 9, \n"
     "printRingReverse(): 1, 9, 8, 7, 6, 5, 4, 3, 2, \n"
     "lab> lab: the head is now node 5\n"
     "lab> printRingForward(): 5, 6, 7, 8, 9, 1, 2, 3, 4, \n"
     "printRingReverse(): 5, 4, 3, 2, 1, 9, 8, 7, 6, \n"
     "lab> ",
     ""},
    // A walk that circles without coming back to its start is never made,
    // whether deleteNode would make it after its unlink or print would.
    {"AWalkThatWouldNeverEndIsRefused",
     "new 1 2 3 4\nnext 3 3\nremove 1\nprint\nnew 1 2 3\nprev 1 2\nprint\n",
     "lab> lab: a new ring of 4 nodes, head node 0\n"
     "lab> lab: node 3's next is now node 3\n"
     "lab> lab> lab> lab: a new ring of 3 nodes, head node 0\n"
     "lab> lab: node 1's prev is now node 2\n"
     "lab> lab> \n",
     "ring-lab: remove 1 refused: printRingForward from node 2 would never "
     "end: it circles without coming back to node 2\n"
     "ring-lab: print refused: printRingForward from node 0 would never end: "
     "it circles without coming back to node 0\n"
     "ring-lab: print refused: printRingReverse from node 0 would never end: "
     "it circles without coming back to node 0\n"},
    // Node 4 is taken off the ring and pointed at node 1, which is then
    // removed: 4 still links to it.
    {"NothingReadsOrWritesAReleasedNode",
     "new 0 1 2 3 4\nnext 3 0\nprev 0 3\nnext 4 1\nremove 1\ny\n"
     "head 4\nprint\nnext 4 1\nremove 1\nremove 4\nhead 0\nprint\n"
     "next 3 4\nremove 2\n",
     "lab> lab: a new ring of 5 nodes, head node 0\n"
     "lab> lab: node 3's next is now node 0\n"
     "lab> lab: node 0's prev is now node 3\n"
     "lab> lab: node 4's next is now node 1\n"
     "lab> deleteNote() deleting node with value = 1\n"
     "deleteNote() returning next node with value = 2\n"
     "printRingForward(): 2, 3, 0, \nprintRingReverse(): 2, 0, 3, \n"
     "ok (hit any key and enter) ?"
     "lab> lab: the head is now node 4\n"
     "lab> lab> lab> lab> lab> lab: the head is now node 0\n"
     "lab> printRingForward(): 0, 2, 3, \nprintRingReverse(): 0, 3, 2, \n"
     "lab> lab: node 3's next is now node 4\n"
     "lab> lab> \n",
     "ring-lab: print refused: printRingForward from node 4 would reach node "
     "1, which deleteNode released\n"
     "ring-lab: node 1 was released by deleteNode\n"
     "ring-lab: node 1 was released by deleteNode\n"
     "ring-lab: remove 4 refused: the unlink would write into node 1, which "
     "deleteNode released\n"
     "ring-lab: remove 2 refused: printRingForward from node 3 would reach "
     "node 1, which deleteNode released\n"},
    // deleteNode's walks are judged from the successor on the ring as its
    // unlink leaves it: here the unlink points 2's prev at 0, whose prev
    // is itself, and so makes the walk that would end before it circle.
    {"TheUnlinkCanMakeAWalkCircle",
     "new 1 2 3 4\nprev 0 0\nprev 2 3\nremove 1\n",
     "lab> lab: a new ring of 4 nodes, head node 0\n"
     "lab> lab: node 0's prev is now node 0\n"
     "lab> lab: node 2's prev is now node 3\n"
     "lab> lab> \n",
     "ring-lab: remove 1 refused: printRingReverse from node 2 would never "
     "end: it circles without coming back to node 2\n"},
    // ... and here it points 0's next back at 2, so that the walk from 2
    // comes back to it rather than circling 3 and 0.
    {"TheUnlinkCanEndAWalk", "new 1 2 3 4\nnext 0 3\nprint\nremove 1\n",
     "lab> lab: a new ring of 4 nodes, head node 0\n"
     "lab> lab: node 0's next is now node 3\n"
     "lab> printRingForward(): 1, 4, \nprintRingReverse(): 1, 4, 3, 2, \n"
     "lab> deleteNote() deleting node with value = 2\n"
     "deleteNote() returning next node with value = 3\n"
     "printRingForward(): 3, 4, 1, \nprintRingReverse(): 3, 1, 4, \n"
     "ok (hit any key and enter) ?lab> \n",
     ""},
    {"AnUnlinkIntoAReleasedNodeIsRefusedOnThePrevSideToo",
     "new 0 1 2 3 4\nnext 3 0\nprev 0 3\nprev 4 1\nnext 4 2\nremove 1\ny\n"
     "remove 4\n",
     "lab> lab: a new ring of 5 nodes, head node 0\n"
     "lab> lab: node 3's next is now node 0\n"
     "lab> lab: node 0's prev is now node 3\n"
     "lab> lab: node 4's prev is now node 1\n"
     "lab> lab: node 4's next is now node 2\n"
     "lab> deleteNote() deleting node with value = 1\n"
     "deleteNote() returning next node with value = 2\n"
     "printRingForward(): 2, 3, 0, \nprintRingReverse(): 2, 0, 3, \n"
     "ok (hit any key and enter) ?lab> lab> \n",
     "ring-lab: remove 4 refused: the unlink would write into node 1, which "
     "deleteNode released\n"},
    // The removed node is released only once deleteNode has printed: its
    // walks may pass it, as here where 3's next still names 1, but none
    // after it may.
    {"TheRemovedNodeIsWalkedBeforeItIsReleasedAndNeverAfter",
     "new 1 2 3 4\nnext 3 1\nremove 1\ny\nprint\nremove 3\n",
     "lab> lab: a new ring of 4 nodes, head node 0\n"
     "lab> lab: node 3's next is now node 1\n"
     "lab> deleteNote() deleting node with value = 2\n"
     "deleteNote() returning next node with value = 3\n"
     "printRingForward(): 3, 4, 2, \nprintRingReverse(): 3, 1, 4, \n"
     "ok (hit any key and enter) ?lab> lab> lab> \n",
     "ring-lab: print refused: printRingForward from node 0 would reach node "
     "1, which deleteNode released\n"
     "ring-lab: remove 3 refused: the unlink would write into node 1, which "
     "deleteNode released\n"},
    {"SixtyFourValuesMakeARing", "new" + repeated(" 1", 64) + "\nremove 63\n",
     "lab> lab: a new ring of 64 nodes, head node 0\n"
     "lab> deleteNote() deleting node with value = 1\n"
     "deleteNote() returning next node with value = 1\n"
     "printRingForward(): " +
         repeated("1, ", 63) + "\nprintRingReverse(): " + repeated("1, ", 63) +
         "\nok (hit any key and enter) ?lab> \n",
     ""},
    {"ValuesAtTheEdgesOfInt", "new -2147483648 +7 2147483647\nprint\n",
     "lab> lab: a new ring of 3 nodes, head node 0\n"
     "lab> printRingForward(): -2147483648, 7, 2147483647, \n"
     "printRingReverse(): -2147483648, 2147483647, 7, \n"
     "lab> \n",
     ""},
    // Any blank separates words, and a line may end as on Windows.
    {"AnyBlankSeparatesWordsAndCrLfEndsALine", "new\t5 \v6\f7\r\nprint\r\n",
     "lab> lab: a new ring of 3 nodes, head node 0\n"
     "lab> printRingForward(): 5, 6, 7, \nprintRingReverse(): 5, 7, 6, \n"
     "lab> \n",
     ""},
    // A CR alone before the end of input is a blank line, not the end.
    {"ALastLineOfACrAloneIsALine", "print\n\r",
     "lab> " + kStart + "lab> lab> \n", ""},
    {"ALineOfTheMostBytesIsTakenWithACrLf",
     "print" + std::string(4091, ' ') + "\r\n", "lab> " + kStart + "lab> \n",
     ""},
    // A line of exactly the most the lab takes is a command like any other.
    {"ALineOfTheMostBytesIsTaken", "print" + std::string(4091, ' ') + "\n",
     "lab> " + kStart + "lab> \n", ""},
    {"TheLastLineNeedsNoLineEnd", "new 5\nprint",
     "lab> lab: a new ring of 1 node, head node 0\n"
     "lab> printRingForward(): 5, \nprintRingReverse(): 5, \n"
     "lab> \n",
     ""},
};

class Scripted : public testing::TestWithParam<Script> {};

TEST_P(Scripted, WritesItsTranscript) {
  const Script &script = GetParam();
  const Session run = runLab(script.typed);
  EXPECT_EQ(run.output, withLineEnds(kStart + script.output));
  EXPECT_EQ(run.errors, withLineEnds(script.errors));
  EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Lab, Scripted, testing::ValuesIn(kScripts),
                         testing::PrintToStringParamName());

// A line the lab refuses, and the first words of what it says. The ring is
// bent first, so that "as it was" means more than the starting ring.
struct BadLine {
  const char *name;
  std::string line;
  const char *says;
};

void PrintTo(const BadLine &bad, std::ostream *os) { *os << bad.name; }

const BadLine kBadLines[] = {
    {"UnknownCommand", "delete 1", "unknown command \"delete\""},
    {"CommandInAnotherCase", "PRINT", "unknown command \"PRINT\""},
    {"ControlCharactersShownEscaped", "\x1b[2J",
     R"(unknown command "\x1b[2J")"},
    {"C1ControlsShownEscaped",
     "x\xC2\x9B"
     "2J\xC2\xA0",
     "unknown command \"x\\u009b2J\xC2\xA0\""},
    {"MissingArgument", "remove", "usage: remove N"},
    {"ExtraArgument", "print now", "usage: print"},
    {"ExtraLinkArgument", "next 1 2 3", "usage: next N M"},
    {"QuitWithAnArgument", "quit now", "usage: quit"},
    {"NoValues", "new", "usage: new V1 V2"},
    {"MoreThan64Values", "new" + repeated(" 1", 65), "usage: new V1 V2"},
    {"ValueNotANumber", "new 1 two 3", "\"two\" is not an int"},
    {"ValueAboveInt", "new 2147483648", "\"2147483648\" is not an int"},
    {"ValueBelowInt", "new -2147483649", "\"-2147483649\" is not an int"},
    {"ValueWithTrailingJunk", "new 12x", "\"12x\" is not an int"},
    {"ValueWithTwoSigns", "new +-5", "\"+-5\" is not an int"},
    {"DelShownEscaped", "\x7F", R"(unknown command "\x7f")"},
    {"NodeNotANumber", "remove one", "\"one\" is not a node number or null"},
    {"NodeNegative", "head -1", "\"-1\" is not a node number"},
    {"NodePastTheLast", "remove 4", "there is no node 4: the nodes are 0 to 3"},
    {"LinkToNodePastTheLast", "prev 0 4", "there is no node 4"},
    {"NodeFarOutOfRange", "next 99999999999 0", "\"99999999999\" is not a"},
    {"HeadCannotBeNull", "head null", "\"null\" is not a node number"},
    {"NodeAlreadyReleased", "remove 1", "node 1 was released by deleteNode"},
    {"LineLongerThan4096Bytes", "print" + std::string(4092, ' '),
     "a line is at most 4096 bytes"},
    {"NulByte", std::string("print\0", 6), "a line may hold no NUL byte"},
    {"LoneContinuationByte", "print \x80", "a line must be UTF-8"},
    {"OverlongForm", "new \xC0\xAF", "a line must be UTF-8"},
    {"OverlongThreeBytes", "new \xE0\x80\x80", "a line must be UTF-8"},
    {"OverlongFourBytes", "new \xF0\x80\x80\x80", "a line must be UTF-8"},
    {"LeadBeyondF4", "new \xF5\x80\x80\x80", "a line must be UTF-8"},
    {"BadThirdByte", "new \xE2\x82\xC0", "a line must be UTF-8"},
    {"BadFourthByte", "new \xF0\x9F\x98\x20", "a line must be UTF-8"},
    {"Surrogate", "new \xED\xA0\x80", "a line must be UTF-8"},
    {"AboveU10FFFF", "new \xF4\x90\x80\x80", "a line must be UTF-8"},
    {"SequenceCutShort", "new \xE2\x82", "a line must be UTF-8"},
};

class Refused : public testing::TestWithParam<BadLine> {};

// The listing shows every node's value, address and links, and the head.
TEST_P(Refused, SaysWhyInOneLineAndLeavesTheRingAsItWas) {
  const BadLine &bad = GetParam();
  const std::string setup = "new 5 6 7 8\nprev 2 null\nremove 1\ny\n";
  const Session run = runLab(setup + "nodes\n" + bad.line + "\nnodes\nprint\n");

  const std::string listing = "node 0: value 5";
  const std::size_t first = run.output.find(listing);
  ASSERT_NE(first, std::string::npos) << run.output;
  const std::size_t second = run.output.find(listing, first + 1);
  ASSERT_NE(second, std::string::npos) << run.output;
  const std::size_t firstEnd = run.output.find("lab> ", first);
  const std::size_t secondEnd = run.output.find("lab> ", second);
  EXPECT_EQ(run.output.substr(first, firstEnd - first),
            run.output.substr(second, secondEnd - second));
  EXPECT_EQ(run.output.substr(firstEnd, second - firstEnd), "lab> lab> ")
      << "the refused line wrote to standard output";

  const std::string prefix = "ring-lab: " + std::string(bad.says);
  EXPECT_EQ(run.errors.rfind(prefix, 0), 0U) << run.errors;
  EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
  EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Lab, Refused, testing::ValuesIn(kBadLines),
                         testing::PrintToStringParamName());

// Node 3 is taken off the ring, left pointing at node 1, which is then
// removed.
TEST(Lab, ListsEachNodeWithItsLinksByNumberAndWhatWasReleased) {
  const Session run = runLab("new 5 6 7 8\nnext 2 0\nprev 0 2\nnext 3 1\n"
                             "prev 3 null\nremove 1\ny\nhead 2\nnodes\n");
  // Addresses differ from run to run: each is checked for its form only.
  const std::vector<std::string> pieces = {
      "lab> node 0: value 5, at 0x", ", next 2, prev 2\n",
      "node 1: value 6, at 0x",      ", released by deleteNode\n",
      "node 2: value 7, at 0x",      ", next 0, prev 0, head\n",
      "node 3: value 8, at 0x",      ", next 1 (released), prev null\n"};
  std::size_t at = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string piece = withLineEnds(pieces[i]);
    const std::size_t found = run.output.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << " in\n" << run.output;
    if (i % 2 == 1) {
      EXPECT_GT(found, at) << "no address before " << piece;
      EXPECT_EQ(run.output.find_first_not_of("0123456789abcdef", at), found)
          << "not a hexadecimal address before " << piece;
    }
    at = found + piece.size();
  }
  EXPECT_EQ(run.output.substr(at), withLineEnds("lab> \n"));
  EXPECT_EQ(run.errors, "");
}

TEST(Lab, HelpListsEveryCommand) {
  const Session run = runLab("help\n");
  const std::size_t start =
      withLineEnds(kStart).size() + std::string("lab> ").size();
  const std::string help = "\n" + run.output.substr(start);
  for (const char *command : {"new V1", "remove N", "next N M", "prev N M",
                              "head N", "print", "nodes", "help", "quit"}) {
    EXPECT_NE(help.find(std::string("\n") + command), std::string::npos)
        << command;
  }
}

TEST(Lab, StopsAtQuitWithTheRestOfTheInputUnread) {
  const Session run = runLab("quit\nprint\n");
  EXPECT_EQ(run.output, withLineEnds(kStart + "lab> "));
  EXPECT_EQ(run.status, 0);
}

#ifdef RING_VALGRIND_PATH
// Rings made, bent, pruned and replaced many times over: every node the lab
// made is released by the end, and nothing touches one that was.
TEST(Lab, ALongScriptUnderValgrindLeaksNothingAndReadsNothingReleased) {
  std::string script;
  for (int round = 0; round < 40; ++round) {
    script += "new 1 2 3 4 5 6 7 8\nremove 3\ny\nnext 4 4\nremove 4\n"
              "remove 5\nk\nprev 6 null\nprint\nnodes\nremove 6\n"
              "next 0 5\nremove 1\ny\nhead 2\nprint\nremove 2\nn\n"
              "remove 3\nnext 7 3\nprint\nremove 9\nbad\n";
  }
  script += "remove 0\n"; // the end of input answers this pause
  Spawned lab({RING_VALGRIND_PATH, "--quiet", "--error-exitcode=1",
               "--leak-check=full", "--errors-for-leak-kinds=all",
               RING_LAB_PATH});
  lab.type(script);
  lab.endInput();
  const std::string output = lab.output();
  EXPECT_NE(output.find("deleteNote() deleting node with value = 4"),
            std::string::npos);
  const std::string errors = lab.errors();
  EXPECT_EQ(errors.find("=="), std::string::npos) << errors;
  EXPECT_EQ(lab.exitStatus(), 0) << errors;
}
#endif

} // namespace
