// The ten layer motions and their list.
#include <gtest/gtest.h>

#include "engine/motions.h"
#include "support/capture.h"

namespace kelpa::test {
namespace {

// Registration order. findMotion scans in this order, printing one comparison line per entry until
// it finds a match.
const char* const kOrder[] = {"velmora", "love",     "know",    "bitch", "exploding",
                              "teenage", "emotions", "parents", "creds", "looking"};

// Looks a motion up with its comparison lines swallowed, so callers can check other output
// cleanly.
const Motion* find(const MotionList& list, const char* name) {
  CaptureStdout();
  const Motion* m = list.findMotion(name);
  GetCapturedStdout();
  return m;
}

TEST(MotionList, RegistersTenInOrderAndSearchesAloud) {
  CaptureStdout();
  MotionList list;
  std::string expected;
  for (const char* name : kOrder) expected += std::string("added motion called ") + name + "\n";
  EXPECT_EQ(GetCapturedStdout(), expected);

  CaptureStdout();
  const Motion* looking = list.findMotion("looking");
  std::string comparisons;
  for (const char* name : kOrder) comparisons += std::string("comparing ") + name + " to looking\n";
  EXPECT_EQ(GetCapturedStdout(), comparisons);
  EXPECT_NE(looking, nullptr);

  CaptureStdout();
  const Motion* love = list.findMotion("love");
  // The scan stops at the first match: "love" is second, so only two lines are printed.
  EXPECT_EQ(GetCapturedStdout(), "comparing velmora to love\ncomparing love to love\n");
  EXPECT_NE(love, nullptr);
  EXPECT_NE(love, looking);

  // Case-sensitive: every entry is compared and none matches.
  CaptureStdout();
  EXPECT_EQ(list.findMotion("Love"), nullptr);
  const std::string out = GetCapturedStdout();
  // Ten newline-ended lines, one per registered motion, and the last one compares "looking", the
  // tenth entry.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 10);
  EXPECT_EQ(out.substr(out.rfind("comparing")), "comparing looking to Love\n");

  // A taken name is refused and the first motion stays.
  const Motion* teenage = find(list, "teenage");
  CaptureStdout();
  // A name already in the list is refused with a message on standard output, and findMotion still
  // returns the first motion under that name.
  list.addMotion(looking, "teenage");
  EXPECT_EQ(GetCapturedStdout(), "du \xE4r dum i huvet!!!\n");
  EXPECT_EQ(find(list, "teenage"), teenage);
}

struct Sample {
  const char* name;
  float t;
  Vec2 position;
  Vec2 size;
};

TEST(Motions, WorkedValues) {
  CaptureStdout();
  MotionList list;
  GetCapturedStdout();
  const float nan = std::nanf("");
  // Mirrors the exploding width: u = 2(t + 1) and width = max(22 - u^4, 2). At t = 0, u = 2 gives
  // 22 - 16 = 6. At t = 0.06, u = 2.12 gives about 22 - 20.2 = 1.8, which is held at 2.
  auto explodingWidth = [](float t) {
    const double u = 2 * (double{t} + 1);
    return static_cast<float>(std::max(22 - u * u * u * u, 2.0));
  };
  // Positions and sizes are compared exactly with EXPECT_EQ, so expected values are built from the
  // float inputs in double and then cast. For example, velmora at 6.2 s has x = 3.4 - 0.4 * 6.2,
  // about 0.92.
  const Sample samples[] = {
      {"velmora", 0.0f, {3.4f, -0.4f}, {0.5f * 1.3f, 1.0f * 1.3f}},
      {"velmora", 6.2f, {static_cast<float>(3.4 - 0.4 * double{6.2f}), -0.4f}, {0.65f, 1.3f}},
      {"love", 0.0f, {-7.0f, 0.2f}, {1.3f, 0.2f}},
      {"love", 5.0f, {static_cast<float>(1.2 * 5 - 7), 0.2f}, {1.3f, 0.2f}},
      {"know", 0.0f, {6.3f, 0.06f}, {1.0f * 1.24f, 0.077f * 1.24f}},
      {"know", 7.0f, {static_cast<float>(6.3 - 0.9 * 7), 0.06f}, {1.24f, 0.077f * 1.24f}},
      {"bitch", 0.0f, {0.0f, 0.0f}, {2.3f, 2.3f}},
      {"exploding", 0.0f, {0.0f, 0.3f}, {6.0f, 1.0f}},
      {"exploding", 0.0099f, {-0.01f, 0.3f}, {explodingWidth(0.0099f), 1.0f}},
      {"exploding", 0.015f, {0.01f, 0.3f}, {explodingWidth(0.015f), 1.0f}},
      {"exploding", 0.025f, {0.0f, 0.3f}, {explodingWidth(0.025f), 1.0f}},
      {"exploding", 0.06f, {0.0f, 0.3f}, {2.0f, 1.0f}},
      {"teenage", 0.0f, {0.0f, -12.0f}, {1.8f, 0.9f}},
      {"teenage", 3.0f, {0.0f, -0.1f}, {1.8f, 0.9f}},
      {"emotions", 0.0f, {8.0f, -0.4f}, {0.5f, 0.14f}},
      {"emotions", 10.0f, {0.3f, -0.4f}, {0.5f, 0.14f}},
      {"parents", 0.0f, {0.0f, -100.0f}, {1.5f, 0.6f}},
      {"parents", 100.0f, {0.0f, 0.02f}, {1.5f, 0.6f}},
      {"creds", 0.0f, {0.0f, -12.0f}, {1.24f, 0.32f}},
      {"creds", 1.7f, {0.0f, -0.1f}, {1.24f, 0.32f}},
      {"looking", 0.0f, {0.0f, 0.2f}, {15.8f, 0.38f * 15.8f}},
      {"looking", 1.9f, {0.0f, 0.2f}, {1.8f, 0.38f * 1.8f}},
      // Not-a-number times take the lower bounds.
      {"teenage", nan, {0.0f, -0.1f}, {1.8f, 0.9f}},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(s.t));
    const Motion* m = find(list, s.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->position(s.t), s.position);
    EXPECT_EQ(m->size(s.t), s.size);
  }
  // 0.38 x 15.8 = 6.004, checked here with a tolerance in addition to the exact comparison above.
  EXPECT_NEAR(find(list, "looking")->size(0.0f).y, 6.004f, 1e-5);
  // "bitch" pulses between 2.27 and 2.33.
  EXPECT_NEAR(find(list, "bitch")->size(0.1f).x, 2.3 + 0.03 * std::sin(60 * double{0.1f}), 1e-6);
}

// From 6.3 s on, "velmora" trembles within 0.876 to 0.884.
TEST(Motions, VelmoraTremblesAfterSlidingIn) {
  CaptureStdout();
  MotionList list;
  const Motion* velmora = list.findMotion("velmora");
  GetCapturedStdout();
  float low = 1, high = 0;
  // Samples whole seconds from 6.3 s to 2005.3 s. low starts above the range and high below it, so
  // the first sample sets both, and EXPECT_LT proves the position actually moves.
  for (int i = 0; i < 2000; ++i) {
    const float x = velmora->position(6.3f + static_cast<float>(i)).x;
    low = std::min(low, x);
    high = std::max(high, x);
  }
  EXPECT_GE(low, 0.876f);
  EXPECT_LE(high, 0.884f);
  EXPECT_LT(low, high);
}

}  // namespace
}  // namespace kelpa::test
