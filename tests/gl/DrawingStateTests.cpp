// The drawing colour, the two passes and the two matrices, read back from the
// GL state they leave.
#include <GL/gl.h>

#include <array>

#include "GlProbe.h"
#include "core/EngineState.h"
#include "draw/DrawingState.h"
#include "draw/SceneDrawing.h"

namespace corvane::gltest {
namespace {

using ::testing::Test;

// GL writes four floats for the ambient, diffuse and specular colours, which fills the array
// exactly. The query takes GL_FRONT or GL_BACK, not GL_FRONT_AND_BACK, so callers ask for one face
// at a time.
std::array<float, 4> Material(GLenum face, GLenum property) {
  std::array<float, 4> value{};
  glGetMaterialfv(face, property, value.data());
  return value;
}

// The tolerance is there because the expected values are products such as 0.7 * 0.25 = 0.175,
// which floats do not hold exactly.
void ExpectNear4(const std::array<float, 4>& actual, const std::array<float, 4>& expected, const char* what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(actual[i], expected[i], 1e-6f) << what << " component " << i;
  }
}

TEST_F(DrawingTest, LitPassTakesMaterialFromDrawColourOnBothFaces) {
  // Lighting, texturing and blending start out opposite to what the lit pass needs, so the checks
  // pass only if BeginLitPass switches each of them itself.
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  draw::SetDrawColor(Engine().draw, 0.5f, 1.0f, 0.25f, 0.75f);

  draw::BeginLitPass(Engine().draw);

  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  for (GLenum face : {GL_FRONT, GL_BACK}) {
    SCOPED_TRACE(face == GL_FRONT ? "front" : "back");
    // The colour is scaled by 0.3 for ambient, 0.7 for diffuse and 0.2 for specular: red 0.5 gives
    // 0.15, 0.35 and 0.1. Alpha is not scaled and stays 0.75 in all three.
    ExpectNear4(Material(face, GL_AMBIENT), {0.15f, 0.3f, 0.075f, 0.75f}, "ambient");
    ExpectNear4(Material(face, GL_DIFFUSE), {0.35f, 0.7f, 0.175f, 0.75f}, "diffuse");
    ExpectNear4(Material(face, GL_SPECULAR), {0.1f, 0.2f, 0.05f, 0.75f}, "specular");
    GLfloat shininess = 0.0f;
    glGetMaterialfv(face, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 5.0f);
  }
}

TEST_F(DrawingTest, DSetColorStoresOpaqueColourThatTheLitPassUses) {
  EXPECT_EQ(draw::DSetColor(Engine().draw, 0.2f, 0.4f, 0.6f), 1);
  const DrawColor& color = Engine().draw.color;
  EXPECT_EQ(color.red, 0.2f);
  EXPECT_EQ(color.green, 0.4f);
  EXPECT_EQ(color.blue, 0.6f);
  // DSetColor takes no alpha, so it has to store 1 itself. The four values are stored without
  // arithmetic and can be compared exactly.
  EXPECT_EQ(color.alpha, 1.0f);

  draw::BeginLitPass(Engine().draw);
  ExpectNear4(Material(GL_FRONT, GL_DIFFUSE), {0.14f, 0.28f, 0.42f, 1.0f}, "diffuse");
}

TEST_F(DrawingTest, ShadowPassIsUnlitInShadowColourWithShortenedDepthRange) {
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);

  draw::BeginShadowPass();

  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  std::array<float, 4> color{};
  glGetFloatv(GL_CURRENT_COLOR, color.data());
  ExpectNear4(color, {0.065f, 0.195f, 0.195f, 1.0f}, "current colour");
  // GL keeps depth range values within 0 to 1, so -1 can remain only if the query wrote nothing.
  GLdouble range[2] = {-1.0, -1.0};
  glGetDoublev(GL_DEPTH_RANGE, range);
  EXPECT_EQ(range[0], 0.0);
  // With the far end at 0.9999 a depth of 0.5 is stored as 0.49995, slightly nearer than the same
  // depth under the full range. This lets a shadow win over a surface lying in the same plane.
  EXPECT_NEAR(range[1], 0.9999, 1e-7);
}

