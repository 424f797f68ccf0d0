#pragma once

#include <vector>

namespace kelpa {

class Effect;

// Single-precision window test used by nodes and by the application: true
// exactly when low <= value <= high, so both ends count and a NaN gives false.
bool inRange(float low, float value, float high);

// One effect placed on its parent's timeline. Children are drawn first, in
// the order they were linked, then the node's own effect over them.
class EffectNode {
 public:
  EffectNode(Effect& effect, float start, float end) : effect_(&effect), start_(start), end_(end) {}

  // Appends without any check; the script refuses links that would loop.
  void addChild(EffectNode& node) { children_.push_back(&node); }

  float getStart() const { return start_; }
  float getEnd() const { return end_; }
  Effect& effect() const { return *effect_; }
  const std::vector<EffectNode*>& children() const { return children_; }

  // time is in the parent's local time (the demo time for the root). The node
  // does not test its own window: whoever calls it has done that.
  void render(float time);

 private:
  Effect* effect_;                     // not owned, never null
  std::vector<EffectNode*> children_;  // not owned, drawn in list order
  float start_;                        // seconds, parent's local time
  float end_;                          // seconds, parent's local time
};

}  // namespace kelpa
