// [SECTION] OBject   [SECTION] SceneRenderer
#include "engine/mesh.h"

#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include <cstdio>

#include "engine/engine_texture.h"
#include "engine/gl_extensions.h"

namespace kelpa {

// >>OBject

#if defined(__SSE2__)
namespace {
// {p[i0], p[i1], q[j0], q[j1]}
template <int i0, int i1, int j0, int j1>
__m128 pick(__m128 p, __m128 q) {
  return _mm_shuffle_ps(p, q, _MM_SHUFFLE(j1, j0, i1, i0));
}
}  // namespace
#endif

OBject::OBject(int vertexCount, int polygonCount, int tag)
    : tag(tag), vertexCount_(std::max(vertexCount, 0)), polygonCount_(std::max(polygonCount, 0)) {
  // Value-initialised: positions and normals start at (0, 0, 0), triangles at
  // (0, 0, 0), which is valid as soon as the mesh has a vertex.
  vertices_ = std::make_unique<Vec3[]>(static_cast<std::size_t>(vertexCount_));
  vertexNormals_ = std::make_unique<Vec3[]>(static_cast<std::size_t>(vertexCount_));
  faceNormals_ = std::make_unique<Vec3[]>(static_cast<std::size_t>(polygonCount_));
  polygons_ = std::make_unique<Polygon[]>(static_cast<std::size_t>(polygonCount_));
  textureLayers_ = std::make_unique<TextureLayerList>();
  invalidPolygons_ = vertexCount_ == 0 ? polygonCount_ : 0;
  std::fputs("hej hej, jag \xE4r h\xE4r! ho ho ha ha\n", stdout);
}

void OBject::setVertex(int index, float x, float y, float z) {
  if (index < 0 || index >= vertexCount_) {
    std::fputs("trying to set value of Vertex out of bounds!\n", stderr);
    return;
  }
  vertices_[index] = Vec3(x, y, z);
}

bool OBject::validPolygon(const Polygon& p) const {
  return std::all_of(p.begin(), p.end(),
                     [&](std::int32_t v) { return v >= 0 && v < vertexCount_; });
}

void OBject::setPolygon(int index, int a, int b, int c) {
  if (index < 0 || index >= polygonCount_) {
    std::fputs("trying to set value of Vertex out of bounds!\n", stderr);
    return;
  }
  const Polygon next{a, b, c};
  invalidPolygons_ += (validPolygon(polygons_[index]) ? 0 : -1) + (validPolygon(next) ? 0 : 1);
  polygons_[index] = next;
}

Vec3* OBject::getVertices() {
  if (!vertices_) std::fputs("WARNING: returning NULL value from OBject::getVertices()!\n", stderr);
  return vertices_.get();
}

Vec3* OBject::getVertexNormals() {
  if (!vertexNormals_) {
    std::fputs("WARNING: returning NULL value from OBject::getVertexNormals()!\n", stderr);
  }
  return vertexNormals_.get();
}

const Polygon* OBject::getPolygons() {
  if (!polygons_) std::fputs("WARNING: returning NULL value from OBject::getPolygons()!\n", stderr);
  return polygons_.get();
}

void OBject::computeNormals() {
  // Local restrict pointers: the sums never alias the positions, so these
  // loops need not reload them after every store.
  const Vec3* __restrict v = vertices_.get();
  Vec3* __restrict normals = vertexNormals_.get();
  Vec3* __restrict faces = faceNormals_.get();
  const Polygon* __restrict polygons = polygons_.get();
  const std::uint32_t count = static_cast<std::uint32_t>(vertexCount_);
  for (std::uint32_t i = 0; i < count; ++i) normals[i] = Vec3();
  // Scattering each face normal onto its vertices in triangle order adds, per
  // vertex, the same terms in the same order as scanning every triangle for
  // that vertex, so the sums are bit-identical to that scan.
  for (int j = 0; j < polygonCount_; ++j) {
    const std::uint32_t a = static_cast<std::uint32_t>(polygons[j][0]);
    const std::uint32_t b = static_cast<std::uint32_t>(polygons[j][1]);
    const std::uint32_t c = static_cast<std::uint32_t>(polygons[j][2]);
    // Negative indices wrap to huge ones: one unsigned test per index.
    if (a >= count || b >= count || c >= count) {
      faces[j] = Vec3();
      continue;
    }
    const Vec3 n = (v[a] - v[b]).cross(v[a] - v[c]);
    faces[j] = n;
    normals[a] += n;
    if (b != a) normals[b] += n;
    if (c != a && c != b) normals[c] += n;
  }
  // A vertex no triangle names divides by a zero length.
  std::uint32_t i = 0;
#if defined(__SSE2__)
  // Four at a time with the same operations in the same order (squares summed
  // x, y, z; correctly rounded sqrt and division), so the bits do not change.
  static_assert(sizeof(Vec3) == 3 * sizeof(float));
  for (; i + 4 <= count; i += 4) {
    float* p = &normals[i].x;
    // a = x0 y0 z0 x1, b = y1 z1 x2 y2, c = z2 x3 y3 z3
    const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(p + 8);
    const __m128 x = pick<0, 3, 0, 2>(a, pick<2, 2, 1, 1>(b, c));
    const __m128 y = pick<0, 2, 0, 2>(pick<1, 1, 0, 0>(a, b), pick<3, 3, 2, 2>(b, c));
    const __m128 z = pick<0, 2, 0, 3>(pick<2, 2, 1, 1>(a, b), c);
    const __m128 len =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    const __m128 nx = _mm_div_ps(x, len), ny = _mm_div_ps(y, len), nz = _mm_div_ps(z, len);
    _mm_storeu_ps(p, pick<0, 2, 0, 2>(pick<0, 0, 0, 0>(nx, ny), pick<0, 0, 1, 1>(nz, nx)));
    _mm_storeu_ps(p + 4, pick<0, 2, 0, 2>(pick<1, 1, 1, 1>(ny, nz), pick<2, 2, 2, 2>(nx, ny)));
    _mm_storeu_ps(p + 8, pick<0, 2, 0, 2>(pick<2, 2, 3, 3>(nz, nx), pick<3, 3, 3, 3>(ny, nz)));
  }
#endif
  for (; i < count; ++i) normals[i].normalize();
}

void OBject::addChild(std::unique_ptr<OBject> child) {
  if (child) children_.push_back(std::move(child));
}

OBject* OBject::getChild(unsigned i) const {
  return i < children_.size() ? children_[i].get() : nullptr;
}

// >>SceneRenderer

SceneRenderer::SceneRenderer() {
  if (!loadGLExtensions()) std::fputs("bajs, extensions failade.\n", stdout);
}

void SceneRenderer::render(const Scene* scene) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.3333333333333333, static_cast<double>(0.1f), 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  static constexpr GLfloat kAmbient[] = {0.3f, 0.3f, 0.3f, 1.0f};
  static constexpr GLfloat kDiffuse[] = {0.5f, 0.5f, 0.5f, 1.0f};
  static constexpr GLfloat kSpecular[] = {1.0f, 1.0f, 1.0f, 1.0f};
  glEnable(GL_LIGHTING);
  glLightfv(GL_LIGHT0, GL_AMBIENT, kAmbient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, kDiffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, kSpecular);
  glEnable(GL_LIGHT0);

