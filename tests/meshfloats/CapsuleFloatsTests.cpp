// The capsule mesh, float for float. This program takes the place of the GL
// calls that carry the mesh's numbers (glBegin, glEnd, glNormal3f,
// glVertex3f) and checks that the mesh's calls and every one of their
// floats, bit for bit, still give the digest recorded when its two end caps
// came to share one routine walked with a sign (from the pair of loops the
// caps had before, which gave exactly these floats).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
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

// FNV-1a over each call's kind and the bit patterns of its three floats.
std::uint64_t Digest(const std::vector<Call>& calls) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const Call& call : calls) {
    unsigned char bytes[1 + sizeof call.value];
    bytes[0] = static_cast<unsigned char>(call.kind);
    std::memcpy(bytes + 1, call.value, sizeof call.value);
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  }
  return hash;
}

TEST(CapsuleFloats, EveryNormalAndVertexIsBitForBitAsRecorded) {
  const struct {
    float length;
    float radius;
    std::uint64_t digest;
  } cases[] = {
      {1.0f, 0.5f, 0x46858edb6e516724ull},  {0.0f, 0.5f, 0xb3bed991baf4c020ull},  {3.7f, 0.013f, 0xb6a666a1608f0cb8ull},
      {1e-6f, 1e3f, 0x57241b391ff279e0ull}, {0.2f, 1e-6f, 0x38de9880152f668cull}, {1e6f, 2.5f, 0x165644f541b30e6cull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << ", radius " << c.radius);
    gCalls.clear();
    corvane::draw::CapsuleMesh(c.length, c.radius);
    ASSERT_EQ(gCalls.size(), 7u * (2 + 4 * (kSides + 1)));  // 7 strips of 26 points
    EXPECT_EQ(Digest(gCalls), c.digest);
  }
}

}  // namespace
