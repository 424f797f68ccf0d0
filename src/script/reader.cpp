#include "script/reader.h"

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

int ScriptInput::peek(size_t ahead) {
  if (position_ + ahead >= length_ && !fileDone_) {
    // Keep the unread tail and fill the rest of the buffer behind it.
    const size_t rest = length_ - position_;
    std::memmove(buffer_, buffer_ + position_, rest);
    position_ = 0;
    length_ = rest + std::fread(buffer_ + rest, 1, sizeof buffer_ - rest, file_);
    if (length_ == rest) fileDone_ = true;
  }
  if (position_ + ahead >= length_) return -1;
  return static_cast<unsigned char>(data_[position_ + ahead]);
}

ScriptInput::Status ScriptInput::readLine(std::string& line) {
  line.clear();
  if (ended_) return Status::End;
  size_t count = 0;
  bool sawNul = false;
  for (;;) {
    int c = peek(0);
    if (c == -1) {
      ended_ = true;
      return count == 0 ? Status::End : Status::LastLine;
    }
    if (c == '\n') {
      advance(1);
      return Status::Line;
    }
    if (c == '\r' && peek(1) == '\n') {
      advance(2);
      return Status::Line;
    }
    if (count == kMaxLine) {
      // A 100th character: the line is cut here and nothing more is read.
      ended_ = true;
      return Status::Line;
    }
    advance(1);
    ++count;
    if (c == '\0') sawNul = true;
    if (!sawNul) line.push_back(static_cast<char>(c));
  }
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
