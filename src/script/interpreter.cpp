/*
 * Statement handlers of the script interpreter. Each splits its line into space-separated words,
 * checks keywords at fixed positions, then updates the shared tables. defineBlock makes a registry
 * effect under a name and passes the following lines to parameterLine through currentEffect_ until
 * "end". createInstanceLine wraps a named definition in a timed node, addChildLine links two nodes
 * once links_ accepts, and finish initialises the definitions and looks up the root. Names are
 * looked up at once, so a definition must come before the lines that use it.
 */
#include "script/interpreter.h"

#include <array>
#include <cstdio>

namespace kelpa {

namespace {

// The first n words of a line; missing ones are empty optionals.
template <size_t N>
std::array<std::optional<std::string_view>, N> takeWords(std::string_view line) {
  // Once the line is used up nextWord keeps returning none, so words past its end stay empty, e.g.
  // "addChild a" leaves words[2] and words[3] empty.
  WordReader reader(line);
  std::array<std::optional<std::string_view>, N> words;
  for (auto& word : words) word = reader.nextWord();
  return words;
}

bool is(const std::optional<std::string_view>& word, std::string_view keyword) {
  return word && *word == keyword;
}

}  // namespace

// A null file gives an empty input, so no statement runs and finish reports the missing root.
EffectNode* ScriptInterpreter::runScript(const std::string& fileName) {
  // A file that cannot be opened reads as empty.
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  // The input holds a large buffer; keep it off the caller's stack.
  auto input = std::make_unique<ScriptInput>(file);
  EffectNode* root = runInput(*input, fileName);
  if (file != nullptr) std::fclose(file);
  return root;
}

EffectNode* ScriptInterpreter::node(std::string_view name) const {
  const std::unique_ptr<EffectNode>* found = nodes_.find(name);
  return found ? found->get() : nullptr;
}

int ScriptInterpreter::defineBlock(ScriptInput& input, std::string_view line) {
  const auto words = takeWords<4>(line);
  // A line without its type name is treated as invalid too.
  if (!is(words[0], "defineEffect") || !is(words[2], "as") || !words[3]) {
    printDiagnostic("invalid effect definition in script!\n");
    return -1;
  }
  // When the registry makes nothing for the type, nothing is stored but the name still becomes
  // current. If the name was defined before, the lookup finds that first entry, so the block's
  // parameters go to the earlier effect.
  if (std::unique_ptr<Effect> effect = registry_.create(*words[3])) {
    definitions_.append(*words[1], std::move(effect));
  }
  currentDefinition_ = std::string(*words[1]);
  // The table does not change inside the block, so one lookup serves every
  // parameter line of it.
  std::unique_ptr<Effect>* current = definitions_.find(*currentDefinition_);
  currentEffect_ = current ? current->get() : nullptr;

  std::string next;
  for (;;) {
    // An ended input yields an empty line: an invalid parameter line.
    input.readLine(next);
    // Only a line that is exactly "end" closes the block; any other line, blank included, is taken
    // as a parameter line.
    if (next == "end") return 0;
    // A rejected parameter line abandons the block; its remaining lines go back to the main loop.
    if (parameterLine(next) != 0) return -1;
  }
}

int ScriptInterpreter::parameterLine(std::string_view line) {
  const auto words = takeWords<3>(line);
  if (!is(words[1], ":")) {
    printDiagnostic("invalid operator!");
    return -1;
  }
  if (!words[2]) {
    printDiagnostic("parameter type error!!!!");
    return 0;
  }
  const ScriptValue value = typeScriptValue(*words[2]);
  // Without an effect the line is reported under the definition's name and skipped, and the block
  // goes on.
  if (currentEffect_ == nullptr) {
    reportMissing(currentDefinition_ ? std::string_view(*currentDefinition_) : std::string_view());
    return 0;
  }
  Effect& effect = *currentEffect_;
  // For example "speed : 2.5" sets a Float 2.5, "count : %3" an Int 3, and "image : sky.png" a
  // String.
  switch (value.type) {
    case ScriptValue::Type::Int:
      effect.setIntParameter(*words[0], value.intValue);
      break;
    case ScriptValue::Type::Float:
      effect.setFloatParameter(*words[0], value.floatValue);
      break;
    case ScriptValue::Type::String:
      // The word views the line buffer, which the next readLine overwrites, so it is copied.
      effect.setStringParameter(*words[0], std::string(value.text));
      break;
  }
  return 0;
}

// Expects "createInstance of <definition> as <node> at <start> <end>"; "... at 1.5 4" builds a
// node with start 1.5 and end 4.
int ScriptInterpreter::createInstanceLine(std::string_view line) {
  const auto words = takeWords<8>(line);
  // A line short of its times is treated as invalid too.
  if (!is(words[0], "createInstance") || !is(words[1], "of") || !is(words[3], "as") ||
      !is(words[5], "at") || !words[7]) {
    printDiagnostic("invalid addChild in script!");
    return -1;
  }
  std::unique_ptr<Effect>* effect = definitions_.find(*words[2]);
  if (effect == nullptr) {
    reportMissing(*words[2]);
    return 0;
  }
  const float start = static_cast<float>(parseFloat(*words[6]));
  const float end = static_cast<float>(parseFloat(*words[7]));
  nodes_.append(*words[4], std::make_unique<EffectNode>(**effect, start, end));
  return 0;
}

int ScriptInterpreter::addChildLine(std::string_view line) {
  const auto words = takeWords<4>(line);
  if (!is(words[0], "addChild") || !is(words[2], "to") || !words[3]) {
    printDiagnostic("invalid addChild in script!");
    return -1;
  }
  // Each missing name is reported before giving up, so one line can report two. Node slots serve
  // as LinkGuard indices; both hold 128.
  const int child = nodes_.indexOf(*words[1]);
  if (child < 0) reportMissing(*words[1]);
  const int parent = nodes_.indexOf(*words[3]);
  if (parent < 0) reportMissing(*words[3]);
  if (child < 0 || parent < 0) return 0;

  // The guard is asked before the tree changes and updated right after, so its path and draw
  // counts match the links added to the nodes.
  const LinkGuard::Verdict verdict = links_.check(child, parent);
  if (verdict != LinkGuard::Verdict::Accept) {
    std::string message = "addChild ";
    message.append(*words[1]).append(" to ").append(*words[3]);
    if (verdict == LinkGuard::Verdict::Cycle) {
      message.append(" refused, the tree would loop!");
    } else {
      message.append(" refused, the tree would draw more than ")
          .append(std::to_string(LinkGuard::kMaxDraws))
          .append(" effects per frame!");
    }
    printDiagnostic(message);
    return -1;
  }
  links_.record(child, parent);
  auto& entries = nodes_.entries();
  entries[static_cast<size_t>(parent)].value->addChild(*entries[static_cast<size_t>(child)].value);
  return 0;
}

EffectNode* ScriptInterpreter::finish(std::string_view fileName) {
  // The base name runs to the first "." anywhere in the name: "intro.txt" gives "intro", and a
  // name without a dot is used whole.
  const std::string_view baseName = fileName.substr(0, fileName.find('.'));
  // Every stored definition is initialised, duplicates and ones no node uses included, before the
  // root is looked up.
  for (auto& entry : definitions_.entries()) entry.value->init();
  EffectNode* root = node(baseName);
  if (root == nullptr) reportMissing(baseName);
  return root;
}

}  // namespace kelpa
