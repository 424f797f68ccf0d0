#pragma once

// Runs a demo script: definition blocks make named effects and set their
// parameters, node lines place them on the timeline, link lines build the
// tree; afterwards every effect is initialised and the root is looked up by
// the script's base name.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/effect.h"
#include "framework/effect_node.h"
#include "framework/effect_registry.h"
#include "script/link_guard.h"
#include "script/parameters.h"
#include "script/reader.h"

namespace kelpa {

class ScriptInterpreter {
 public:
  ScriptInterpreter() = default;
  ScriptInterpreter(const ScriptInterpreter&) = delete;
  ScriptInterpreter& operator=(const ScriptInterpreter&) = delete;

  void addPrototype(std::unique_ptr<Effect> prototype) {
    registry_.addPrototype(std::move(prototype));
  }

  // Reads the named file (a missing file reads as empty) and returns the node
  // named after the file up to its first ".", or null after reporting it.
  EffectNode* runScript(const std::string& fileName);
  // The same over any input; fileName only gives the root's name.
  EffectNode* runInput(ScriptInput& input, std::string_view fileName);

  // Statement handlers: 0 when the statement was valid, -1 when rejected.
  int defineBlock(ScriptInput& input, std::string_view line);
  int parameterLine(std::string_view line);
  int createInstanceLine(std::string_view line);
  int addChildLine(std::string_view line);

  const EffectRegistry& registry() const { return registry_; }
  const ParameterTable<std::unique_ptr<Effect>>& definitions() const { return definitions_; }
  const ParameterTable<std::unique_ptr<EffectNode>>& nodes() const { return nodes_; }
  EffectNode* node(std::string_view name) const;

 private:
  // Closing steps: every definition's init in slot order, then the root.
  EffectNode* finish(std::string_view fileName);

  EffectRegistry registry_;
  ParameterTable<std::unique_ptr<Effect>> definitions_;
  ParameterTable<std::unique_ptr<EffectNode>> nodes_;
  std::optional<std::string> currentDefinition_;  // set by each valid definition line
  Effect* currentEffect_ = nullptr;  // its first definition, or null when there is none
  LinkGuard links_;                  // indexed by node slot
};

}  // namespace kelpa
