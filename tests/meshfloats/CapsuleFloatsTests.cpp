// The capsule's two end caps come from one routine walked with a sign. This
// program takes the place of the GL calls that carry the mesh's numbers
// (glBegin, glEnd, glNormal3f, glVertex3f) and checks that every float of
// the capsule mesh is, bit for bit, what the caps' original pair of loops
// (kept below as the reference) gives.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "draw/ShapeMeshes.h"

namespace {

struct Call {
  char kind;  // 'B' begin, 'E' end, 'N' normal, 'V' vertex
  float value[3];
};

std::vector<Call> gCalls;

void Record(char kind, float a = 0.0f, float b = 0.0f, float c = 0.0f) { gCalls.push_back({kind, {a, b, c}}); }

}  // namespace

// The program's own definitions come before the GL library's.
extern "C" {
void glBegin(GLenum mode) { Record('B', static_cast<float>(mode)); }
void glEnd(void) { Record('E'); }
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { Record('N', x, y, z); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { Record('V', x, y, z); }
}

namespace {

constexpr int kSides = 12;

void Rotate(float& p, float& q, float cosine, float sine) {
  const float rotatedP = cosine * p - sine * q;
  const float rotatedQ = sine * p + cosine * q;
  p = rotatedP;
  q = rotatedQ;
}

// The capsule mesh as it was written before its caps shared one routine.
void ReferenceCapsule(float length, float radius) {
  const float h = 0.5f * length;
  const float r = radius;
  const double step = static_cast<double>(6.2831855f) / kSides;
  const float sa = static_cast<float>(std::sin(step));
  const float ca = static_cast<float>(std::cos(step));
  {
    float p = 1.0f;
    float q = 0.0f;
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i <= kSides; ++i) {
      glNormal3f(p, q, 0.0f);
      glVertex3f(r * p, r * q, h);
      glNormal3f(p, q, 0.0f);
      glVertex3f(r * p, r * q, -h);
      Rotate(p, q, ca, sa);
    }
    glEnd();
  }
  {
    float c = 0.0f;
    float s = 1.0f;
    for (int band = 0; band < kSides / 4; ++band) {
      const float c2 = ca * c + sa * s;
      const float s2 = ca * s - sa * c;
      float p = s, q = 0.0f, p2 = s2, q2 = 0.0f;
      glBegin(GL_TRIANGLE_STRIP);
      for (int i = 0; i <= kSides; ++i) {
        glNormal3f(p2, q2, c2);
        glVertex3f(r * p2, r * q2, h + r * c2);
        glNormal3f(p, q, c);
        glVertex3f(r * p, r * q, h + r * c);
        Rotate(p, q, ca, sa);
        Rotate(p2, q2, ca, sa);
      }
      glEnd();
      c = c2;
      s = s2;
    }
  }
  {
    float c = 0.0f;
    float s = 1.0f;
    for (int band = 0; band < kSides / 4; ++band) {
      const float c2 = ca * c - sa * s;
      const float s2 = sa * c + ca * s;
      float p = s, q = 0.0f, p2 = s2, q2 = 0.0f;
      glBegin(GL_TRIANGLE_STRIP);
      for (int i = 0; i <= kSides; ++i) {
        glNormal3f(p, q, c);
        glVertex3f(r * p, r * q, -h + r * c);
        glNormal3f(p2, q2, c2);
        glVertex3f(r * p2, r * q2, -h + r * c2);
        Rotate(p, q, ca, sa);
        Rotate(p2, q2, ca, sa);
      }
      glEnd();
      c = c2;
      s = s2;
    }
  }
}

template <typename Draw>
std::vector<Call> Capture(Draw draw) {
  gCalls.clear();
  draw();
  return gCalls;
}

TEST(CapsuleFloats, EveryNormalAndVertexIsBitForBitTheReferences) {
  const struct {
    float length;
    float radius;
  } cases[] = {{1.0f, 0.5f}, {0.0f, 0.5f}, {3.7f, 0.013f}, {1e-6f, 1e3f}, {0.2f, 1e-6f}, {1e6f, 2.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << ", radius " << c.radius);
    const std::vector<Call> expected = Capture([&] { ReferenceCapsule(c.length, c.radius); });
    const std::vector<Call> actual = Capture([&] { corvane::draw::CapsuleMesh(c.length, c.radius); });
    ASSERT_EQ(expected.size(), 7u * (2 + 4 * (kSides + 1)));  // 7 strips of 26 points
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(actual[i].kind, expected[i].kind) << "call " << i;
      ASSERT_EQ(std::memcmp(actual[i].value, expected[i].value, sizeof expected[i].value), 0)
          << "call " << i << " (" << actual[i].kind << "): " << actual[i].value[0] << ", " << actual[i].value[1] << ", "
          << actual[i].value[2] << " against " << expected[i].value[0] << ", " << expected[i].value[1] << ", "
          << expected[i].value[2];
    }
  }
}

}  // namespace
