/*
 * Checks that cloning a plain Effect gives a separate object of type Effect without the parameters
 * set on the original.
 */
#include <gtest/gtest.h>

#include "framework/effect.h"

namespace kelpa {
namespace {

TEST(Effect, PlainEffectClonesToAFreshInstanceWithoutParameters) {
  Effect original;
  original.setIntParameter("blending", 2);
  std::unique_ptr<Effect> copy = original.clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), &original);
  EXPECT_EQ(copy->typeName(), "Effect");
  EXPECT_EQ(copy->intParameters().count(), 0);
}

}  // namespace
}  // namespace kelpa
