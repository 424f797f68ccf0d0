#include "script/reader.h"

#include <algorithm>
#include <cstring>

#include "script/interpreter.h"
#include "script/parameters.h"

namespace kelpa {

// >>words

std::optional<std::string_view> WordReader::nextWord() {
  while (position_ < line_.size() && line_[position_] == ' ') ++position_;
  if (position_ >= line_.size()) return std::nullopt;
  const size_t begin = position_;
  while (position_ < line_.size() && line_[position_] != ' ') ++position_;
  return line_.substr(begin, position_ - begin);
}

// >>lines

ScriptInput::ScriptInput(std::FILE* file) : file_(file), fileDone_(file == nullptr) {}

ScriptInput::ScriptInput(std::string_view bytes)
    : memory_(bytes), data_(bytes.data()), length_(bytes.size()), fileDone_(true) {}

size_t ScriptInput::ensure(size_t wanted) {
  while (length_ - position_ < wanted && !fileDone_) {
    // Keep the unread tail and fill the rest of the buffer behind it.
    const size_t rest = length_ - position_;
    std::memmove(buffer_, buffer_ + position_, rest);
    position_ = 0;
    const size_t got = std::fread(buffer_ + rest, 1, sizeof buffer_ - rest, file_);
    length_ = rest + got;
    if (got == 0) fileDone_ = true;
  }
  return std::min(length_ - position_, wanted);
}

ScriptInput::Status ScriptInput::readLine(std::string& line) {
  line.clear();
  if (ended_) return Status::End;
  // The longest line that is not cut: 99 characters, a carriage return and
  // the line feed.
  const size_t available = ensure(kMaxLine + 2);
  const char* begin = data_ + position_;
  const char* feed = static_cast<const char*>(std::memchr(begin, '\n', available));
  size_t length = 0;
  Status status = Status::Line;
  if (feed != nullptr) {
    const size_t raw = static_cast<size_t>(feed - begin);
    length = raw > 0 && begin[raw - 1] == '\r' ? raw - 1 : raw;
    if (length <= kMaxLine) {
      advance(raw + 1);
    } else {
      length = kMaxLine;  // cut: nothing after it is read
      ended_ = true;
    }
  } else if (available > kMaxLine) {
    length = kMaxLine;  // cut: nothing after it is read
    ended_ = true;
  } else {
    // Fewer bytes than a whole line and no line feed: the input ends here.
    length = available;
    ended_ = true;
    advance(available);
    if (available == 0) return Status::End;
    status = Status::LastLine;
  }
  // The text ends at a NUL byte, as a C string would.
  const char* nul = static_cast<const char*>(std::memchr(begin, '\0', length));
  line.assign(begin, nul != nullptr ? static_cast<size_t>(nul - begin) : length);
  return status;
}

// >>loop

EffectNode* ScriptInterpreter::runInput(ScriptInput& input, std::string_view fileName) {
  std::string line;
  for (;;) {
    ScriptInput::Status status = input.readLine(line);
    while (status == ScriptInput::Status::Line && line.empty()) {
      status = input.readLine(line);
    }
    // A last line without a line feed is not executed.
    if (status != ScriptInput::Status::Line) break;

    WordReader words(line);
    const std::optional<std::string_view> first = words.nextWord();
    bool stop = false;
    if (!first) {
      printDiagnostic("biiiice\n");
    } else if (*first == "defineEffect") {
      defineBlock(input, line);
    } else if (*first == "createInstance") {
      createInstanceLine(line);
    } else if (*first == "addChild") {
      addChildLine(line);
    } else if (*first == "bah") {
      stop = true;
    }
    if (stop || input.atEnd()) break;
  }
  return finish(fileName);
}

}  // namespace kelpa
