#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "script/parameters.h"

namespace kelpa {

// Base of every effect. The node that shows an effect hands it its window and
// the current time just before each render; the script fills the three typed
// parameter tables before init runs.
class Effect {
 public:
  Effect() = default;
  virtual ~Effect() = default;
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  // Called once, after the whole script has been read.
  virtual void init();
  // Draws one frame, reading the time with getTime().
  virtual void render();
  // A new default instance of the same concrete type; nothing is copied.
  virtual std::unique_ptr<Effect> clone() const;
  virtual std::string typeName() const;

  void setStart(float s) { start_ = s; }
  void setEnd(float e) { end_ = e; }
  void setTime(float t) { time_ = t; }
  float getStart() const { return start_; }
  float getEnd() const { return end_; }
  float getTime() const { return time_; }

  void setFloatParameter(std::string_view name, float value);
  void setIntParameter(std::string_view name, int value);
  void setStringParameter(std::string_view name, std::string value);

  // The stored value, or null after reporting
  // "Could not find value for parameter %s\n" with the name.
  const float* getFloatParameter(std::string_view name) const;
  const int* getIntParameter(std::string_view name) const;
  const std::string* getStringParameter(std::string_view name) const;

  const ParameterTable<float>& floatParameters() const { return floats_; }
  const ParameterTable<int>& intParameters() const { return ints_; }
  const ParameterTable<std::string>& stringParameters() const { return strings_; }

 private:
  float start_ = 0.0f;  // seconds, parent's local time
  float end_ = 0.0f;    // seconds, parent's local time
  float time_ = 0.0f;   // seconds, same frame as start and end
  ParameterTable<float> floats_;
  ParameterTable<int> ints_;
  ParameterTable<std::string> strings_;
};

}  // namespace kelpa
