#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "framework/effect.h"

namespace kelpa {

// Makes effects by type name from one prototype of each known type. A plain
// "Effect" is always the first prototype.
class EffectRegistry {
 public:
  EffectRegistry();

  // Appended at the end; the registry owns it. No check for duplicate names.
  void addPrototype(std::unique_ptr<Effect> prototype);

  // A fresh instance of the first prototype whose type name has exactly these
  // bytes; otherwise null after "Effect %s could not be created!" (the message
  // is cut to 63 characters).
  std::unique_ptr<Effect> create(std::string_view typeName) const;

  const std::vector<std::unique_ptr<Effect>>& prototypes() const { return prototypes_; }

 private:
  std::vector<std::unique_ptr<Effect>> prototypes_;
};

}  // namespace kelpa
