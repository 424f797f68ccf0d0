#include "framework/effect_node.h"

#include "framework/effect.h"

namespace kelpa {

bool inRange(float low, float value, float high) { return low <= value && value <= high; }

void EffectNode::render(float time) {
  const float local = time - start_;
  for (size_t i = 0; i < children_.size(); ++i) {
    EffectNode& child = *children_[i];
    if (inRange(child.start_, local, child.end_)) child.render(local);
  }
  // The effect sees its window and the time in one frame: the parent's.
  effect_->setStart(start_);
  effect_->setEnd(end_);
  effect_->setTime(time);
  effect_->render();
}

}  // namespace kelpa
