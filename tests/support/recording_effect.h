#pragma once

// An effect that writes each render and init into a shared log, for tests of
// the tree walk and the script's closing steps.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/effect.h"

namespace kelpa::test {

class RecordingEffect : public Effect {
 public:
  RecordingEffect(std::string type, std::string label, std::vector<std::string>* log)
      : type_(std::move(type)), label_(std::move(label)), log_(log) {}

  void init() override {
    const std::string* texture = stringParameters().find("textureFilename");
    log_->push_back("init " + label_ + (texture ? " " + *texture : ""));
  }
  void render() override {
    std::ostringstream line;
    line << label_ << " " << getStart() << " " << getEnd() << " " << getTime();
    log_->push_back(line.str());
  }
  std::unique_ptr<Effect> clone() const override {
    return std::make_unique<RecordingEffect>(type_, type_, log_);
  }
  std::string typeName() const override { return type_; }

  void setLabel(std::string label) { label_ = std::move(label); }

 private:
  std::string type_;
  std::string label_;
  std::vector<std::string>* log_;
};

}  // namespace kelpa::test
