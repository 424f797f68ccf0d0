/*
 * The base Effect does nothing on init and render, clones into a plain Effect and calls itself
 * "Effect". Parameters are stored by name in three typed tables; each typed getter searches only
 * its own table, so an int and a float with the same name do not collide.
 */
#include "framework/effect.h"

namespace kelpa {

void Effect::init() {}

void Effect::render() {}

std::unique_ptr<Effect> Effect::clone() const { return std::make_unique<Effect>(); }

std::string Effect::typeName() const { return "Effect"; }

void Effect::setFloatParameter(std::string_view name, float value) { floats_.set(name, value); }

void Effect::setIntParameter(std::string_view name, int value) { ints_.set(name, value); }

void Effect::setStringParameter(std::string_view name, std::string value) {
  strings_.set(name, std::move(value));
}

namespace {
// Shared by the three getters: a miss is reported by name and then returned as null, so callers
// must check.
template <typename T>
const T* lookup(const ParameterTable<T>& table, std::string_view name) {
  const T* value = table.find(name);
  if (value == nullptr) reportMissing(name);
  return value;
}
}  // namespace

const float* Effect::getFloatParameter(std::string_view name) const {
  return lookup(floats_, name);
}

const int* Effect::getIntParameter(std::string_view name) const { return lookup(ints_, name); }

const std::string* Effect::getStringParameter(std::string_view name) const {
  return lookup(strings_, name);
}

}  // namespace kelpa
