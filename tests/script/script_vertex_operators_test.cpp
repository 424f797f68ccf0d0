/*
 * Checks the list of vertex operators and what each does to a point. The list holds eight
 * operators in a fixed order and finds them only by exact name. The parameterless operators are
 * compared bit for bit with a long double model that rounds to float wherever the operator keeps a
 * float, and their scale factors are checked against the ranges that sin and cos allow. Translate
 * and scale read their amounts from string parameters looked up by name and type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "script/vertex_operators.h"

namespace kelpa {
namespace {

using LD = long double;

// Independent model of p / |p| in long double, each component stored as float.
Vec3 refNormal(float x, float y, float z) {
  // The length is taken in long double. A zero point gives 0/0, so every component is NaN, as the
  // normalize case expects.
  const LD len = std::sqrt(LD(x) * x + LD(y) * y + LD(z) * z);
  return {float(x / len), float(y / len), float(z / len)};
}

Vec3 refScaled(const Vec3& v, LD k) {
  // The factor is rounded to float before the three float products, matching the rounding the
  // operator keeps.
  const float kf = float(k);
  return {v.x * kf, v.y * kf, v.z * kf};
}

Vec3 reference(const std::string& name, float x, float y, float z) {
  const Vec3 n = refNormal(x, y, z);
  if (name == "normalize") return n;
  // For a unit normal the factor cos + sin + 4 lies in 2..6; at (1, 0, 0) it is 1 + sin(8) + 4,
  // about 5.989358.
  if (name == "muppup") return refScaled(n, std::cos(6.5L * n.y) + std::sin(8.0L * n.x) + 4.0L);
  if (name == "muppup2") {
    return refScaled(n, (std::cos(16.0L * n.y) + std::sin(28.0L * n.x)) * 0.042L + 1.0L);
  }
  if (name == "muppup3") {
    // muppup3 scales the raw point, not its normal, so its range check divides by the point's
    // length.
    return refScaled({x, y, z}, (std::sin(8.0L * x) + std::cos(6.5L * y) + 4.0L) * 0.5L);
  }
  if (name == "muppup4") {
    const LD a = std::atan2(LD(n.z), LD(n.x));
    const LD b = std::atan2(LD(n.y), LD(n.z));
    return refScaled(n, ((std::cos(6.5L * a) + std::sin(8.0L * b)) * 0.4L + 8.0L) * 0.5L);
  }
  // Of the names tested here, only rotate reaches this line, and it leaves the point unchanged.
  return {x, y, z};  // rotate
}

TEST(VertexOperatorList, HoldsTheEightOperatorsInOrderAndFindsByExactName) {
  VertexOperatorList list;
  const std::vector<std::string> names = {"translate", "rotate",  "scale",   "normalize",
                                          "muppup",    "muppup2", "muppup3", "muppup4"};
  ASSERT_EQ(list.operators().size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(list.operators()[i]->name(), names[i]);
    EXPECT_EQ(list.find(names[i]), list.operators()[i].get());
  }
  EXPECT_EQ(list.find("muppup2"), list.operators()[5].get());
  // Prefixes, extensions, a case change and a trailing space all miss, so find compares whole
  // names exactly.
  for (const char* absent : {"Muppup2", "muppup5", "muppup22", "muppu", "", "normalize "}) {
    EXPECT_EQ(list.find(absent), nullptr) << absent;
  }
}

TEST(VertexOperator, WorkedPoints) {
  VertexOperatorList list;
  EXPECT_EQ(list.find("rotate")->apply(1, 2, 3), Vec3(1, 2, 3));
  EXPECT_EQ(list.find("translate")->apply(1, -2, 3.5f), Vec3(1, -2, 3.5f));
  // With no parameters every amount reads as 0, so scale multiplies by zero and -2 becomes -0.
  EXPECT_EQ(list.find("scale")->apply(1, -2, 3.5f), Vec3(0, -0.0f, 0));
  EXPECT_EQ(list.find("normalize")->apply(3, 0, 4), Vec3(0.6f, 0, 0.8f));
  EXPECT_EQ(list.find("muppup3")->apply(0, 0, 1), Vec3(0, 0, 2.5f));

  const Vec3 m = list.find("muppup")->apply(1, 0, 0);
  EXPECT_NEAR(m.x, 5.989358f, 1e-5f);
  EXPECT_EQ(m.y, 0.0f);
  EXPECT_EQ(m.z, 0.0f);

  const Vec3 zero = list.find("normalize")->apply(0, 0, 0);
  EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

// Each result must be the float rounding of the long double model: the length
// and the factor in wide precision, the factor rounded to float before the product.
TEST(VertexOperator, MatchesTheWidePrecisionModelBitForBit) {
  VertexOperatorList list;
  const std::vector<Vec3> points = {
      {1, 0, 0},        {0.3f, -0.7f, 0.2f}, {-2.5f, 1.25f, 4},
      {0.01f, 5, -3},   {7, 7, 7},           {-0.123f, 0.456f, -0.789f},
      {100, -0.5f, 33}, {0, 1, 0},           {0.577f, 0.577f, -0.577f}};
  // translate and scale are left out because their results depend on parameters.
  for (const char* name : {"rotate", "normalize", "muppup", "muppup2", "muppup3", "muppup4"}) {
    const VertexOperator* op = list.find(name);
    ASSERT_NE(op, nullptr);
    for (const Vec3& p : points) {
      const Vec3 got = op->apply(p.x, p.y, p.z);
      const Vec3 want = reference(name, p.x, p.y, p.z);
      EXPECT_EQ(got, want) << name << " of (" << p.x << ", " << p.y << ", " << p.z << ") gave ("
                           << got.x << ", " << got.y << ", " << got.z << ")";
    }
  }
}

TEST(VertexOperator, FactorsStayInTheirRanges) {
  VertexOperatorList list;
  struct Range {
    const char* name;
    float low, high;
    bool raw;
  };
  // The bounds follow from sin and cos lying in -1..1: muppup2 is 1 ± 2 × 0.042, and muppup4 is (8
  // ± 0.8) × 0.5.
  const Range ranges[] = {{"muppup", 2.0f, 6.0f, false},
                          {"muppup2", 0.916f, 1.084f, false},
                          {"muppup3", 1.0f, 3.0f, true},
                          {"muppup4", 3.6f, 4.4f, false}};
  for (const Range& r : ranges) {
    const VertexOperator* op = list.find(r.name);
    for (int i = 1; i < 200; ++i) {
      const Vec3 p(std::sin(i * 1.7f) * 3, std::cos(i * 0.9f) * 2, std::sin(i * 0.31f) + 0.5f);
      const Vec3 q = op->apply(p.x, p.y, p.z);
      const float factor = q.length() / (r.raw ? p.length() : 1.0f);
      EXPECT_GE(factor, r.low - 1e-5f) << r.name;
      EXPECT_LE(factor, r.high + 1e-5f) << r.name;
    }
  }
}

TEST(VertexOperator, ParametersAreFoundByTypeAndNameAndReadLikeAtof) {
  VertexOperatorList list;
  // find returns a const pointer; the cast lets the test set parameters on the operator the list
  // owns.
  auto& translate = const_cast<VertexOperator&>(*list.find("translate"));
  translate.parameters = {{"x", "Int", "9"},
                          {"x", "Float", "1.5"},
                          {"x", "Float", "2.5"},
                          {"y", "Float", "-0.25abc"},
                          {"Z", "Float", "4"}};
  // With two Float entries for x, the first wins. Name and type must both match, with exact case.
  EXPECT_EQ(translate.findParameter("x", "Float"), "1.5");
  EXPECT_EQ(translate.findParameter("x", "Int"), "9");
  EXPECT_EQ(translate.findParameter("z", "Float"), "");
  EXPECT_EQ(translate.findParameter("x", "float"), "");
  EXPECT_EQ(translate.readFloat("x"), 1.5f);
  EXPECT_EQ(translate.readFloat("y"), -0.25f);
  EXPECT_EQ(translate.readFloat("z"), 0.0f);
  // Translate adds the Float amounts: x is 1 + 1.5, y is 1 - 0.25, and the absent z adds 0.
  EXPECT_EQ(translate.apply(1, 1, 1), Vec3(2.5f, 0.75f, 1));

  auto& scale = const_cast<VertexOperator&>(*list.find("scale"));
  scale.parameters = {{"x", "Float", "2"}, {"y", "Float", "0.1"}, {"z", "Float", "-3"}};
  EXPECT_EQ(scale.apply(3, 10, 1), Vec3(6, 10 * 0.1f, -3));
}

}  // namespace
}  // namespace kelpa
