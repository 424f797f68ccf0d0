/*
 * Checks OBject, the mesh type: what its constructor sets and prints, how its vertex and triangle
 * setters reject bad indices, how children are kept, and how computeNormals builds face and vertex
 * normals. Normals are checked twice: against hand-worked numbers for a small mesh, and bit for
 * bit against test::naiveNormals on a generated tube and a seeded random mesh. polygonsValid is
 * followed as triangles are set to name vertices that do and do not exist.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "effects/mesh_generator.h"
#include "engine/mesh.h"
#include "support/naive_mesh.h"

namespace kelpa {
namespace {

// Printed on standard output when an OBject is built, so tests that build meshes either compare it
// or swallow it.
constexpr const char* kHello = "hej hej, jag \xE4r h\xE4r! ho ho ha ha\n";
constexpr const char* kOutOfBounds = "trying to set value of Vertex out of bounds!\n";

// Compares raw bytes rather than values, so two NaNs with the same bits count as equal while +0
// and -0 differ; the mesh's normals must come out bit for bit the same as the reference scan's.
bool sameBits(const Vec3* a, const Vec3* b, int n) {
  return std::memcmp(a, b, sizeof(Vec3) * static_cast<std::size_t>(n)) == 0;
}

TEST(OBjectTest, StartsAtDefaultsAndSaysHello) {
  testing::internal::CaptureStdout();
  OBject o(5, 2, 77);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kHello);
  EXPECT_EQ(o.position, Vec3(0, 0, 0));
  EXPECT_EQ(o.rotation, Vec3(0, 0, 0));
  EXPECT_EQ(o.scale, Vec3(1, 1, 1));
  EXPECT_EQ(o.tag, 77);
  EXPECT_EQ(o.getVertexCount(), 5);
  EXPECT_EQ(o.getPolygonCount(), 2);
  EXPECT_EQ(o.getVertexOverride(), nullptr);
  ASSERT_NE(o.getTextureLayers(), nullptr);
  EXPECT_TRUE(o.getTextureLayers()->empty());
  EXPECT_EQ(o.getTextureLayers()->flags, 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(o.getVertices()[i], Vec3());
    EXPECT_EQ(o.getVertexNormals()[i], Vec3());
  }
  EXPECT_EQ(o.getChildCount(), 0u);
  EXPECT_EQ(o.getChild(0), nullptr);
}

// Three vertices take indices 0 to 2 and two triangles take 0 to 1. Each case below is one past
// either end, and each must print kOutOfBounds on standard error and leave the arrays as they were
// set.
TEST(OBjectTest, SettersRefuseIndicesOutsideTheirArrays) {
  OBject o(3, 2, 0);
  o.setVertex(2, 1, 2, 3);
  o.setPolygon(1, 2, 1, 0);
  EXPECT_EQ(o.getVertices()[2], Vec3(1, 2, 3));
  EXPECT_EQ(o.getPolygons()[1], (Polygon{2, 1, 0}));

  struct Case {
    bool vertex;
    int index;
  };
  for (const Case c : {Case{true, -1}, Case{true, 3}, Case{false, -1}, Case{false, 2}}) {
    testing::internal::CaptureStderr();
    if (c.vertex) {
      o.setVertex(c.index, 9, 9, 9);
    } else {
      o.setPolygon(c.index, 0, 0, 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kOutOfBounds) << c.vertex << c.index;
  }
  for (int i = 0; i < 2; ++i) EXPECT_EQ(o.getVertices()[i], Vec3());
  EXPECT_EQ(o.getVertices()[2], Vec3(1, 2, 3));
  EXPECT_EQ(o.getPolygons()[1], (Polygon{2, 1, 0}));
}

TEST(OBjectTest, ChildrenKeepTheirOrder) {
  OBject parent(1, 0, 0);
  auto a = std::make_unique<OBject>(1, 0, 1);
  auto b = std::make_unique<OBject>(1, 0, 2);
  OBject* pa = a.get();
  OBject* pb = b.get();
  parent.addChild(std::move(a));
  // A null child is dropped: the count stays at 2 and the second real child takes index 1.
  parent.addChild(nullptr);
  parent.addChild(std::move(b));
  EXPECT_EQ(parent.getChildCount(), 2u);
  EXPECT_EQ(parent.getChild(0), pa);
  EXPECT_EQ(parent.getChild(1), pb);
  EXPECT_EQ(parent.getChild(2), nullptr);
}

TEST(OBjectTest, QuadNormalsSumBothFacesAtTheSharedEdge) {
  // Two triangles of different size and slope sharing the edge 0-2.
  OBject o(4, 2, 0);
  o.setVertex(0, 0, 0, 0);
  o.setVertex(1, 0, 2, 0);
  o.setVertex(2, 2, 2, 0);
  o.setVertex(3, 1, 0, 1);
  o.setPolygon(0, 0, 1, 2);
  o.setPolygon(1, 0, 2, 3);
  o.computeNormals();
  // (v0 - v1) x (v0 - v2) and (v0 - v2) x (v0 - v3), not normalised.
  EXPECT_EQ(o.getFaceNormals()[0], Vec3(0, 0, -4));
  EXPECT_EQ(o.getFaceNormals()[1], Vec3(2, -2, -2));
  // Vertices 0 and 2 lie on both faces, so their normal is (0,0,-4) + (2,-2,-2) = (2,-2,-6) over
  // its length sqrt(44). Vertex 1 has only face 0, giving (0,0,-1), and vertex 3 has only face 1,
  // giving (2,-2,-2) over sqrt(12).
  const float k = 1.0f / std::sqrt(44.0f);
  const float r = 2.0f / std::sqrt(12.0f);
  const Vec3 expected[] = {
      {2 * k, -2 * k, -6 * k}, {0, 0, -1}, {2 * k, -2 * k, -6 * k}, {r, -r, -r}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(o.getVertexNormals()[i].x, expected[i].x, 1e-6f) << i;
    EXPECT_NEAR(o.getVertexNormals()[i].y, expected[i].y, 1e-6f) << i;
    EXPECT_NEAR(o.getVertexNormals()[i].z, expected[i].z, 1e-6f) << i;
  }
}

TEST(OBjectTest, NormalsAreBitIdenticalToTheNaiveScan) {
  // The reshaped tube of the flying cylinder, and a random mesh with shared
  // vertices, repeated indices and one vertex no triangle names.
  MeshGenerator g;
  g.generateTube(10, 1, 64, 64);
  g.applyOperator("normalize");
  g.applyOperator("muppup2");
  g.applyOperator("muppup3");
  std::vector<std::unique_ptr<OBject>> meshes;
  meshes.push_back(g.createObject());

  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
  // Indices stop at 198, so vertex 199 is named by no triangle. Every seventh triangle repeats its
  // first index and so has a zero face normal.
  std::uniform_int_distribution<int> index(0, 198);
  auto random = std::make_unique<OBject>(200, 900, 0);
  for (int i = 0; i < 200; ++i) random->setVertex(i, coord(rng), coord(rng), coord(rng));
  for (int j = 0; j < 900; ++j) {
    const int a = index(rng);
    random->setPolygon(j, a, j % 7 == 0 ? a : index(rng), index(rng));
  }
  meshes.push_back(std::move(random));

  for (auto& m : meshes) {
    const int nv = m->getVertexCount(), np = m->getPolygonCount();
    std::vector<Vec3> faces(static_cast<std::size_t>(np)), normals(static_cast<std::size_t>(nv));
    test::naiveNormals(m->getVertices(), nv, m->getPolygons(), np, faces.data(), normals.data());
    m->computeNormals();
    EXPECT_TRUE(sameBits(m->getFaceNormals(), faces.data(), np));
    EXPECT_TRUE(sameBits(m->getVertexNormals(), normals.data(), nv));
  }
  // The unnamed vertex divides by a zero length.
  EXPECT_TRUE(std::isnan(meshes[1]->getVertexNormals()[199].x));
}

TEST(OBjectTest, TrianglesNamingMissingVerticesAreTrackedAndLeftOutOfNormals) {
  OBject o(3, 2, 0);
  EXPECT_TRUE(o.polygonsValid());
  o.setVertex(0, 0, 0, 0);
  o.setVertex(1, 0, 1, 0);
  o.setVertex(2, 1, 0, 0);
  o.setPolygon(0, 0, 1, 2);
  // Vertex 3 does not exist in a three-vertex mesh, so the mesh turns invalid. computeNormals then
  // leaves triangle 1's face normal at zero, and vertex 0 gets only triangle 0's (0,-1,0) x
  // (-1,0,0) = (0,0,-1).
  o.setPolygon(1, 0, 1, 3);
  EXPECT_FALSE(o.polygonsValid());
  o.computeNormals();
  EXPECT_EQ(o.getFaceNormals()[1], Vec3());
  EXPECT_EQ(o.getVertexNormals()[0], Vec3(0, 0, -1));
  // A negative index also counts as invalid, and writing a valid triangle over the bad one makes
  // the mesh valid again.
  o.setPolygon(1, 0, -1, 2);
  EXPECT_FALSE(o.polygonsValid());
  o.setPolygon(1, 2, 1, 0);
  EXPECT_TRUE(o.polygonsValid());

  // Without vertices the zeroed triangles name nothing that exists.
  OBject empty(0, 2, 0);
  EXPECT_FALSE(empty.polygonsValid());
  // Must run without reading any vertex, since the triangles' zero indices name none.
  empty.computeNormals();
  // Negative counts make empty arrays.
  OBject negative(-4, -1, 0);
  EXPECT_EQ(negative.getVertexCount(), 0);
  EXPECT_EQ(negative.getPolygonCount(), 0);
  EXPECT_TRUE(negative.polygonsValid());
}

}  // namespace
}  // namespace kelpa
