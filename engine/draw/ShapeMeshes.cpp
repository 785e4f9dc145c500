// The box, sphere and capsule meshes and the sphere's shadow outline.
#include "draw/ShapeMeshes.h"

#include <GL/gl.h>

#include <cmath>

#include "core/EngineTypes.h"
#include "draw/DrawingState.h"

namespace corvane::draw {

namespace {

// --- Sphere ----------------------------------------------------------------

constexpr int kSphereSubdivision = 1;

// Corners of a regular icosahedron of radius 1: X = sqrt((5 - sqrt 5) / 10)
// and Z = sqrt((5 + sqrt 5) / 10), each the nearest 32-bit float.
constexpr float kIcoX = 0.525731112119133606f;
constexpr float kIcoZ = 0.850650808352039932f;

constexpr Vec3 kIcosahedronCorners[12] = {
    {-kIcoX, 0.0f, kIcoZ}, {kIcoX, 0.0f, kIcoZ},  {-kIcoX, 0.0f, -kIcoZ}, {kIcoX, 0.0f, -kIcoZ},
    {0.0f, kIcoZ, kIcoX},  {0.0f, kIcoZ, -kIcoX}, {0.0f, -kIcoZ, kIcoX},  {0.0f, -kIcoZ, -kIcoX},
    {kIcoZ, kIcoX, 0.0f},  {-kIcoZ, kIcoX, 0.0f}, {kIcoZ, -kIcoX, 0.0f},  {-kIcoZ, -kIcoX, 0.0f},
};

constexpr int kIcosahedronFaces[20][3] = {
    {0, 4, 1}, {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
    {5, 3, 8}, {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
    {0, 1, 6}, {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
};

// The midpoint of two unit vectors, pushed back onto the unit sphere.
Vec3 UnitMidpoint(const Vec3& a, const Vec3& b) {
  Vec3 m{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.z + b.z) / 2.0f};
  const float lengthSquared = m.x * m.x + m.y * m.y + m.z * m.z;
  const float scale = static_cast<float>(1.0 / std::sqrt(static_cast<double>(lengthSquared)));
  m.x *= scale;
  m.y *= scale;
  m.z *= scale;
  return m;
}

// One triangle of unit vectors, split into four per level.
void EmitSpherePatch(const Vec3& p1, const Vec3& p2, const Vec3& p3, int level) {
  if (level <= 0) {
    // On the unit sphere the normal is the position.
    const Vec3* corners[3] = {&p1, &p2, &p3};
    for (const Vec3* p : corners) {
      glNormal3f(p->x, p->y, p->z);
      glVertex3f(p->x, p->y, p->z);
    }
    return;
  }
  const Vec3 m12 = UnitMidpoint(p1, p2);
  const Vec3 m23 = UnitMidpoint(p2, p3);
  const Vec3 m13 = UnitMidpoint(p1, p3);
  EmitSpherePatch(p1, m12, m13, level - 1);
  EmitSpherePatch(m12, p2, m23, level - 1);
  EmitSpherePatch(m12, m23, m13, level - 1);
  EmitSpherePatch(m13, m23, p3, level - 1);
}

void CompileSphereList(GLuint list) {
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (const auto& face : kIcosahedronFaces) {
    EmitSpherePatch(kIcosahedronCorners[face[2]], kIcosahedronCorners[face[1]], kIcosahedronCorners[face[0]],
                    kSphereSubdivision);
  }
  glEnd();
  glEndList();
}

// --- Sphere shadow outline -------------------------------------------------

constexpr int kShadowOutlinePoints = 24;
// Cosine and sine of 15 degrees, the step between two outline points.
constexpr float kOutlineCos = 0.9659258f;
constexpr float kOutlineSin = 0.25881904f;

// InvLen, the inverse length of the light's horizontal shear, and Stretch, the
// factor by which the shadow of a sphere is longer along it than across.
void ComputeShadowFactors(DrawingState& draw) {
  const float horizontalSquared = kShadowShear[0] * kShadowShear[0] + kShadowShear[1] * kShadowShear[1];
  draw.invLen = static_cast<float>(1.0 / std::sqrt(static_cast<double>(horizontalSquared)));
  draw.stretch = static_cast<float>(std::sqrt(1.0 + static_cast<double>(horizontalSquared)));
  draw.shadowFactorsReady = true;
}

// --- Capsule ---------------------------------------------------------------

constexpr int kCapsuleQuality = 3;
constexpr int kCapsuleSides = 4 * kCapsuleQuality;
constexpr float kTwoPi = 6.2831855f;

void Rotate(float& p, float& q, float cosine, float sine) {
  const float rotatedP = cosine * p - sine * q;
  const float rotatedQ = sine * p + cosine * q;
  p = rotatedP;
  q = rotatedQ;
}

// One point of a hemisphere: (p, q) round the axis, c along it, on the end
// cap centred at z = centre.
void CapsuleCapVertex(float p, float q, float c, float r, float centre) {
  glNormal3f(p, q, c);
  glVertex3f(r * p, r * q, centre + r * c);
}

// One end cap of a capsule: bands of latitude from the rim to the pole, the
// top cap (side +1) at z = h, the bottom one (side -1) at z = -h; (c, s) is a
// latitude's axial and radial part. Each strip starts on the band's side that
// keeps its triangles facing outwards.
void CapsuleHemisphere(float h, float r, float ca, float sa, float side) {
  const float sideSine = side * sa;
  const float centre = side * h;
  float c = 0.0f;
  float s = 1.0f;
  for (int band = 0; band < kCapsuleSides / 4; ++band) {
    const float c2 = ca * c + sideSine * s;
    const float s2 = ca * s - sideSine * c;
    float p = s;
    float q = 0.0f;
    float p2 = s2;
    float q2 = 0.0f;
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= kCapsuleSides; ++i) {
      if (side > 0.0f) {
        CapsuleCapVertex(p2, q2, c2, r, centre);
        CapsuleCapVertex(p, q, c, r, centre);
      } else {
        CapsuleCapVertex(p, q, c, r, centre);
        CapsuleCapVertex(p2, q2, c2, r, centre);
      }
      Rotate(p, q, ca, sa);
      Rotate(p2, q2, ca, sa);
    }
    glEnd();
    c = c2;
    s = s2;
  }
}

}  // namespace

void BoxMesh(float sx, float sy, float sz) {
  const float hx = 0.5f * sx;
  const float hy = 0.5f * sy;
  const float hz = 0.5f * sz;

  // The four sides; each normal stands before the vertices of its face.
  glBegin(GL_TRIANGLE_STRIP);
  glNormal3f(-1.0f, 0.0f, 0.0f);
  glVertex3f(-hx, -hy, -hz);
  glVertex3f(-hx, -hy, hz);
  glVertex3f(-hx, hy, -hz);
  glVertex3f(-hx, hy, hz);
  glNormal3f(0.0f, 1.0f, 0.0f);
  glVertex3f(hx, hy, -hz);
  glVertex3f(hx, hy, hz);
  glNormal3f(1.0f, 0.0f, 0.0f);
  glVertex3f(hx, -hy, -hz);
  glVertex3f(hx, -hy, hz);
  glNormal3f(0.0f, -1.0f, 0.0f);
  glVertex3f(-hx, -hy, -hz);
  glVertex3f(-hx, -hy, hz);
  glEnd();

  glBegin(GL_TRIANGLE_FAN);
  glNormal3f(0.0f, 0.0f, 1.0f);
  glVertex3f(-hx, -hy, hz);
  glVertex3f(hx, -hy, hz);
  glVertex3f(hx, hy, hz);
  glVertex3f(-hx, hy, hz);
  glEnd();

  glBegin(GL_TRIANGLE_FAN);
  glNormal3f(0.0f, 0.0f, -1.0f);
  glVertex3f(-hx, -hy, -hz);
  glVertex3f(-hx, hy, -hz);
  glVertex3f(hx, hy, -hz);
  glVertex3f(hx, -hy, -hz);
  glEnd();
}

void SphereMesh(DrawingState& draw) {
  GLuint& list = draw.sphereList;
  if (list == 0) {
    // Without a current context this yields 0 and nothing is cached.
    list = glGenLists(1);
    if (list != 0) {
      CompileSphereList(list);
    }
  }
  glCallList(list);
}

void SphereShadowDisc(DrawingState& draw, float x, float y, float z, float radius) {
  if (!draw.shadowFactorsReady) {
    ComputeShadowFactors(draw);
  }
  const float stretch = draw.stretch;
  const float invLen = draw.invLen;
  const float centreX = x - kShadowShear[0] * z;
  const float centreY = y - kShadowShear[1] * z;

  // (u, v) runs round a circle of the sphere's radius; the outline is that
  // circle stretched along the light's horizontal direction.
  float u = radius;
  float v = 0.0f;
  glBegin(GL_TRIANGLE_FAN);
  for (int i = 0; i < kShadowOutlinePoints; ++i) {
    const float outlineX = (stretch * u * kShadowShear[0] - kShadowShear[1] * v) * invLen + centreX;
    const float outlineY = (kShadowShear[1] * stretch * u + kShadowShear[0] * v) * invLen + centreY;
    glTexCoord2f(outlineX + kGroundTexOffset, outlineY + kGroundTexOffset);
    glVertex3f(outlineX, outlineY, 0.0f);
    Rotate(u, v, kOutlineCos, kOutlineSin);
  }
  glEnd();
}

void CapsuleMesh(float length, float radius) {
  const float h = 0.5f * length;
  const float r = radius;
  const double step = static_cast<double>(kTwoPi) / kCapsuleSides;
  const float sa = static_cast<float>(std::sin(step));
  const float ca = static_cast<float>(std::cos(step));

  // Side.
  {
    float p = 1.0f;
    float q = 0.0f;
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= kCapsuleSides; ++i) {
      glNormal3f(p, q, 0.0f);
      glVertex3f(r * p, r * q, h);
      glNormal3f(p, q, 0.0f);
      glVertex3f(r * p, r * q, -h);
      Rotate(p, q, ca, sa);
    }
    glEnd();
  }

  CapsuleHemisphere(h, r, ca, sa, 1.0f);
  CapsuleHemisphere(h, r, ca, sa, -1.0f);
}

}  // namespace corvane::draw
