// The demo as a user runs it: the built program in its own process, typed at
// through a pipe, its output read back byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kRingLines =
    "printRingForward(): 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, \n"
    "printRingReverse(): 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, \n";
const std::string kPrompt = "pick a value for k (ex 3): ";
const std::string kTranscript = kRingLines + kPrompt +
                                "deleteEveryKth() all done\n"
                                "finished with 0\n"
                                "OOPS!  the next and prev pointer are not the "
                                "same... something is wrong\n" +
                                kRingLines;

// Long enough for any sound run to finish; a hung demo fails instead of
// hanging the suite.
constexpr int kPatienceMs = 10000;

enum class Output { Pipe, Full, Closed };

// ring-demo in a child process, its standard input a pipe of ours.
class Demo {
public:
  explicit Demo(Output output) {
    std::signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    int err[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    switch (output) {
    case Output::Pipe:
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      break;
    case Output::Full:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case Output::Closed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
    }
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    char path[] = RING_DEMO_PATH;
    char *argv[] = {path, nullptr};
    EXPECT_EQ(posix_spawn(&pid_, path, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }

  ~Demo() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_}) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }

  Demo(const Demo &) = delete;
  Demo &operator=(const Demo &) = delete;

  void type(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = write(in_, text.data(), text.size());
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        return; // the demo stopped reading: what it read is what it got
      }
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void endInput() {
    close(in_);
    in_ = -1;
  }

  // Standard output until it ends with suffix, or ends, or patience runs out.
  std::string readUntil(std::string_view suffix) {
    while (!endsWith(seen_, suffix) && readSome(out_, seen_)) {
    }
    return seen_;
  }

  // Standard output to its end.
  std::string output() {
    while (readSome(out_, seen_)) {
    }
    return seen_;
  }

  std::string errors() {
    std::string text;
    while (readSome(err_, text)) {
    }
    return text;
  }

  // The exit status, or -1 if the demo did not exit normally.
  int exitStatus() {
    endInput();
    output();
    errors();
    int status = 0;
    const pid_t done = waitpid(pid_, &status, 0);
    pid_ = -1;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  static bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.substr(text.size() - suffix.size()) == suffix;
  }

  static bool readSome(int fd, std::string &into) {
    if (fd < 0) {
      return false;
    }
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kPatienceMs) <= 0) {
      ADD_FAILURE() << "ring-demo wrote nothing for " << kPatienceMs << " ms";
      return false;
    }
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      into.append(chunk, static_cast<std::size_t>(n));
    }
    return n > 0;
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string seen_;
};

struct Typed {
  const char *name;
  std::string input;
};

void PrintTo(const Typed &typed, std::ostream *os) { *os << typed.name; }

class WhateverIsTyped : public testing::TestWithParam<Typed> {};

TEST_P(WhateverIsTyped, TheDemoWritesTheOneTranscriptAndExitsZero) {
  Demo demo(Output::Pipe);
  demo.type(GetParam().input);
  demo.endInput();
  EXPECT_EQ(demo.output(), kTranscript);
  EXPECT_EQ(demo.errors(), "");
  EXPECT_EQ(demo.exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, WhateverIsTyped,
    testing::Values(
        Typed{"ANumber", "3\n"}, Typed{"ANumberWithoutLineEnd", "3"},
        Typed{"SpacesAndBlankLinesFirst", " \n\t\n  42 and more\n"},
        Typed{"AWord", "three\n"}, Typed{"ANegativeNumber", "-7\n"},
        Typed{"Zero", "0\n"},
        Typed{"ANumberFarBeyondInt", "999999999999999999999999999999\n"},
        Typed{"NothingAtEndOfFile", ""},
        Typed{"BinaryGarbage", std::string("\0\xff\x80\x1b[2J\x7f\n", 9)}),
    [](const auto &info) { return info.param.name; });

TEST(Demo, ShowsThePromptBeforeItWaitsForK) {
  Demo demo(Output::Pipe);
  EXPECT_EQ(demo.readUntil(kPrompt), kRingLines + kPrompt);
  demo.type("3\n");
  EXPECT_EQ(demo.output(), kTranscript);
  EXPECT_EQ(demo.exitStatus(), 0);
}

void PrintTo(Output output, std::ostream *os) {
  *os << (output == Output::Full ? "DeviceFull" : "Closed");
}

class UnwritableOutput : public testing::TestWithParam<Output> {};

TEST_P(UnwritableOutput, IsReportedOnStandardErrorWithStatusOne) {
  Demo demo(GetParam());
  demo.type("3\n");
  demo.endInput();
  EXPECT_EQ(demo.errors(), "ring-demo: cannot write to standard output\n");
  EXPECT_EQ(demo.exitStatus(), 1);
}

INSTANTIATE_TEST_SUITE_P(Demo, UnwritableOutput,
                         testing::Values(Output::Full, Output::Closed),
                         testing::PrintToStringParamName());

} // namespace
