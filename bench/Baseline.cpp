/*
 * Turns boxes, spheres and capsules from ODE into world-space triangles and draws them in two
 * calls, one lit and one for the shadows flattened onto z = 0. Frame sets light and camera, has
 * Fill rebuild the arrays from the current poses, then draws. Fill hands each geometry to the
 * builder for its shape; meshes go on through AddLocalPrimitive or AddLocalTriangle to AddVertex,
 * which applies the pose, while a sphere's shadow is written straight into the shadow array.
 * Indices count from the start of their own pass's vertex array, so the two must be cleared and
 * filled together.
 */
#include "Baseline.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include <array>
#include <cmath>

#include "CorvaneEngine.h"
#include "draw/DrawingState.h"

namespace bench {

namespace {

using corvane::draw::kLightDirection;
// The shadow of (x, y, z) is (x - kShearX z, y - kShearY z, 0).
constexpr float kShearX = corvane::draw::kShadowShear[0];
constexpr float kShearY = corvane::draw::kShadowShear[1];
// Every object is drawn in opaque yellow.
constexpr float kObjectColor[4] = {1.0F, 1.0F, 0.0F, 1.0F};

// The sphere shadow's outline (SphereShadowDisc): the inverse length of the
// light's horizontal shear, and how much longer the shadow is along it.
constexpr float kShearHorizontal = kShearX * kShearX + kShearY * kShearY;
// kShearHorizontal is a squared length, hence the roots. A shear of (0.3, 0.4) gives 0.25, so the
// inverse length is 2 and the stretch is sqrt(1.25), about 1.118.
const float kOutlineInvLen = static_cast<float>(1.0 / std::sqrt(static_cast<double>(kShearHorizontal)));
const float kOutlineStretch = static_cast<float>(std::sqrt(1.0 + static_cast<double>(kShearHorizontal)));

struct V3 {
  float x, y, z;
};

// Pushes the middle of an edge out to the unit sphere: (1, 0, 0) and (0, 1, 0) give (0.5, 0.5, 0),
// which is scaled to (0.707, 0.707, 0). Opposite points have a zero midpoint and cannot be used.
V3 UnitMidpoint(const V3& a, const V3& b) {
  V3 m{(a.x + b.x) / 2.0F, (a.y + b.y) / 2.0F, (a.z + b.z) / 2.0F};
  const float l2 = m.x * m.x + m.y * m.y + m.z * m.z;
  const float s = static_cast<float>(1.0 / std::sqrt(static_cast<double>(l2)));
  return {m.x * s, m.y * s, m.z * s};
}

// The squares of these two add up to 1, which puts the icosahedron's corners on the unit sphere.
constexpr float kIcoX = 0.525731112119133606F;
constexpr float kIcoZ = 0.850650808352039932F;
constexpr V3 kCorners[12] = {
    {-kIcoX, 0.0F, kIcoZ}, {kIcoX, 0.0F, kIcoZ},  {-kIcoX, 0.0F, -kIcoZ}, {kIcoX, 0.0F, -kIcoZ},
    {0.0F, kIcoZ, kIcoX},  {0.0F, kIcoZ, -kIcoX}, {0.0F, -kIcoZ, kIcoX},  {0.0F, -kIcoZ, -kIcoX},
    {kIcoZ, kIcoX, 0.0F},  {-kIcoZ, kIcoX, 0.0F}, {kIcoZ, -kIcoX, 0.0F},  {-kIcoZ, -kIcoX, 0.0F},
};
// Indices into kCorners, listed clockwise as seen from outside; the constructor reads them
// backwards.
constexpr int kFaces[20][3] = {
    {0, 4, 1}, {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
    {5, 3, 8}, {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
    {0, 1, 6}, {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
};

// Each level splits a triangle into four with the same winding. On a unit sphere around the origin
// a point is its own normal, so both halves of the vertex get the same values.
template <typename Out>
void SpherePatch(const V3& p1, const V3& p2, const V3& p3, int level, Out& out) {
  if (level <= 0) {
    for (const V3* p : {&p1, &p2, &p3}) out.push_back({{p->x, p->y, p->z}, {p->x, p->y, p->z}});
    return;
  }
  const V3 m12 = UnitMidpoint(p1, p2);
  const V3 m23 = UnitMidpoint(p2, p3);
  const V3 m13 = UnitMidpoint(p1, p3);
  SpherePatch(p1, m12, m13, level - 1, out);
  SpherePatch(m12, p2, m23, level - 1, out);
  SpherePatch(m12, m23, m13, level - 1, out);
  SpherePatch(m13, m23, p3, level - 1, out);
}

// Both results need the old p and q, so neither may be overwritten before the other is computed.
// Stepping around a circle this way saves a sine and cosine per vertex.
void Rotate(float& p, float& q, float c, float s) {
  const float rp = c * p - s * q;
  const float rq = s * p + c * q;
  p = rp;
  q = rq;
}

}  // namespace

BaselineRenderer::BaselineRenderer() {
  // Reversing each face makes it counter-clockwise from outside, GL's default front. One level of
  // splitting gives 20 * 4 triangles, or 240 vertices.
  for (const auto& f : kFaces) SpherePatch(kCorners[f[2]], kCorners[f[1]], kCorners[f[0]], 1, unitSphere_);
}

// r is ODE's rotation of three rows of four, so entries 3, 7 and 11 are padding and are skipped.
// The scale acts on the position only, which leaves a rotated unit normal at unit length. The
// normal is not read for a shadow vertex.
unsigned BaselineRenderer::AddVertex(const Vertex& v, const float* n, const float p[3], const float r[12], float scale,
                                     bool shadow) {
  const float lx = v.pos[0] * scale;
  const float ly = v.pos[1] * scale;
  const float lz = v.pos[2] * scale;
  const float wx = r[0] * lx + r[1] * ly + r[2] * lz + p[0];
  const float wy = r[4] * lx + r[5] * ly + r[6] * lz + p[1];
  const float wz = r[8] * lx + r[9] * ly + r[10] * lz + p[2];
  if (shadow) {
    // Slides the point along the light onto the ground: with a shear of 0.5, x = 2 at height 4
    // lands at 2 - 0.5 * 4 = 0.
    shadow_.push_back(wx - kShearX * wz);
    shadow_.push_back(wy - kShearY * wz);
    shadow_.push_back(0.0F);
    return static_cast<unsigned>(shadow_.size() / 3 - 1);
  }
  lit_.push_back(wx);
  lit_.push_back(wy);
  lit_.push_back(wz);
  lit_.push_back(r[0] * n[0] + r[1] * n[1] + r[2] * n[2]);
  lit_.push_back(r[4] * n[0] + r[5] * n[1] + r[6] * n[2]);
  lit_.push_back(r[8] * n[0] + r[9] * n[1] + r[10] * n[2]);
  return static_cast<unsigned>(lit_.size() / 6 - 1);
}

// A triangle with vertices of its own (flat-shaded box faces, sphere
// triangles).
void BaselineRenderer::AddLocalTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const float* flatNormal,
                                        const float p[3], const float r[12], float scale, bool shadow) {
  std::vector<unsigned>& indices = shadow ? shadowIndices_ : litIndices_;
  // A null flatNormal keeps each vertex's own normal, which gives the sphere its smooth shading.
  for (const Vertex* v : {&a, &b, &c}) {
    indices.push_back(AddVertex(*v, flatNormal != nullptr ? flatNormal : v->normal, p, r, scale, shadow));
  }
}

// Triangle i of a GL triangle strip is (i, i+1, i+2), with the first two
// swapped for odd i; of a fan, (0, i+1, i+2). Its last vertex is the one flat
// shading takes.
void BaselineRenderer::AddLocalPrimitive(Primitive kind, const Vertex* v, int count, bool flat, const float p[3],
                                         const float r[12], bool shadow) {
  // Triangle i as indices into v.
  auto triangle = [kind](int i) -> std::array<int, 3> {
    if (kind == Primitive::kFan) return {0, i + 1, i + 2};
    // Triangle 1 becomes (2, 1, 3), which faces the same way as triangle 0.
    return i % 2 == 0 ? std::array<int, 3>{i, i + 1, i + 2} : std::array<int, 3>{i + 1, i, i + 2};
  };
  // Shadows carry no normals, so even a flat mesh can share its vertices there: a box takes 36 lit
  // vertices but only 18 for its shadow.
  if (flat && !shadow) {
    for (int i = 0; i + 2 < count; ++i) {
      const std::array<int, 3> t = triangle(i);
      AddLocalTriangle(v[t[0]], v[t[1]], v[t[2]], v[t[2]].normal, p, r, 1.0F, shadow);
    }
    return;
  }
  std::vector<unsigned>& indices = shadow ? shadowIndices_ : litIndices_;
  // The vertices are appended without a gap, so the first one's index plus k is the index of
  // vertex k. Fewer than three vertices yield no triangle.
  unsigned first = 0;
  for (int i = 0; i < count; ++i) {
    const unsigned index = AddVertex(v[i], v[i].normal, p, r, 1.0F, shadow);
    if (i == 0) first = index;
  }
  for (int i = 0; i + 2 < count; ++i) {
    for (int k : triangle(i)) indices.push_back(first + static_cast<unsigned>(k));
  }
}

void BaselineRenderer::AddBox(const float p[3], const float r[12], const float sides[3]) {
  const float hx = 0.5F * sides[0];
  const float hy = 0.5F * sides[1];
  const float hz = 0.5F * sides[2];
  // Walks around the four sides and repeats the first two corners to close the ring. Each pair
  // carries the normal of the side it completes, because the last vertex of a triangle decides;
  // the normals of the first pair are never used for lighting.
  const Vertex strip[10] = {
      {{-hx, -hy, -hz}, {-1, 0, 0}}, {{-hx, -hy, hz}, {-1, 0, 0}}, {{-hx, hy, -hz}, {-1, 0, 0}},
      {{-hx, hy, hz}, {-1, 0, 0}},   {{hx, hy, -hz}, {0, 1, 0}},   {{hx, hy, hz}, {0, 1, 0}},
      {{hx, -hy, -hz}, {1, 0, 0}},   {{hx, -hy, hz}, {1, 0, 0}},   {{-hx, -hy, -hz}, {0, -1, 0}},
      {{-hx, -hy, hz}, {0, -1, 0}},
  };
  const Vertex top[4] = {
      {{-hx, -hy, hz}, {0, 0, 1}}, {{hx, -hy, hz}, {0, 0, 1}}, {{hx, hy, hz}, {0, 0, 1}}, {{-hx, hy, hz}, {0, 0, 1}}};
  // Runs the opposite way round from top, so that both fans are counter-clockwise when seen from
  // outside the box.
  const Vertex bottom[4] = {{{-hx, -hy, -hz}, {0, 0, -1}},
                            {{-hx, hy, -hz}, {0, 0, -1}},
                            {{hx, hy, -hz}, {0, 0, -1}},
                            {{hx, -hy, -hz}, {0, 0, -1}}};
  for (bool shadow : {false, true}) {
    AddLocalPrimitive(Primitive::kStrip, strip, 10, true, p, r, shadow);
    AddLocalPrimitive(Primitive::kFan, top, 4, true, p, r, shadow);
    AddLocalPrimitive(Primitive::kFan, bottom, 4, true, p, r, shadow);
  }
}

void BaselineRenderer::AddSphere(const float p[3], const float r[12], float radius) {
  for (std::size_t i = 0; i < unitSphere_.size(); i += 3) {
    AddLocalTriangle(unitSphere_[i], unitSphere_[i + 1], unitSphere_[i + 2], nullptr, p, r, radius, false);
  }
  // The analytic outline on the ground (SphereShadowDisc), as a fan.
  const float cx = p[0] - kShearX * p[2];
  const float cy = p[1] - kShearY * p[2];
  // (u, v) walks a circle of the sphere's radius in 24 steps of 15 degrees, whose cosine and sine
  // are the constants passed to Rotate.
  float u = radius;
  float v = 0.0F;
  float outline[24][2];
  for (auto& point : outline) {
    // Stretches u and turns the circle so that u runs along the shear and v across it. With shear
    // (0.3, 0.4) and radius 1, the first point lies at (0.671, 0.894) from the centre.
    point[0] = (kOutlineStretch * u * kShearX - kShearY * v) * kOutlineInvLen + cx;
    point[1] = (kShearY * kOutlineStretch * u + kShearX * v) * kOutlineInvLen + cy;
    Rotate(u, v, 0.9659258F, 0.25881904F);
  }
  // Taken before the outline is appended, so it is the index of the fan's first point.
  const auto first = static_cast<unsigned>(shadow_.size() / 3);
  for (const auto& point : outline) {
    shadow_.push_back(point[0]);
    shadow_.push_back(point[1]);
    shadow_.push_back(0.0F);
  }
  for (unsigned i = 0; i + 2 < 24; ++i) {
    shadowIndices_.push_back(first);
    shadowIndices_.push_back(first + i + 1);
    shadowIndices_.push_back(first + i + 2);
  }
}

// Builds the capsule along its local z axis as one strip for the cylinder and three for each cap.
// All of them reuse one buffer, so a strip must be emitted for both passes before the next
// overwrites it.
void BaselineRenderer::AddCapsule(const float p[3], const float r[12], float length, float radius) {
  constexpr int n = 12;
  const float h = 0.5F * length;
  const float rr = radius;
  const double step = static_cast<double>(6.2831855F) / n;
  const float sa = static_cast<float>(std::sin(step));
  const float ca = static_cast<float>(std::cos(step));
  // A ring has 12 steps but 13 columns: the last column returns to the first and closes the
  // surface.
  Vertex strip[2 * (n + 1)];
  auto emit = [&](bool shadowPass) {
    AddLocalPrimitive(Primitive::kStrip, strip, 2 * (n + 1), false, p, r, shadowPass);
  };
  {
    float pp = 1.0F;
    float q = 0.0F;
    for (int i = 0; i <= n; ++i) {
      strip[2 * i] = {{rr * pp, rr * q, h}, {pp, q, 0.0F}};
      strip[2 * i + 1] = {{rr * pp, rr * q, -h}, {pp, q, 0.0F}};
      Rotate(pp, q, ca, sa);
    }
    emit(false);
    emit(true);
  }
  {
    // c is the height on the cap and s the ring's radius, both for a unit sphere. Starting at the
    // equator, the first band climbs 30 degrees to c2 = 0.5 and s2 = 0.866, and the third reaches
    // the pole. This needs n to be a multiple of 4.
    float c = 0.0F;
    float s = 1.0F;
    for (int band = 0; band < n / 4; ++band) {
      const float c2 = ca * c + sa * s;
      const float s2 = ca * s - sa * c;
      float pp = s, q = 0.0F, p2 = s2, q2 = 0.0F;
      for (int i = 0; i <= n; ++i) {
        strip[2 * i] = {{rr * p2, rr * q2, h + rr * c2}, {p2, q2, c2}};
        strip[2 * i + 1] = {{rr * pp, rr * q, h + rr * c}, {pp, q, c}};
        Rotate(pp, q, ca, sa);
        Rotate(p2, q2, ca, sa);
      }
      emit(false);
      emit(true);
      c = c2;
      s = s2;
    }
  }
  {
    float c = 0.0F;
    float s = 1.0F;
    for (int band = 0; band < n / 4; ++band) {
      // Turns the other way from the upper cap: the first band goes down to c2 = -0.5.
      const float c2 = ca * c - sa * s;
      const float s2 = sa * c + ca * s;
      float pp = s, q = 0.0F, p2 = s2, q2 = 0.0F;
      for (int i = 0; i <= n; ++i) {
        // The higher ring comes first in each pair, as in the cylinder and the upper cap, which
        // keeps the triangles facing outwards.
        strip[2 * i] = {{rr * pp, rr * q, -h + rr * c}, {pp, q, c}};
        strip[2 * i + 1] = {{rr * p2, rr * q2, -h + rr * c2}, {p2, q2, c2}};
        Rotate(pp, q, ca, sa);
        Rotate(p2, q2, ca, sa);
      }
      emit(false);
      emit(true);
      c = c2;
      s = s2;
    }
  }
}

void BaselineRenderer::Fill(const std::vector<dGeomID>& geometries) {
  // Indices restart at zero each frame, so all four arrays are emptied together. Clearing keeps
  // their storage for the next frame.
  lit_.clear();
  shadow_.clear();
  litIndices_.clear();
  shadowIndices_.clear();
  for (dGeomID g : geometries) {
    const int cls = dGeomGetClass(g);
    const dReal* wp = dGeomGetPosition(g);
    const dReal* wr = dGeomGetRotation(g);
    float p[3];
    float r[12];
    for (int i = 0; i < 3; ++i) p[i] = static_cast<float>(wp[i]);
    for (int i = 0; i < 12; ++i) r[i] = static_cast<float>(wr[i]);
    // Geometries of other classes, such as planes, add no triangles.
    if (cls == dBoxClass) {
      dVector3 l;
      dGeomBoxGetLengths(g, l);
      const float sides[3] = {static_cast<float>(l[0]), static_cast<float>(l[1]), static_cast<float>(l[2])};
      AddBox(p, r, sides);
    } else if (cls == dSphereClass) {
      AddSphere(p, r, static_cast<float>(dGeomSphereGetRadius(g)));
    } else if (cls == dCapsuleClass) {
      dReal radius = 0;
      dReal length = 0;
      // ODE hands back the radius first, while AddCapsule takes the length first. The length is
      // that of the cylinder without its caps.
      dGeomCapsuleGetParams(g, &radius, &length);
      AddCapsule(p, r, static_cast<float>(length), static_cast<float>(radius));
    }
  }
}

void BaselineRenderer::Frame(const std::vector<dGeomID>& geometries, bool present) {
  // cvBeginScene's GL calls.
  const GLfloat lightPosition[4] = {kLightDirection[0], kLightDirection[1], kLightDirection[2], 0.0F};
  // The zero fourth component makes this a direction. GL transforms it by the modelview matrix
  // current at this call.
  glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  glEnable(GL_LIGHTING);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The modelview matrix holds the camera alone, since the arrays are already in world space.
  gluLookAt(0.0F, 6.0F, 2.0F, 0.0F, 0.0F, 0.0F, 0.0, -1.0, 0.0);

  // The ground is not what is compared: the engine's own.
  cvDrawGround();

  Fill(geometries);

  // Lit pass: the engine's lit state and the material it makes from opaque
  // yellow.
  glEnable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  corvane::draw::ApplyMaterial(kObjectColor[0], kObjectColor[1], kObjectColor[2], kObjectColor[3]);
  glDisable(GL_BLEND);
  glShadeModel(GL_SMOOTH);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  // The pointers are taken after Fill because growing a vector can move its storage. Normals start
  // three floats into each six-float vertex.
  glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), lit_.data());
  glNormalPointer(GL_FLOAT, 6 * sizeof(float), lit_.data() + 3);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(litIndices_.size()), GL_UNSIGNED_INT, litIndices_.data());
  // The shadow array has no normals; left enabled, GL would fetch them from lit_ with shadow
  // indices.
  glDisableClientState(GL_NORMAL_ARRAY);

  // Shadow pass: the engine's shadow state.
  corvane::draw::BeginShadowPass();
  glShadeModel(GL_FLAT);
  glVertexPointer(3, GL_FLOAT, 3 * sizeof(float), shadow_.data());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(shadowIndices_.size()), GL_UNSIGNED_INT, shadowIndices_.data());
  glDisableClientState(GL_VERTEX_ARRAY);
  // Puts back the full depth range so that the shadows' own does not carry over into later
  // drawing.
  glDepthRange(0.0, 1.0);

  if (present) SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
}

}  // namespace bench