// The matrix that PushPose multiplies with maps the shape's own axes to the
// rotation's columns and its origin to the position; the fourth float of each
// row of the rotation (a huge value here) must not be read.
TEST_F(DrawingTest, PushPoseMultipliesTopByRotationAndPosition) {
  const Rotation rotation = RotationAbout(1.0, 2.0, -0.5, 0.7);
  const float position[3] = {1.5f, -2.0f, 3.25f};
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -10.0f);  // a view under the pose
  const StackState before = ReadStackState();

  draw::PushPose(position, rotation.data());

  const StackState after = ReadStackState();
  EXPECT_EQ(after.depth, before.depth + 1);
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      // The rotation is stored by rows of four floats and GL's matrix by columns, so row 0, column
      // 1 is rotation[1] but top[4]. Exact comparison works because the view below is a pure
      // translation, which multiplies these elements by 0 and 1 only.
      EXPECT_EQ(after.top[4 * column + row], rotation[4 * row + column]) << "row " << row << " column " << column;
    }
    EXPECT_EQ(after.top[4 * column + 3], 0.0f);
  }
  EXPECT_NEAR(after.top[12], 1.5f, 1e-6f);
  EXPECT_NEAR(after.top[13], -2.0f, 1e-6f);
  // The view's -10 is added to the pose's 3.25, giving -6.75. A PushPose that loaded its matrix
  // instead of multiplying would leave 3.25.
  EXPECT_NEAR(after.top[14], 3.25f - 10.0f, 1e-6f);
  EXPECT_EQ(after.top[15], 1.0f);
  glPopMatrix();
  EXPECT_EQ(ReadStackState(), before);
}

// Every point moves along the light direction down to z = 0:
// (x, y, z) -> (x - z, y - 0.4 z, 0); all points of one light ray, whatever
// their height, fall on the same ground point.
TEST_F(DrawingTest, ShadowProjectionFlattensAlongTheLightDirection) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLint depthBefore = ReadStackState().depth;
  draw::PushShadowProjection();
  const StackState pushed = ReadStackState();
  EXPECT_EQ(pushed.depth, depthBefore + 1);
  // Multiplies the pushed matrix, stored by columns, with (x, y, z, 1). The model-view was the
  // identity before the push, so the result is the projection alone.
  const auto apply = [&pushed](const Vec3& p) {
    const auto& m = pushed.top;
    return std::array<double, 4>{
        m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
        m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
  };

  const struct {
    Vec3 point;
    Vec3 shadow;
  } cases[] = {
      {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},     {{2.0, -3.0, 0.0}, {2.0, -3.0, 0.0}},
      {{0.0, 0.0, 1.0}, {-1.0, -0.4, 0.0}},   {{1.0, 2.0, 6.0}, {-5.0, -0.4, 0.0}},
      {{-1.0, -2.0, 6.0}, {-7.0, -4.4, 0.0}}, {{3.0, 1.0, -2.0}, {5.0, 1.8, 0.0}},
  };
  // For (1, 2, 6) the shadow is x = 1 - 6 = -5 and y = 2 - 0.4 * 6 = -0.4. The point at z = -2
  // lies below the ground and moves the other way: (3, 1, -2) goes to (5, 1.8).
  for (const auto& c : cases) {
    const auto s = apply(c.point);
    EXPECT_NEAR(s[0], c.shadow.x, 1e-5) << "x of " << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_NEAR(s[1], c.shadow.y, 1e-5) << "y of " << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_EQ(s[2], 0.0);
    // A w of exactly 1 means the projection is parallel, with no perspective divide to shift the
    // shadow.
    EXPECT_EQ(s[3], 1.0);
  }

  const Vec3 light{draw::kLightDirection[0], draw::kLightDirection[1], draw::kLightDirection[2]};
  const Vec3 start{0.5, -1.0, 0.75};
  const auto near = apply(start);
  // This ties the matrix to kLightDirection: start lands on (-0.25, -1.3), and a point three light
  // vectors along lands there too only if the direction's x equals its z and its y is 0.4 of its
  // z. Changing the direction or the matrix alone fails here.
  const auto far = apply(start + 3.0 * light);
  EXPECT_NEAR(near[0], far[0], 1e-5);
  EXPECT_NEAR(near[1], far[1], 1e-5);
  glPopMatrix();
}

}  // namespace
}  // namespace corvane::gltest
