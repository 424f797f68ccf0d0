/*
 * Checks MeshGenerator's tube building, welding, reshaping, object export and immediate drawing
 * against counts and positions worked out by hand. A tube of S segments and K stacks stores 4·S·K
 * cell vertices, column by column, then a top and a bottom centre. Its triangles also come column
 * by column: two per cell, then one cap at each end. Later tubes append to the same lists, with
 * their indices offset by the vertex count already there. weld rewrites only triangle indices, and
 * the draw test relies on a spin value shared by all generators.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "effects/mesh_generator.h"
#include "support/gl_test.h"
#include "support/naive_mesh.h"

namespace kelpa {
namespace {

// One tube's inputs and its expected list sizes. Vertices are 4 × segments × stacks plus 2
// centres, and triangles are segments × (2 × stacks + 2); for 16 × 4 that gives 258 and 160.
struct TubeCase {
  float length, radius;
  int segments, stacks;
  std::size_t vertices, triangles;
};

TEST(MeshGeneratorTest, TubeCountsFollowSegmentsAndStacks) {
  const TubeCase cases[] = {
      {5, 3, 16, 4, 258, 160},
      {10, 1, 64, 64, 16386, 8320},
      {12, 12, 4, 1, 18, 16},
      {6, 0.4f, 32, 32, 4098, 2112},
  };
  for (const TubeCase& c : cases) {
    MeshGenerator g;
    g.generateTube(c.length, c.radius, c.segments, c.stacks);
    EXPECT_EQ(g.vertices().size(), c.vertices) << c.segments << "x" << c.stacks;
    EXPECT_EQ(g.triangles().size(), c.triangles) << c.segments << "x" << c.stacks;
  }
}

TEST(MeshGeneratorTest, FourSegmentsMakeASquarePrismWithCornersOnTheAxes) {
  MeshGenerator g;
  // With four segments and one stack, each column holds vertices 4h to 4h + 3, and the cell
  // vertices end at 15.
  g.generateTube(12, 12, 4, 1);
  const auto& v = g.vertices();
  // The A corner of each column, at the top: angles 0, 90, 180, 270 degrees.
  const Vec3 corners[] = {{12, 0, 6}, {0, 12, 6}, {-12, 0, 6}, {0, -12, 6}};
  for (int h = 0; h < 4; ++h) {
    EXPECT_NEAR(v[4 * h].x, corners[h].x, 1e-4) << h;
    EXPECT_NEAR(v[4 * h].y, corners[h].y, 1e-4) << h;
    EXPECT_EQ(v[4 * h].z, 6.0f);
    EXPECT_EQ(v[4 * h + 2].z, -6.0f);
  }
  // The last column closes on angle 0 exactly, whatever 6.28318 leaves over.
  EXPECT_EQ(v[13], v[0]);
  // The two centres come right after the 16 cell vertices, at z = ±length/2: top at 16, bottom at
  // 17.
  EXPECT_EQ(v[16], Vec3(0, 0, 6));
  EXPECT_EQ(v[17], Vec3(0, 0, -6));
}

TEST(MeshGeneratorTest, TubeKeepsCellOrderCapsAndWinding) {
  MeshGenerator g;
  g.generateTube(5, 3, 16, 4);
  const auto& v = g.vertices();
  const auto& t = g.triangles();
  // The comparisons below are exact, so the angle must be formed the same way: a float step
  // multiplied in double, and the cosine scaled by 3 before rounding to float.
  const float step = static_cast<float>(6.28318 / 16);
  const float dz = 5.0f / 4;
  // The top centre is 4 × 16 × 4 = 256 and the bottom centre is 257.
  const int centre = 4 * 16 * 4;
  for (int h = 0; h < 16; ++h) {
    const float ax = static_cast<float>(3.0f * std::cos(static_cast<double>(h) * step));
    for (int s = 0; s < 4; ++s) {
      // First vertex of cell s in column h, e.g. h = 2, s = 1 gives 4 × 9 = 36. n and n + 2 are
      // the A side's top and bottom; n + 1 and n + 3 are the B side's.
      const int n = 4 * (4 * h + s);
      EXPECT_EQ(v[n].x, ax);
      EXPECT_EQ(v[n].z, 2.5f - static_cast<float>(s * dz));
      EXPECT_EQ(v[n + 3].z, 2.5f - static_cast<float>((s + 1) * dz));
      // Each column owns 2 × 4 + 2 = 10 triangles: two per cell from the top down, then the caps
      // at offsets 8 and 9.
      const int j = h * 10 + 2 * s;
      EXPECT_EQ(t[j], (Polygon{n, n + 1, n + 2}));
      EXPECT_EQ(t[j + 1], (Polygon{n + 1, n + 3, n + 2}));
    }
    // The top cap joins the column's top B and A corners to the top centre, and the bottom cap
    // joins its last two vertices to the bottom centre.
    const int first = 16 * h, last = first + 15;
    EXPECT_EQ(t[h * 10 + 8], (Polygon{first + 1, first, centre}));
    EXPECT_EQ(t[h * 10 + 9], (Polygon{last - 1, last, centre + 1}));
  }
}

TEST(MeshGeneratorTest, DegenerateCountsGiveOnlyTheCentresAndLaterTubesCountFromTheirBase) {
  MeshGenerator none;
  // With no stacks there are no cells, so only the two centres are stored and no triangles.
  none.generateTube(4, 1, 8, 0);
  EXPECT_EQ(none.vertices().size(), 2u);
  EXPECT_TRUE(none.triangles().empty());
  // No segments also gives just the centres, and they are appended after the first call's two: the
  // lists are not cleared between calls.
  none.generateTube(4, 1, 0, 3);
  EXPECT_EQ(none.vertices().size(), 4u);

  MeshGenerator two;
  two.generateTube(12, 12, 4, 1);
  two.generateTube(12, 12, 4, 1);
  ASSERT_EQ(two.vertices().size(), 36u);
  ASSERT_EQ(two.triangles().size(), 32u);
  for (std::size_t j = 0; j < 16; ++j) {
    // Each index in the second tube equals its twin's index in the first tube plus 18, the first
    // tube's vertex count.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(two.triangles()[16 + j][k], two.triangles()[j][k] + 18);
  }
}

TEST(MeshGeneratorTest, WeldPointsAtTheHighestEarlierVertexOnceAndKeepsTheList) {
  MeshGenerator g;
  g.generateTube(12, 12, 4, 1);
  const auto before = g.vertices();
  g.weld();
  // weld leaves the vertex list as it was; only triangle indices change.
  EXPECT_EQ(g.vertices(), before);
  // Column 3 (vertices 12 to 15): its B side lies on column 0's A side (13 on
  // 0, 15 on 2), its A side on column 2's B side (12 on 9, 14 on 11).
  EXPECT_EQ(g.triangles()[12], (Polygon{9, 0, 11}));
  EXPECT_EQ(g.triangles()[13], (Polygon{0, 2, 11}));
  // The top cap of column 3 was (13, 12, 16): 13 becomes 0 and 12 becomes 9, and the centre stays.
  EXPECT_EQ(g.triangles()[14], (Polygon{0, 9, 16}));

  // With two stacks the point (12, 0, 0) exists four times: 2, 4, 27 and 29;
  // 29 points at 27, not on to 4 or 2. (0, -12, 0) is 19, 21, 26, 28 and
  // (0, -12, -6) is 23, 30.
  MeshGenerator chain;
  chain.generateTube(12, 12, 4, 2);
  chain.weld();
  // This triangle was (28, 29, 30). Each index maps to the highest earlier index at the same
  // position, and that index is not followed further.
  EXPECT_EQ(chain.triangles()[3 * 6 + 2], (Polygon{26, 27, 23}));  // column 3, second cell
}

TEST(MeshGeneratorTest, WeldMatchesTheNaiveScan) {
  struct Case {
    float length, radius;
    int segments, stacks;
    // Operator name applied before welding; an empty string means none.
    const char* op;
  };
  const Case cases[] = {
      {10, 1, 24, 24, "muppup3"},  // reshaped, shared edges
      {1e-9f, 1e-9f, 8, 3, ""},    // everything within the weld distance
      {4e-8f, 3, 16, 4, ""},       // stacks closer than one cell
      {8, 1e30f, 6, 2, ""},        // coordinates far beyond any integer cell index
      {0, 0, 3, 1, ""},            // all on the origin
  };
  for (const Case& c : cases) {
    MeshGenerator g;
    g.generateTube(c.length, c.radius, c.segments, c.stacks);
    if (*c.op) g.applyOperator(c.op);
    // The reference is computed from the lists before weld rewrites them.
    const auto expected = test::naiveWeld(g.vertices(), g.triangles());
    g.weld();
    EXPECT_EQ(g.triangles(), expected) << c.length << " " << c.radius;
  }
}

TEST(MeshGeneratorTest, ApplyOperatorReshapesEveryVertexAndIgnoresUnknownNames) {
  MeshGenerator g;
  g.generateTube(5, 3, 16, 4);
  g.applyOperator("normalize");
  EXPECT_EQ(g.operatorName(), "normalize");
  // normalize puts every vertex at length 1, within float rounding.
  for (const Vec3& v : g.vertices()) EXPECT_NEAR(v.length(), 1.0f, 1e-6f);

  const auto before = g.vertices();
  // Unknown names are reported on standard error, which is caught here so the message can be
  // checked.
  testing::internal::CaptureStderr();
  // Names match case-sensitively, so this name, which differs only in its first letter, changes
  // nothing.
  g.applyOperator("Normalize");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g.vertices(), before);
  // The name is stored even when no operator matches it.
  EXPECT_EQ(g.operatorName(), "Normalize");
  EXPECT_NE(err.find("Normalize"), std::string::npos);
}

TEST(MeshGeneratorTest, CreateObjectCopiesTheListsIntoIndependentMeshes) {
  MeshGenerator g;
  g.generateTube(12, 12, 4, 1);
  // Each createObject call writes the same greeting line to standard output once.
  testing::internal::CaptureStdout();
  auto a = g.createObject();
  auto b = g.createObject();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "hej hej, jag \xE4r h\xE4r! ho ho ha ha\n"
            "hej hej, jag \xE4r h\xE4r! ho ho ha ha\n");
  ASSERT_EQ(a->getVertexCount(), 18);
  ASSERT_EQ(a->getPolygonCount(), 16);
  // New objects start with tag 0.
  EXPECT_EQ(a->tag, 0);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(a->getVertices()[i], g.vertices()[i]);
  for (int j = 0; j < 16; ++j) EXPECT_EQ(a->getPolygons()[j], g.triangles()[j]);
  // Changing a vertex of one object leaves the other object's copy untouched.
  a->setVertex(0, 1, 2, 3);
  EXPECT_EQ(b->getVertices()[0], g.vertices()[0]);
}

using DrawImmediateTest = test::GlTest;

TEST_F(DrawImmediateTest, EachCallAdvancesTheSharedSpinAndRestoresTheMatrix) {
  MeshGenerator first, second;
  first.generateTube(5, 3, 16, 4);
  second.generateTube(5, 3, 16, 4);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1, 2, 3);
  // immediateSpin is shared by every generator, not kept per instance.
  const float before = immediateSpin();
  first.drawImmediate();
  // Each draw adds 0.1 to the shared value, whichever generator draws; the expected sums are
  // formed in float so they compare exactly.
  EXPECT_EQ(immediateSpin(), before + 0.1f);
  second.drawImmediate();
  EXPECT_EQ(immediateSpin(), (before + 0.1f) + 0.1f);

  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // Only the translation set before drawing remains, so the matrix changes made while drawing are
  // undone.
  EXPECT_EQ(m[12], 1.0f);
  EXPECT_EQ(m[13], 2.0f);
  EXPECT_EQ(m[14], 3.0f);
  // The tube fills the middle of the screen, lit.
  EXPECT_NE(pixel(320, 240), (test::Rgb{0, 0, 0}));
  // A corner pixel stays black.
  EXPECT_EQ(pixel(2, 2), (test::Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace kelpa
