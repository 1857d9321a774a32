// Stand-ins for the console, so that tests can see every byte the ring code
// writes to std::cout, how it was handed over, where each flush fell, and
// what it left unread on std::cin.
#ifndef RING_TESTS_CONSOLE_H
#define RING_TESTS_CONSOLE_H

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

// Takes std::cout's place for its own lifetime.
class CapturedOutput : public std::streambuf {
public:
  CapturedOutput() : saved_(std::cout.rdbuf(this)) {}
  ~CapturedOutput() override { std::cout.rdbuf(saved_); }
  CapturedOutput(const CapturedOutput &) = delete;
  CapturedOutput &operator=(const CapturedOutput &) = delete;

  const std::string &text() const { return text_; }

  // How much text had been written at each flush. A flush with nothing new
  // to write writes nothing, so it is not counted twice.
  const std::vector<std::size_t> &flushes() const { return flushes_; }

  // The size of each write handed to the stream, in order; a single
  // character put on its own counts as a write of one.
  const std::vector<std::size_t> &writes() const { return writes_; }

  // True when every write but the last is exactly piece bytes long, and the
  // last is no longer and not empty.
  bool writtenInPieces(std::size_t piece) const {
    for (std::size_t i = 0; i < writes_.size(); ++i) {
      const bool last = i + 1 == writes_.size();
      if (last ? writes_[i] == 0 || writes_[i] > piece : writes_[i] != piece) {
        return false;
      }
    }
    return true;
  }

  // Where the flushes fall when every line end, and nothing else, flushes.
  std::vector<std::size_t> lineEnds() const {
    std::vector<std::size_t> ends;
    for (std::size_t at = text_.find('\n'); at != std::string::npos;
         at = text_.find('\n', at + 1)) {
      ends.push_back(at + 1);
    }
    return ends;
  }

  // Where the flushes fall when, beyond that, a prompt at the end of the
  // text is flushed before a read.
  std::vector<std::size_t> lineEndsAndPrompt() const {
    std::vector<std::size_t> ends = lineEnds();
    ends.push_back(text_.size());
    return ends;
  }

  // Room for this much, so that capturing it takes nothing from the heap.
  void reserve(std::size_t bytes, std::size_t writes, std::size_t flushes) {
    text_.reserve(bytes);
    writes_.reserve(writes);
    flushes_.reserve(flushes);
  }

  void clear() {
    text_.clear();
    flushes_.clear();
    writes_.clear();
  }

protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      text_.push_back(traits_type::to_char_type(c));
      writes_.push_back(1);
    }
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char *s, std::streamsize n) override {
    text_.append(s, static_cast<std::size_t>(n));
    writes_.push_back(static_cast<std::size_t>(n));
    return n;
  }

  int sync() override {
    if (flushes_.empty() || flushes_.back() != text_.size()) {
      flushes_.push_back(text_.size());
    }
    return 0;
  }

private:
  std::streambuf *saved_;
  std::string text_;
  std::vector<std::size_t> flushes_;
  std::vector<std::size_t> writes_;
};

// Takes std::cout's place for its own lifetime and has std::cout throw
// std::ios_base::failure when a write or a flush fails, as a caller may ask of
// it with exceptions(badbit). The buffer fails once accepted bytes are in:
// from there on, every write, or else every flush.
class ThrowingOutput : public std::streambuf {
public:
  enum class Failing { Writes, Flushes };

  explicit ThrowingOutput(std::size_t accepted = 0,
                          Failing failing = Failing::Writes)
      : saved_(std::cout.rdbuf(this)), exceptions_(std::cout.exceptions()),
        accepted_(accepted), failing_(failing) {
    std::cout.exceptions(std::ios::badbit);
  }
  // rdbuf clears the failure first: setting a mask that names a state
  // already set throws at once.
  ~ThrowingOutput() override {
    std::cout.rdbuf(saved_);
    std::cout.exceptions(exceptions_);
  }
  ThrowingOutput(const ThrowingOutput &) = delete;
  ThrowingOutput &operator=(const ThrowingOutput &) = delete;

  // What was taken before the failure.
  const std::string &text() const { return text_; }

protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    if (room() == 0) {
      return traits_type::eof();
    }
    text_.push_back(traits_type::to_char_type(c));
    return c;
  }

  std::streamsize xsputn(const char *s, std::streamsize n) override {
    const std::size_t taken = std::min(static_cast<std::size_t>(n), room());
    text_.append(s, taken);
    return static_cast<std::streamsize>(taken);
  }

  int sync() override {
    return failing_ == Failing::Flushes && text_.size() >= accepted_ ? -1 : 0;
  }

private:
  std::size_t room() const {
    if (failing_ == Failing::Flushes) {
      return std::string::npos;
    }
    return accepted_ - std::min(accepted_, text_.size());
  }

  std::streambuf *saved_;
  std::ios::iostate exceptions_;
  std::size_t accepted_;
  Failing failing_;
  std::string text_;
};

// Feeds std::cin from a string for its own lifetime.
class TypedInput {
public:
  explicit TypedInput(const std::string &typed)
      : typed_(typed), saved_(std::cin.rdbuf(typed_.rdbuf())) {
    std::cin.clear();
  }
  ~TypedInput() {
    std::cin.rdbuf(saved_);
    std::cin.clear();
  }
  TypedInput(const TypedInput &) = delete;
  TypedInput &operator=(const TypedInput &) = delete;

  std::string unread() const {
    const std::string all = typed_.str();
    const auto at = typed_.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
    return at < 0 ? std::string() : all.substr(static_cast<std::size_t>(at));
  }

private:
  std::istringstream typed_;
  std::streambuf *saved_;
};

#endif
