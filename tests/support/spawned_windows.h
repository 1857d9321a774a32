// Spawned on Windows, through its process API: what spawned.h declares for
// POSIX, with anonymous pipes in place of the POSIX ones. Only spawned.h
// includes it, after Output, Sigpipe and the limits it uses.
#ifndef RING_TESTS_SPAWNED_WINDOWS_H
#define RING_TESTS_SPAWNED_WINDOWS_H

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// A program in a child process, its standard input a pipe of ours.
class Spawned {
public:
  explicit Spawned(const char *program, Output output = Output::Pipe,
                   Sigpipe sigpipe = Sigpipe::Default)
      : Spawned(std::vector<std::string>{program}, output, sigpipe) {}

  // command is the program and its arguments; each of setting, NAME=value,
  // takes the place of NAME in the environment the test was given. Windows
  // has no SIGPIPE, so sigpipe changes nothing.
  explicit Spawned(std::vector<std::string> command,
                   Output output = Output::Pipe,
                   Sigpipe /*sigpipe*/ = Sigpipe::Default,
                   const std::vector<std::string> &settings = {}) {
    HANDLE inRead = nullptr;
    HANDLE outWrite = nullptr;
    HANDLE errWrite = nullptr;
    EXPECT_TRUE(pipe(inRead, in_, false));
    EXPECT_TRUE(pipe(out_, outWrite, true));
    EXPECT_TRUE(pipe(err_, errWrite, true));

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdError = errWrite;
    switch (output) {
    case Output::Pipe:
      startup.hStdOutput = outWrite;
      break;
    case Output::Full:
      ADD_FAILURE() << "Windows has no device that is always full";
      break;
    case Output::Closed:
      startup.hStdOutput = nullptr;
      break;
    case Output::ReaderGone:
      closeHandle(out_);
      startup.hStdOutput = outWrite;
      break;
    }

    std::string environment = environmentWith(settings);
    PROCESS_INFORMATION started{};
    BOOL created = FALSE;
    // Wine, with many test programs starting at once, has now and then failed
    // a start with an internal error (1359) that said nothing of the program:
    // such a start is tried again, up to three times in all.
    for (int tries = 3; tries > 0 && !created; --tries) {
      std::string line = commandLine(command); // CreateProcess may change it
      created = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                               CREATE_SUSPENDED, environment.data(), nullptr,
                               &startup, &started);
      if (!created && GetLastError() != ERROR_INTERNAL_ERROR) {
        break;
      }
    }
    EXPECT_TRUE(created) << command[0] << ": error " << GetLastError();
    if (created) {
      // In the job before it runs a single instruction.
      EXPECT_TRUE(
          AssignProcessToJobObject(endedWithThisProcess(), started.hProcess))
          << "error " << GetLastError();
      ResumeThread(started.hThread);
      CloseHandle(started.hThread);
      process_ = started.hProcess;
    }
    // The child has its own copies; a pipe ends only when every copy of its
    // writing end is closed.
    closeHandle(inRead);
    closeHandle(outWrite);
    closeHandle(errWrite);
  }

  ~Spawned() {
    stop();
    for (HANDLE *handle : {&in_, &out_, &err_}) {
      closeHandle(*handle);
    }
  }

  Spawned(const Spawned &) = delete;
  Spawned &operator=(const Spawned &) = delete;

  void type(std::string_view text) {
    while (!text.empty() && in_ != nullptr) {
      DWORD n = 0;
      const DWORD size =
          static_cast<DWORD>(std::min<std::size_t>(text.size(), 1U << 16));
      if (!WriteFile(in_, text.data(), size, &n, nullptr) || n == 0) {
        return; // it stopped reading: what it read is what it got
      }
      text.remove_prefix(n);
    }
  }

  void endInput() { closeHandle(in_); }

  // Standard output until it holds at least bytes, or ends.
  std::string readAtLeast(std::size_t bytes) {
    while (seen_.size() < bytes && readSome(out_, seen_, kMostOutput)) {
    }
    return seen_;
  }

  // True when nothing more is written for ms milliseconds; false too when
  // the output ends.
  bool quietFor(int ms) const {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(ms);
    DWORD available = 0;
    while (PeekNamedPipe(out_, nullptr, 0, nullptr, &available, nullptr) &&
           available == 0) {
      if (GetTickCount64() >= until) {
        return true;
      }
      Sleep(1);
    }
    return false;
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

  // The exit status, or -1 if waiting for the program failed.
  int exitStatus() { return waitStatus(); }

  // No exit status on Windows tells of a signal.
  int killedBy() {
    waitStatus();
    return 0;
  }

private:
  // A job that ends every program in it when this process ends, however it
  // ends: ctest's timeout, which kills the test, reaches the program too.
  static HANDLE endedWithThisProcess() {
    static const HANDLE job = [] {
      const HANDLE created = CreateJobObjectA(nullptr, nullptr);
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      limits.BasicLimitInformation.LimitFlags =
          JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(created, JobObjectExtendedLimitInformation,
                              &limits, sizeof limits);
      return created;
    }();
    return job;
  }

  // A pipe whose end for the child is inherited and whose end for us is not.
  static bool pipe(HANDLE &read, HANDLE &write, bool childWrites) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherited, 0)) {
      return false;
    }
    return SetHandleInformation(childWrites ? read : write, HANDLE_FLAG_INHERIT,
                                0) != 0;
  }

  static void closeHandle(HANDLE &handle) {
    if (handle != nullptr) {
      CloseHandle(handle);
      handle = nullptr;
    }
  }

  // One argument as the C runtime's parser splits it back out: in quotes,
  // with each backslash run before a quote doubled and the quote escaped.
  static std::string quoted(const std::string &argument) {
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
      backslashes = 0;
      text += c;
    }
    text.append(2 * backslashes, '\\');
    return text + "\"";
  }

  static std::string commandLine(const std::vector<std::string> &command) {
    std::string line;
    for (const std::string &argument : command) {
      line += (line.empty() ? "" : " ") + quoted(argument);
    }
    return line;
  }

  // The block CreateProcess wants: NAME=value strings, each ended by a null
  // character, and one more null character at the end.
  static std::string environmentWith(const std::vector<std::string> &settings) {
    std::string block;
    char *const inherited = GetEnvironmentStringsA();
    for (const char *entry = inherited; *entry != '\0';
         entry += std::strlen(entry) + 1) {
      // Entries such as =C:=C:\ name a drive's folder and start with '='.
      const std::size_t nameEnd = std::strcspn(entry + 1, "=") + 1;
      const std::string name(entry, nameEnd + 1);
      const bool replaced = std::any_of(
          settings.begin(), settings.end(), [&](const std::string &setting) {
            return setting.compare(0, name.size(), name) == 0;
          });
      if (!replaced) {
        block.append(entry).push_back('\0');
      }
    }
    FreeEnvironmentStringsA(inherited);
    for (const std::string &setting : settings) {
      block.append(setting).push_back('\0');
    }
    block.push_back('\0');
    return block;
  }

  // Once all its output is read; -1 if waiting failed.
  int waitStatus() {
    if (process_ != nullptr) {
      endInput();
      output();
      errors();
      DWORD code = 0;
      status_ = WaitForSingleObject(process_, INFINITE) == WAIT_OBJECT_0 &&
                        GetExitCodeProcess(process_, &code)
                    ? static_cast<int>(code)
                    : -1;
      stop();
    }
    return status_;
  }

  // A program that went wrong is ended, so that waiting for it cannot hang.
  void stop() {
    if (process_ != nullptr) {
      if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
      }
      closeHandle(process_);
    }
  }

  // False at the end of pipe, once every writer is gone, and, with a failed
  // test and the program ended, when into holds more than most bytes.
  bool readSome(HANDLE pipe, std::string &into, std::size_t most) {
    if (pipe == nullptr || failed_) {
      return false;
    }
    char chunk[4096];
    DWORD n = 0;
    if (!ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) || n == 0) {
      return false;
    }
    into.append(chunk, n);
    if (into.size() > most) {
      ADD_FAILURE() << "the program wrote more than the " << most
                    << " bytes expected";
      failed_ = true;
      stop();
      return false;
    }
    return true;
  }

  HANDLE process_ = nullptr;
  HANDLE in_ = nullptr;
  HANDLE out_ = nullptr;
  HANDLE err_ = nullptr;
  int status_ = -1;
  bool failed_ = false;
  std::string seen_;
  std::string errors_;
};

#endif
