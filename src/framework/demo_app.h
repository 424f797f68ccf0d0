#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kelpa {

class EffectNode;
class ScriptInterpreter;

// Handle of the music stream opened by the entry; 0 when there is none. The
// application starts it at the end of its init.
extern std::uint32_t musicStream;

// Builds the demo from "iDemo.dat" once, then draws it every frame.
class DemoApp {
 public:
  DemoApp();
  virtual ~DemoApp();
  DemoApp(const DemoApp&) = delete;
  DemoApp& operator=(const DemoApp&) = delete;

  // Clears the screen and draws the tree at the demo time; false once the time
  // has left the root's window (or there is no root).
  virtual bool render(float time);
  // Registers the effect types, runs "iDemo.dat" and starts the music.
  virtual void init();

  // init with another script; the root is the node named after the file up to
  // its first ".".
  void initFromScript(const std::string& scriptFile);

  EffectNode* root() const { return rootNode_; }

 protected:
  EffectNode* rootNode_ = nullptr;  // not owned; null until init finds it

 private:
  // Owns every effect and node of the demo; lives as long as the application.
  std::unique_ptr<ScriptInterpreter> interpreter_;
};

// Adds one prototype of each effect type the script may create, in their fixed
// order, after the plain "Effect" the registry always holds.
void registerPrototypes(ScriptInterpreter& script);

}  // namespace kelpa
