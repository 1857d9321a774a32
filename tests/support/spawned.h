// A program of this project as a user runs it: in its own process, typed
// at through a pipe, its output read back byte for byte.
#ifndef RING_TESTS_SPAWNED_H
#define RING_TESTS_SPAWNED_H

#include "tests/support/emulator.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Nothing here waits against a clock: a program that goes quiet is waited
// for, however busy the machine. One that hangs fails by ctest's timeout,
// which ends the program with the test: ctest kills the test's children too,
// and on Windows the program is in a job that ends with the test.

// More than any program here writes in a sound run: a program that prints
// forever fails here, long before ctest's timeout.
constexpr std::size_t kMostOutput = std::size_t{16} << 20;

// Where the program's standard output goes: a pipe that the test reads, the
// device that is always full, nowhere (closed), or a pipe with no reader.
enum class Output { Pipe, Full, Closed, ReaderGone };

inline void PrintTo(Output output, std::ostream *os) {
  static const char *const kNames[] = {"Pipe", "DeviceFull", "Closed",
                                       "ReaderGone"};
  *os << kNames[static_cast<int>(output)];
}

// What the program starts with for SIGPIPE: the default, as from a shell, or
// the test's own disposition, which ignores it. Windows has no SIGPIPE: there
// a write to a pipe whose reader is gone fails, as with Inherited.
enum class Sigpipe { Default, Inherited };

// text as our programs write it here. On Windows their standard streams are
// text-mode ones, which write each line end as CRLF; elsewhere as it is.
inline std::string withLineEnds(std::string_view text) {
#ifdef _WIN32
  std::string written;
  for (const char c : text) {
    if (c == '\n') {
      written += '\r';
    }
    written += c;
  }
  return written;
#else
  return std::string(text);
#endif
}

// The words that start command here: the emulator's first, when there is one.
inline std::vector<std::string> startedHere(std::vector<std::string> command) {
  command.insert(command.begin(), kEmulator.begin(), kEmulator.end());
  return command;
}

#ifndef _WIN32
// A program in a child process, its standard input a pipe of ours.
class Spawned {
public:
  explicit Spawned(const char *program, Output output = Output::Pipe,
                   Sigpipe sigpipe = Sigpipe::Default)
      : Spawned(std::vector<std::string>{program}, output, sigpipe) {}

  // command is the program and its arguments; each of setting, NAME=value,
  // takes the place of NAME in the environment the test was given.
  explicit Spawned(std::vector<std::string> words, Output output = Output::Pipe,
                   Sigpipe sigpipe = Sigpipe::Default,
                   const std::vector<std::string> &settings = {}) {
    std::vector<std::string> command = startedHere(std::move(words));
    // For the test itself: typing to a program that has stopped reading must
    // fail the write, not kill the test.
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
    case Output::ReaderGone:
      close(out[0]);
      out[0] = -1;
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      break;
    }
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (sigpipe == Sigpipe::Default) {
      sigset_t defaults;
      sigemptyset(&defaults);
      sigaddset(&defaults, SIGPIPE);
      posix_spawnattr_setsigdefault(&attributes, &defaults);
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    std::vector<std::string> environment = environmentWith(settings);
    const std::vector<char *> argv = pointersTo(command);
    const std::vector<char *> envp = pointersTo(environment);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(),
                          envp.data()),
              0)
        << command[0];
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);

    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }

  ~Spawned() {
    stop();
    for (int fd : {in_, out_, err_}) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }

  Spawned(const Spawned &) = delete;
  Spawned &operator=(const Spawned &) = delete;

  void type(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = write(in_, text.data(), text.size());
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        return; // it stopped reading: what it read is what it got
      }
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void endInput() {
    if (in_ >= 0) {
      close(in_);
      in_ = -1;
    }
  }

  // Standard output until it holds at least bytes, or ends.
  std::string readAtLeast(std::size_t bytes) {
    while (seen_.size() < bytes && readSome(out_, seen_, kMostOutput)) {
    }
    return seen_;
  }

  // True when nothing more is written for ms milliseconds.
  bool quietFor(int ms) const {
    pollfd ready{out_, POLLIN, 0};
    return poll(&ready, 1, ms) == 0;
  }

  // Standard output to its end. Output beyond most bytes fails the test at
  // once and ends the program: most is what the test expects, at the most.
  std::string output(std::size_t most = kMostOutput) {
    while (readSome(out_, seen_, most)) {
    }
    return seen_;
  }

  std::string errors() {
    while (readSome(err_, errors_, kMostOutput)) {
    }
    return errors_;
  }

  // The exit status, or -1 if the program did not exit normally.
  int exitStatus() {
    const int status = waitStatus();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The signal that ended the program, or 0 if none did.
  int killedBy() {
    const int status = waitStatus();
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

private:
  static std::vector<std::string>
  environmentWith(const std::vector<std::string> &settings) {
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; ++entry) {
      const std::string_view name(*entry, std::strcspn(*entry, "="));
      bool replaced = false;
      for (const std::string &setting : settings) {
        replaced = replaced || setting.compare(0, name.size() + 1,
                                               std::string(name) + "=") == 0;
      }
      if (!replaced) {
        environment.emplace_back(*entry);
      }
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
  }

  // Null-terminated, as exec wants them; valid while strings is unchanged.
  static std::vector<char *> pointersTo(std::vector<std::string> &strings) {
    std::vector<char *> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string &text : strings) {
      pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
  }

  // Once all its output is read; -1 if waiting failed.
  int waitStatus() {
    if (pid_ > 0) {
      endInput();
      output();
      errors();
      if (waitpid(pid_, &status_, 0) != pid_) {
        status_ = -1;
      }
      pid_ = -1;
    }
    return status_;
  }

  // A program that went wrong is ended, so that waiting for it cannot hang.
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      pid_ = -1;
    }
  }

  // False at the end of fd, and, with a failed test and the program ended,
  // when into holds more than most bytes.
  bool readSome(int fd, std::string &into, std::size_t most) {
    if (fd < 0 || failed_) {
      return false;
    }
    char chunk[4096];
    ssize_t n = 0;
    do {
      n = read(fd, chunk, sizeof chunk);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      return false;
    }
    into.append(chunk, static_cast<std::size_t>(n));
    if (into.size() > most) {
      ADD_FAILURE() << "the program wrote more than the " << most
                    << " bytes expected";
      failed_ = true;
      stop();
      return false;
    }
    return true;
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  int status_ = -1;
  bool failed_ = false;
  std::string seen_;
  std::string errors_;
};

#else
#include "tests/support/spawned_windows.h"
#endif

#endif
