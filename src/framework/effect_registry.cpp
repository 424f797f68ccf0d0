/*
 * Makes effects by name by cloning prototypes. The constructor always puts a plain Effect first;
 * later prototypes are added after it.
 */
#include "framework/effect_registry.h"

#include <string>

#include "script/parameters.h"

namespace kelpa {

EffectRegistry::EffectRegistry() { prototypes_.push_back(std::make_unique<Effect>()); }

void EffectRegistry::addPrototype(std::unique_ptr<Effect> prototype) {
  // A null prototype is dropped, so create never calls through null.
  if (prototype != nullptr) prototypes_.push_back(std::move(prototype));
}

std::unique_ptr<Effect> EffectRegistry::create(std::string_view typeName) const {
  // The first match wins; a later prototype with the same name is never reached.
  for (const std::unique_ptr<Effect>& prototype : prototypes_) {
    if (prototype->typeName() == typeName) return prototype->clone();
  }
  // The message buffer holds 64 characters with its terminator: longer
  // messages are cut, not overrun.
  constexpr size_t kMessageLimit = 63;
  std::string message = "Effect ";
  message.append(typeName);
  message.append(" could not be created!");
  if (message.size() > kMessageLimit) message.resize(kMessageLimit);
  printDiagnostic(message);
  return nullptr;
}

}  // namespace kelpa
