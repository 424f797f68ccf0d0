// [SECTION] tube   [SECTION] operators   [SECTION] weld   [SECTION] drawing
#include "effects/mesh_generator.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace kelpa {

namespace {
// Shared by every generator and never reset; grows once per drawn frame.
float gSpin = 0.0f;
}  // namespace

float immediateSpin() { return gSpin; }

// >>tube

void MeshGenerator::generateTube(float length, float radius, int segments, int stacks) {
  // 6.28318 as written, not 2 pi: the last column closes on angle 0 anyway.
  const float step = static_cast<float>(6.28318 / segments);
  const double half = static_cast<double>(length) * 0.5;
  const float dz = static_cast<float>(static_cast<double>(length) / stacks);
  const std::int32_t base = static_cast<std::int32_t>(vertices_.size());

  if (segments > 0 && stacks > 0) {
    const std::int32_t centre = base + 4 * segments * stacks;
    for (int h = 0; h < segments; ++h) {
      const double angleA = static_cast<double>(h) * step;
      const double angleB = static_cast<double>((h + 1) % segments) * step;
      const Vec3 a(static_cast<float>(radius * std::cos(angleA)),
                   static_cast<float>(radius * std::sin(angleA)), static_cast<float>(half));
      const Vec3 b(static_cast<float>(radius * std::cos(angleB)),
                   static_cast<float>(radius * std::sin(angleB)), static_cast<float>(half));
      for (int v = 0; v < stacks; ++v) {
        const float top = static_cast<float>(-(static_cast<double>(v) * dz));
        const float bottom = static_cast<float>(-(static_cast<double>(v + 1) * dz));
        const std::int32_t n = static_cast<std::int32_t>(vertices_.size());
        vertices_.push_back(a + Vec3(0.0f, 0.0f, top));
        vertices_.push_back(b + Vec3(0.0f, 0.0f, top));
        vertices_.push_back(a + Vec3(0.0f, 0.0f, bottom));
        vertices_.push_back(b + Vec3(0.0f, 0.0f, bottom));
        triangles_.push_back({n, n + 1, n + 2});
        triangles_.push_back({n + 1, n + 3, n + 2});
      }
      // The column's top vertex on A and its bottom vertex on B.
      const std::int32_t first = base + 4 * stacks * h;
      const std::int32_t last = first + 4 * stacks - 1;
      triangles_.push_back({first + 1, first, centre});
      triangles_.push_back({last - 1, last, centre + 1});
    }
  }
  vertices_.push_back(Vec3(0.0f, 0.0f, static_cast<float>(half)));
  vertices_.push_back(Vec3(0.0f, 0.0f, static_cast<float>(-half)));
}

// >>operators

void MeshGenerator::applyOperator(std::string_view name) {
  operatorName_ = std::string(name);
  const VertexOperator* op = operators_.find(operatorName_);
  if (op == nullptr) {
    std::fprintf(stderr, "WARNING: no vertex operator named %s, mesh left unchanged\n",
                 operatorName_.c_str());
    return;
  }
  for (Vec3& v : vertices_) v = op->apply(v.x, v.y, v.z);
}

// >>weld

bool weldMatches(const Vec3& a, const Vec3& b) {
  return static_cast<double>((b - a).length()) < 1e-8;
}

namespace {

// Cells of 1e-6, a hundred times the weld distance. A vertex looks in the
// cells that its coordinates reach within kReach; a match differs by less than
// that in every coordinate (a difference of 2e-8 already gives a length above
// 1e-8), so it is always found. Keys are whole numbers held in doubles, so
// huge coordinates need no integer range.
constexpr double kCell = 1e-6;
constexpr double kReach = 2e-8;

struct CellKey {
  double x, y, z;
  bool operator==(const CellKey&) const = default;
};

struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    std::uint64_t h = 0;
    for (double c : {k.x, k.y, k.z}) {
      std::uint64_t bits;
      std::memcpy(&bits, &c, sizeof bits);
      h = (h ^ bits) * 0x9e3779b97f4a7c15ull;
      h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
  }
};

