#pragma once

// One fuzz input: any bytes read as a demo script, then the tree it built
// drawn. Shared by the libFuzzer target and the corpus test.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/effect_node.h"
#include "script/interpreter.h"

namespace kelpa::fuzz {

inline void runScriptBytes(const std::uint8_t* data, std::size_t size) {
  ScriptInterpreter script;
  ScriptInput input(std::string_view(reinterpret_cast<const char*>(data), size));
  EffectNode* root = script.runInput(input, "iDemo.dat");
  // Drawing must end whatever the links: every node once, the root at a few times.
  for (auto& entry : script.nodes().entries()) entry.value->render(0.0f);
  if (root != nullptr) {
    for (float t : {-1.0f, 0.5f, 100.0f}) root->render(t);
  }
}

}  // namespace kelpa::fuzz
