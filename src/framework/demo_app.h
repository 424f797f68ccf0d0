#pragma once

#include <cstdint>

namespace kelpa {

class EffectNode;

// Handle of the music stream opened by the entry; 0 when there is none. The
// application starts it at the end of its init.
extern std::uint32_t musicStream;

// Builds the demo from "iDemo.dat" once, then draws it every frame.
class DemoApp {
 public:
  DemoApp() = default;
  virtual ~DemoApp() = default;
  DemoApp(const DemoApp&) = delete;
  DemoApp& operator=(const DemoApp&) = delete;

  // Clears the screen and draws the tree at the demo time; false once the time
  // has left the root's window (or there is no root).
  virtual bool render(float time);
  // Registers the effect types, runs the script and starts the music.
  virtual void init();

  EffectNode* root() const { return rootNode_; }

 protected:
  EffectNode* rootNode_ = nullptr;  // not owned; null until init finds it
};

}  // namespace kelpa
