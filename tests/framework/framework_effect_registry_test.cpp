/*
 * Checks that EffectRegistry builds a fresh, independent plain Effect by default and creates
 * registered types only by their exact name. Each failed name is reported on standard error, with
 * the message cut to 63 characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/effect_registry.h"
#include "support/recording_effect.h"

namespace kelpa {
namespace {

TEST(EffectRegistry, PlainEffectAlwaysAvailableAndEachCreateIsNew) {
  EffectRegistry registry;
  std::unique_ptr<Effect> a = registry.create("Effect");
  std::unique_ptr<Effect> b = registry.create("Effect");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Two separate objects: a parameter set on one leaves the other's table empty.
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->typeName(), "Effect");
  a->setIntParameter("x", 1);
  EXPECT_EQ(b->intParameters().count(), 0);
}

TEST(EffectRegistry, ExactNamesOnlyAndTheFirstOfTwoPrototypesWins) {
  std::vector<std::string> log;
  EffectRegistry registry;
  registry.addPrototype(std::make_unique<test::RecordingEffect>("FxLayers", "one", &log));
  registry.addPrototype(std::make_unique<test::RecordingEffect>("FxLayers", "two", &log));
  std::unique_ptr<Effect> made = registry.create("FxLayers");
  ASSERT_NE(made, nullptr);
  made->init();
  EXPECT_EQ(log, std::vector<std::string>{"init FxLayers"});

  testing::internal::CaptureStderr();
  // Names differing by case, by a letter or by a trailing space, the empty name and an
  // unregistered type all fail, each with its own message.
  for (const char* name : {"fxlayers", "FxLayer", "FxLayers ", "", "FxRenderKelpa"}) {
    EXPECT_EQ(registry.create(name), nullptr) << name;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Effect fxlayers could not be created!\n"
            "Effect FxLayer could not be created!\n"
            "Effect FxLayers  could not be created!\n"
            "Effect  could not be created!\n"
            "Effect FxRenderKelpa could not be created!\n");
}

TEST(EffectRegistry, FailureMessageIsCutAt63Characters) {
  EffectRegistry registry;
  const std::string fits(34, 'a');  // 7 + 34 + 22 = 63
  const std::string longer(35, 'b');
  const std::string huge(5000, 'c');
  testing::internal::CaptureStderr();
  registry.create(fits);
  registry.create(longer);
  registry.create(huge);
  // With 35 characters the 64-character text loses its final '!'. With 5000, only 'Effect ' and 56
  // characters remain, and the line feed is still added after the cut.
  const std::string expected = "Effect " + fits + " could not be created!\n" + "Effect " + longer +
                               " could not be created\n" + "Effect " + std::string(56, 'c') + "\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
}

}  // namespace
}  // namespace kelpa
