#pragma once

// A DemoApp for driving the frame loop: it records what each frame saw and
// ends the demo after a set number of frames.

#include <functional>
#include <string>
#include <vector>

#include "app/window.h"
#include "framework/demo_app.h"
#include "platform/window.h"

namespace kelpa::test {

class RecordingApp : public DemoApp {
 public:
  // render returns false on frame `lastFrame` (counted from 1).
  explicit RecordingApp(int lastFrame) : lastFrame_(lastFrame) {
    times.reserve(static_cast<size_t>(lastFrame) + 1);
    titles.reserve(static_cast<size_t>(lastFrame) + 1);
  }

  void init() override {
    ++initCalls;
    if (onInit) onInit();
  }

  bool render(float time) override {
    times.push_back(time);
    // The title as the previous frames left it.
    if (recordTitles) titles.push_back(platform::windowTitle(windowHandle()));
    if (onFrame) onFrame(static_cast<int>(times.size()));
    return static_cast<int>(times.size()) < lastFrame_;
  }

  // The shell only asks whether there is a root; it never touches the node.
  void pretendRoot() { rootNode_ = reinterpret_cast<EffectNode*>(&rootStandIn_); }

  bool recordTitles = true;  // off where the test itself must not allocate
  int initCalls = 0;
  std::vector<float> times;
  std::vector<std::string> titles;
  std::function<void()> onInit;
  std::function<void(int)> onFrame;

 private:
  int lastFrame_;
  alignas(std::max_align_t) char rootStandIn_[64] = {};
};

}  // namespace kelpa::test
