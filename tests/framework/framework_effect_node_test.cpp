/*
 * Checks the inclusive range test inRange and the drawing order of EffectNode trees. The fixture
 * owns every RecordingEffect and node, and each effect appends its label, the drawing node's
 * window and the time it got to one log, so a frame can be compared as a list. The trees show
 * children drawn before their parent, and each child given its parent's time minus the parent's
 * start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/effect_node.h"
#include "support/recording_effect.h"

namespace kelpa {
namespace {

using test::RecordingEffect;
using Log = std::vector<std::string>;

// Each case is a low, value, high triple: both ends count, a reversed range holds nothing, and NaN
// in any position gives false.
TEST(InRange, BothEndsInclusiveSinglePrecisionAndNaNIsFalse) {
  struct Case {
    float low, value, high;
    bool expected;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {0, 0, 1, true},
      {0, 1, 1, true},
      {0, 0.5f, 1, true},
      {0, -0.0f, 1, true},
      {0, 1.0001f, 1, false},
      {2, 2, 2, true},
      {2, 1.9999f, 2, false},
      {3, 2.5f, 2, false},
      {nan, 0, 1, false},
      {0, nan, 1, false},
      {0, 0, nan, false},
      {-INFINITY, 5, INFINITY, true},
      // 0.1 as a double lies below its float rounding: single precision decides.
      {0.1f, static_cast<float>(0.1), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " " << c.value << " " << c.high);
    EXPECT_EQ(inRange(c.low, c.value, c.high), c.expected);
  }
}

// Effects and nodes sit behind unique_ptr, so references handed out by node() stay valid as the
// vectors grow. nodes_ is declared last, so nodes are destroyed before the effects they refer to.
class TreeTest : public testing::Test {
 protected:
  EffectNode& node(const std::string& label, float start, float end) {
    effects_.push_back(std::make_unique<RecordingEffect>("Effect", label, &log_));
    nodes_.push_back(std::make_unique<EffectNode>(*effects_.back(), start, end));
    return *nodes_.back();
  }
  Log renderAt(EffectNode& root, float time) {
    log_.clear();
    root.render(time);
    return log_;
  }

  Log log_;
  std::vector<std::unique_ptr<RecordingEffect>> effects_;
  std::vector<std::unique_ptr<EffectNode>> nodes_;
};

TEST_F(TreeTest, WorkedExampleChildrenFirstWithTheParentsTime) {
  EffectNode& root = node("root", 0, 100);
  EffectNode& a = node("A", 10, 20);
  EffectNode& b = node("B", 2, 4);
  root.addChild(a);
  a.addChild(b);
  EXPECT_EQ(renderAt(root, 15), (Log{"A 10 20 15", "root 0 100 15"}));
  // At 13, A passes 13 - 10 = 3 to B, inside B's 2..4. At 15, B would get 5 and stays silent.
  EXPECT_EQ(renderAt(root, 13), (Log{"B 2 4 3", "A 10 20 13", "root 0 100 13"}));
  // Edges of the windows are inside.
  EXPECT_EQ(renderAt(root, 12), (Log{"B 2 4 2", "A 10 20 12", "root 0 100 12"}));
  EXPECT_EQ(renderAt(root, 20), (Log{"A 10 20 20", "root 0 100 20"}));
  EXPECT_EQ(renderAt(root, 9.5f), (Log{"root 0 100 9.5"}));
}

TEST_F(TreeTest, EmptyAndReversedWindowsAndLinkOrder) {
  EffectNode& root = node("root", 0, 100);
  EffectNode& point = node("point", 5, 5);
  EffectNode& reversed = node("reversed", 6, 4);
  EffectNode& first = node("first", 0, 10);
  EffectNode& second = node("second", 3, 8);
  root.addChild(point);
  root.addChild(reversed);
  root.addChild(first);
  root.addChild(second);
  // Time 5 hits the one-point window 5..5, the reversed window 6..4 never draws, and siblings come
  // in link order.
  EXPECT_EQ(renderAt(root, 5),
            (Log{"point 5 5 5", "first 0 10 5", "second 3 8 5", "root 0 100 5"}));
  EXPECT_EQ(renderAt(root, 4.5f), (Log{"first 0 10 4.5", "second 3 8 4.5", "root 0 100 4.5"}));
}

TEST_F(TreeTest, SharedNodeAndSharedEffectUseTheCurrentParentsTime) {
  EffectNode& root = node("root", 0, 100);
  EffectNode& left = node("left", 10, 50);
  EffectNode& right = node("right", 20, 50);
  EffectNode& shared = node("shared", 0, 5);
  root.addChild(left);
  root.addChild(right);
  left.addChild(shared);
  right.addChild(shared);
  right.addChild(shared);  // linked twice: drawn twice
  // At 22, left passes 12, outside shared's 0..5, while right passes 22 - 20 = 2 to both of its
  // links.
  EXPECT_EQ(renderAt(root, 22), (Log{"left 10 50 22", "shared 0 5 2", "shared 0 5 2",
                                     "right 20 50 22", "root 0 100 22"}));
  EXPECT_EQ(renderAt(root, 13), (Log{"shared 0 5 3", "left 10 50 13", "root 0 100 13"}));

  // One effect shown by two nodes gets each node's own window.
  EffectNode other(root.effect(), 1, 2);
  EffectNode holder(*effects_[1], 0, 10);
  holder.addChild(other);
  // holder passes 1.5 to other, inside 1..2, and the root's effect logs other's window 1..2 rather
  // than 0..100.
  EXPECT_EQ(renderAt(holder, 1.5f), (Log{"root 1 2 1.5", "left 0 10 1.5"}));
}

}  // namespace
}  // namespace kelpa