// + 0.0 folds -0 into +0 so both hash alike.
double cellOf(double c) { return std::floor(c / kCell) + 0.0; }

// The distinct cells that c reaches within kReach: one, or two near a border
// (for huge coordinates both ends give the same cell).
int reach(float c, double out[2]) {
  const double low = cellOf(static_cast<double>(c) - kReach);
  const double high = cellOf(static_cast<double>(c) + kReach);
  out[0] = low;
  if (high == low) return 1;
  out[1] = high;
  return 2;
}

}  // namespace

void MeshGenerator::weld() {
  const std::int32_t count = static_cast<std::int32_t>(vertices_.size());
  std::vector<std::int32_t> match(vertices_.size(), -1);
  // Each cell keeps its most recent vertex; earlier[i] is the one before i in
  // the same cell, so a walk from the head meets indices in falling order.
  std::vector<std::int32_t> earlier(vertices_.size(), -1);
  std::unordered_map<CellKey, std::int32_t, CellHash> latest;
  latest.reserve(vertices_.size());

  for (std::int32_t i = 0; i < count; ++i) {
    const Vec3& v = vertices_[i];
    // A coordinate that is not finite gives a not-a-number distance: no match.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) continue;
    double xs[2], ys[2], zs[2];
    const int nx = reach(v.x, xs), ny = reach(v.y, ys), nz = reach(v.z, zs);
    std::int32_t best = -1;
    for (int a = 0; a < nx; ++a) {
      for (int b = 0; b < ny; ++b) {
        for (int c = 0; c < nz; ++c) {
          const auto it = latest.find(CellKey{xs[a], ys[b], zs[c]});
          if (it == latest.end()) continue;
          for (std::int32_t k = it->second; k > best; k = earlier[k]) {
            if (weldMatches(vertices_[k], v)) {
              best = k;
              break;
            }
          }
        }
      }
    }
    match[i] = best;
    std::int32_t& head =
        latest.try_emplace(CellKey{cellOf(v.x), cellOf(v.y), cellOf(v.z)}, -1).first->second;
    earlier[i] = head;
    head = i;
  }

  for (Polygon& t : triangles_) {
    for (std::int32_t& x : t) {
      if (x >= 0 && x < count && match[x] >= 0) x = match[x];
    }
  }
}

// >>objects

std::unique_ptr<OBject> MeshGenerator::createObject() const {
  auto object = std::make_unique<OBject>(static_cast<int>(vertices_.size()),
                                         static_cast<int>(triangles_.size()), 0);
  for (std::size_t i = 0; i < vertices_.size(); ++i) {
    const Vec3& v = vertices_[i];
    object->setVertex(static_cast<int>(i), v.x, v.y, v.z);
  }
  for (std::size_t j = 0; j < triangles_.size(); ++j) {
    const Polygon& t = triangles_[j];
    object->setPolygon(static_cast<int>(j), t[0], t[1], t[2]);
  }
  return object;
}

// >>drawing

void MeshGenerator::drawImmediate() const {
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.3333333333333333, static_cast<double>(0.1f), 1000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glDisable(GL_TEXTURE_2D);

  glTranslatef(0.0f, 0.0f, -10.0f);
  gSpin = gSpin + 0.1f;
  glRotatef(gSpin * 5.0f, 0.0f, 0.0f, 1.0f);
  glRotatef(gSpin * 3.0f, 1.0f, 0.0f, 1.0f);
  glRotatef(gSpin * 2.0f, 0.0f, 1.0f, 0.0f);

  const std::size_t count = vertices_.size();
  for (const Polygon& t : triangles_) {
    glBegin(GL_TRIANGLES);
    glColor3ub(255, 0, 255);
    for (std::int32_t index : t) {
      // Indices outside the list are left out rather than read.
      if (index < 0 || static_cast<std::size_t>(index) >= count) continue;
      const Vec3& p = vertices_[static_cast<std::size_t>(index)];
      Vec3 n = p;
      n.normalize();
      glNormal3f(n.x, n.y, n.z);
      glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
  }
  glPopMatrix();
}

}  // namespace kelpa