  glDisable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glClear(clearColour_ ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT);

  // A missing scene has no root to read: the frame keeps only the clear.
  if (scene == nullptr) {
    std::fputs("WARNING: scene is null\n", stderr);
    return;
  }
  glTranslatef(0.0f, 0.0f, -20.0f);
  if (OBject* root = scene->getRoot()) {
    renderObject(root);
  } else {
    std::fputs("WARNING: scene's root object is null!\n", stdout);
  }
}

void SceneRenderer::renderObject(OBject* object) {
  if (object == nullptr) return;
  glPushMatrix();
  glTranslatef(object->position.x, object->position.y, object->position.z);
  glScalef(object->scale.x, object->scale.y, object->scale.z);
  glRotatef(object->rotation.x, 1.0f, 0.0f, 0.0f);
  glRotatef(object->rotation.y, 0.0f, 1.0f, 0.0f);
  glRotatef(object->rotation.z, 0.0f, 0.0f, 1.0f);

  static constexpr GLfloat kMaterialSpecular[] = {0.8f, 0.8f, 0.8f, 1.0f};
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glMaterialfv(GL_FRONT, GL_SPECULAR, kMaterialSpecular);
  glMaterialf(GL_FRONT, GL_SHININESS, 4.0f);
  glColor3ub(135, 80, 150);

  // An override with fewer positions than the mesh has vertices would be read
  // past its end: the mesh's own positions are drawn instead.
  const VertexSource* source = object->getVertexOverride();
  const Vec3* positions = (source != nullptr && source->outputVertices() != nullptr &&
                           source->outputCount() >= object->getVertexCount())
                              ? source->outputVertices()
                              : object->getVertices();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vec3), positions);
  glNormalPointer(GL_FLOAT, sizeof(Vec3), object->getVertexNormals());

  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glShadeModel(GL_SMOOTH);

  TextureLayerList& layers = *object->getTextureLayers();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const TextureLayer& layer = layers[i];
    if (i == 0) activeTexture(GL_TEXTURE0_ARB);
    if (i == 1) activeTexture(GL_TEXTURE1_ARB);
    const Texture* texture = layer.texture;
    glBindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->getHandle() : 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, layer.envMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    texture != nullptr ? texture->minFilter : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    texture != nullptr ? texture->magFilter : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const GLint mode = layer.texGen == 3   ? GL_EYE_LINEAR
                       : layer.texGen == 4 ? GL_OBJECT_LINEAR
                                           : GL_SPHERE_MAP;
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(mode));
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(mode));
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
  }

  const bool additive = (layers.flags & 1) != 0;
  if (additive) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
  }

  glEnable(GL_CULL_FACE);
  // Indices outside the vertices would make GL read past the arrays.
  if (object->polygonsValid()) {
    glDrawElements(GL_TRIANGLES, 3 * object->getPolygonCount(), GL_UNSIGNED_INT,
                   object->getPolygons());
  } else if (!object->warnedInvalid_) {
    object->warnedInvalid_ = true;
    std::fputs("WARNING: OBject has triangles naming missing vertices, not drawn\n", stderr);
  }

  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glPopMatrix();

  activeTexture(GL_TEXTURE0_ARB);
  glDisable(GL_TEXTURE_2D);
  activeTexture(GL_TEXTURE1_ARB);
  glDisable(GL_TEXTURE_2D);
  activeTexture(GL_TEXTURE0_ARB);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  if (additive) glDisable(GL_BLEND);

  for (unsigned i = 0; i < object->getChildCount(); ++i) renderObject(object->getChild(i));
}

}  // namespace kelpa
