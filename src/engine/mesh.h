#pragma once

// Indexed triangle meshes with texture layers, and the renderer that draws a
// mesh hierarchy lit, with vertex arrays, 20 units in front of the eye.

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/vec.h"

namespace kelpa {

class Texture;

// Three vertex indices of one triangle.
using Polygon = std::array<std::int32_t, 3>;

// One texture applied to a mesh.
struct TextureLayer {
  Texture* texture = nullptr;  // not owned; supplies the GL name and the filters
  int envMode = GL_MODULATE;   // GL_TEXTURE_ENV_MODE, such as GL_DECAL
  int texGen = 1;              // 3 = eye linear, 4 = object linear, other = sphere map
};

// The layers of a mesh in drawing order. Only the first two get texture units
// of their own; later ones all land on unit 1.
class TextureLayerList {
 public:
  void add(const TextureLayer& layer) { layers_.push_back(layer); }
  std::size_t size() const { return layers_.size(); }
  bool empty() const { return layers_.empty(); }
  const TextureLayer& operator[](std::size_t i) const { return layers_[i]; }

  int flags = 0;  // bit 0: the whole mesh is blended additively (GL_ONE, GL_ONE)

 private:
  std::vector<TextureLayer> layers_;
};

// Replacement positions for drawing a mesh, kept up to date by whoever owns
// the source. Drawing uses them only when there are at least as many as the
// mesh has vertices.
class VertexSource {
 public:
  virtual ~VertexSource() = default;
  virtual const Vec3* outputVertices() const = 0;
  virtual int outputCount() const = 0;
};

// A mesh of fixed vertex and triangle counts. Prints its construction line.
class OBject {
 public:
  OBject(int vertexCount, int polygonCount, int tag);
  OBject(const OBject&) = delete;
  OBject& operator=(const OBject&) = delete;

  // Both print "trying to set value of Vertex out of bounds!\n" to standard
  // error and store nothing when the index is outside the array.
  void setVertex(int index, float x, float y, float z);
  void setPolygon(int index, int a, int b, int c);

  // The arrays; a null one is reported on standard error before it is returned.
  Vec3* getVertices();
  Vec3* getVertexNormals();
  const Polygon* getPolygons();
  const Vec3* getFaceNormals() const { return faceNormals_.get(); }

  // Face normals (v[a] - v[b]) x (v[a] - v[c]), not normalised; each vertex
  // normal is the normalised sum, in triangle order, of the face normals of the
  // triangles naming it (once per triangle). Linear in vertices + triangles.
  // Triangles with indices outside the vertices get a zero face normal and
  // add to no vertex.
  void computeNormals();

  int getVertexCount() const { return vertexCount_; }
  int getPolygonCount() const { return polygonCount_; }
  TextureLayerList* getTextureLayers() { return textureLayers_.get(); }

  // Children are owned by their parent; a null child is ignored.
  void addChild(std::unique_ptr<OBject> child);
  // Null when i is not below the number of children.
  OBject* getChild(unsigned i) const;
  unsigned getChildCount() const { return static_cast<unsigned>(children_.size()); }

  void setVertexOverride(VertexSource* source) { vertexOverride_ = source; }
  VertexSource* getVertexOverride() const { return vertexOverride_; }

  // True when every triangle names vertices inside the mesh.
  bool polygonsValid() const { return invalidPolygons_ == 0; }

  Vec3 position{0.0f, 0.0f, 0.0f};  // translation when drawn
  Vec3 rotation{0.0f, 0.0f, 0.0f};  // degrees about x, then y, then z
  Vec3 scale{1.0f, 1.0f, 1.0f};     // per axis
  int tag;                          // stored unchanged; nothing reads it

 private:
  bool validPolygon(const Polygon& p) const;

  std::vector<std::unique_ptr<OBject>> children_;
  std::unique_ptr<Vec3[]> vertices_;
  std::unique_ptr<Vec3[]> vertexNormals_;
  std::unique_ptr<Vec3[]> faceNormals_;
  std::unique_ptr<Polygon[]> polygons_;
  std::unique_ptr<TextureLayerList> textureLayers_;
  int vertexCount_;
  int polygonCount_;
  VertexSource* vertexOverride_ = nullptr;  // not owned
  int invalidPolygons_ = 0;                 // triangles naming a vertex outside the mesh
  bool warnedInvalid_ = false;              // the skip warning is printed once

  friend class SceneRenderer;
};

// Names the root object to draw (not owned).
class Scene {
 public:
  explicit Scene(OBject* root) : root_(root) {}
  void setRoot(OBject* root) { root_ = root; }
  OBject* getRoot() const { return root_; }

 private:
  OBject* root_;
};

class SceneRenderer {
 public:
  // Loads the multitexture entry points; prints "bajs, extensions failade.\n"
  // to standard output when some are missing, and goes on.
  SceneRenderer();

  void setClearColour(std::uint8_t flag) { clearColour_ = flag; }
  std::uint8_t getClearColour() const { return clearColour_; }

  // Camera, light 0, depth (and maybe colour) clear, then the root object and
  // its children 20 units in front of the eye.
  void render(const Scene* scene);
  // One object in the scene's frame, then its children, each in the same
  // frame: children do not inherit their parent's transform. A mesh whose
  // triangles name vertices it does not have is not drawn (warned once);
  // its children still are.
  void renderObject(OBject* object);

 private:
  std::uint8_t clearColour_ = 0;  // 1: drawing a scene clears the colour buffer too
};

}  // namespace kelpa
