#pragma once

// The script's lines and words: a line ends at a line feed (a carriage return
// just before it is dropped), holds at most 99 characters, and its words are
// runs of anything but the space character.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kelpa {

// Cursor over the words of one line. Never yields text from outside the line.
class WordReader {
 public:
  explicit WordReader(std::string_view line) : line_(line) {}

  // The next run of non-space characters, or none when the line has no more.
  std::optional<std::string_view> nextWord();

 private:
  std::string_view line_;
  size_t position_ = 0;
};

// The script's bytes, read line by line from a file or from memory.
class ScriptInput {
 public:
  static constexpr size_t kMaxLine = 99;

  enum class Status {
    Line,      // a line ended by a line feed, or cut after 99 characters
    LastLine,  // the input ended while reading this line (no line feed)
    End,       // nothing left to read; the line is empty
  };

  // Reads the open file; does not close it. A null file reads as empty.
  explicit ScriptInput(std::FILE* file);
  // Reads the bytes in memory; they must outlive the input.
  explicit ScriptInput(std::string_view bytes);
  ScriptInput(const ScriptInput&) = delete;
  ScriptInput& operator=(const ScriptInput&) = delete;

  // The next line without its line feed. Its text ends at a NUL byte, as a C
  // string would. A line longer than 99 characters gives its first 99 and ends
  // the input there.
  Status readLine(std::string& line);

  // True once the input has ended: end of file seen or a line was cut.
  bool atEnd() const { return ended_; }

 private:
  // Buffers at least wanted unread bytes unless the input ends first; returns
  // how many of them there are (at most wanted).
  size_t ensure(size_t wanted);
  void advance(size_t count) { position_ += count; }

  std::FILE* file_ = nullptr;
  std::string_view memory_;  // the bytes when reading from memory
  char buffer_[1 << 16];     // file bytes not yet consumed: [position_, length_)
  const char* data_ = buffer_;
  size_t position_ = 0;
  size_t length_ = 0;
  bool fileDone_ = false;
  bool ended_ = false;
};

}  // namespace kelpa
