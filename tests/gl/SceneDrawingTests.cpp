// The ground, the objects and their shadows in a frame set up as the engine
// sets it up, read back pixel by pixel; and the walk over the object table.
#include <GL/gl.h>

#include <initializer_list>
#include <vector>

#include "GlProbe.h"
#include "draw/DrawState.h"
#include "draw/SceneDrawing.h"
#include "draw/ShapeDrawing.h"
#include "interface/EngineState.h"

namespace corvane::gltest {
namespace {

constexpr double kGround[3] = {0.1, 0.3, 0.3};
constexpr double kShadow[3] = {0.065, 0.195, 0.195};
constexpr double kClear[3] = {0.0, 0.0, 0.3};

TEST_F(DrawingTest, GroundIsOneFlatColourBelowTheClearedSky) {
  BeginSceneFrame();
  draw::DrawGround();

  for (const Vec3& point : {Vec3{0.0, 0.0, 0.0}, Vec3{3.0, -20.0, 0.0}, Vec3{-1.5, 2.0, 0.0}}) {
    const Rgb pixel = PixelOf(point);
    EXPECT_TRUE(Near(pixel, kGround[0], kGround[1], kGround[2])) << pixel << " at " << point.x << "," << point.y;
  }
  // The camera looks slightly above the horizon at the top of the frame.
  const Rgb sky = PixelAt(320, 475);
  EXPECT_TRUE(Near(sky, kClear[0], kClear[1], kClear[2])) << sky;

  // What the objects drawn after the ground meet.
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LESS);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// A box (0.5, 0.5, 0.5) at (0, 0, 1): its shadow is centred on (-1, -0.4)
// and only there; it passes the depth test against the ground at the same
// height.
TEST_F(DrawingTest, BoxShadowFallsWhereTheLightCastsIt) {
  BeginSceneFrame();
  draw::DrawGround();
  const float position[3] = {0.0f, 0.0f, 1.0f};
  const float sides[3] = {0.5f, 0.5f, 0.5f};
  const Rotation identity = IdentityRotation();
  draw::SetDrawColor(1.0f, 1.0f, 0.0f, 1.0f);
  draw::DrawBox(position, identity.data(), sides);

  const struct {
    Vec3 point;
    const double* color;
    const char* what;
  } cases[] = {
      {{-1.0, -0.4, 0.0}, kShadow, "under the light from the box's centre"},
      {{-1.2, -0.55, 0.0}, kShadow, "under the light from the box's top"},
      {{-0.6, -0.2, 0.0}, kShadow, "under the light from the box's bottom"},
      {{1.0, -0.4, 0.0}, kGround, "beside the box, away from the light"},
      {{0.0, 0.0, 0.0}, kGround, "straight below the box"},
      {{-1.0, 0.6, 0.0}, kGround, "beside the shadow"},
  };
  for (const auto& c : cases) {
    const Rgb pixel = PixelOf(c.point);
    EXPECT_TRUE(Near(pixel, c.color[0], c.color[1], c.color[2])) << c.what << ": " << pixel;
  }
  const Rgb top = PixelOf({0.0, 0.1, 1.25});
  EXPECT_TRUE(IsLitYellow(top)) << top;
}

// cvDSetColor stores its colour, but every geometry is drawn opaque yellow.
TEST_F(DrawingTest, EveryObjectIsYellowWhateverColourWasSet) {
  const Rotation identity = IdentityRotation();
  FillSlot(0, Box({0.6, 0.6, 0.6}, {-2.0, 0.0, 1.0}, identity));
  FillSlot(1, Sphere(0.4, {0.0, 0.0, 1.0}, identity));
  FillSlot(2, Capsule(0.3, 0.6, {2.0, 0.0, 1.0}, identity));
  Engine().objects.fillCount = 3;

  BeginSceneFrame();
  draw::DrawGround();
  draw::DSetColor(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(draw::DrawObjs(), 1);

  for (double x : {-2.0, 0.0, 2.0}) {
    const Rgb object = PixelOf({x, 0.0, 1.0});
    EXPECT_TRUE(IsLitYellow(object)) << "object at x " << x << ": " << object;
    const Rgb shadow = PixelOf({x - 1.0, -0.4, 0.0});
    EXPECT_TRUE(Near(shadow, kShadow[0], kShadow[1], kShadow[2])) << "shadow of object at x " << x << ": " << shadow;
  }
  const DrawColor& color = Engine().draw.color;
  EXPECT_EQ(color.red, 1.0f);
  EXPECT_EQ(color.green, 1.0f);
  EXPECT_EQ(color.blue, 0.0f);
  EXPECT_EQ(color.alpha, 1.0f);
}

// Slots below the fill count are walked in order with all three geometry
// entries in order; empty entries, empty slots and geometries of other
// classes draw nothing and do not stop the walk; slots from the fill count on
// are not looked at.
TEST_F(DrawingTest, DrawObjsDrawsEveryGeometryBelowTheFillCountInOrder) {
  const Rotation identity = IdentityRotation();
  FillSlot(0, Box({2.0, 1.0, 1.0}, {0.0, 0.0, 1.0}, identity));
  FillSlot(1, nullptr);
  FillSlot(2, nullptr, Capsule(0.5, 1.0, {3.0, 0.0, 2.0}, identity), Sphere(1.0, {-3.0, 0.0, 2.0}, identity));
  FillSlot(3, Plane());
  FillSlot(4, Box({1.0, 1.0, 1.0}, {5.0, 5.0, 1.0}, identity));
  Engine().objects.fillCount = 4;

  int result = 0;
  const auto triangles = FeedbackTriangles([&result] { result = draw::DrawObjs(); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Passes(triangles), (std::vector<Pass>{{false, 12},     // box
                                               {true, 12},
                                               {false, 168},    // capsule
                                               {true, 168},
                                               {false, 80},     // sphere
                                               {true, 22}}));
}

TEST_F(DrawingTest, EmptyTableDrawsNothing) {
  Engine().objects.fillCount = 0;
  FillSlot(0, Box({1.0, 1.0, 1.0}, {0.0, 0.0, 1.0}, IdentityRotation()));

  int result = 0;
  const auto triangles = FeedbackTriangles([&result] { result = draw::DrawObjs(); });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(triangles.empty());
  // Nothing was drawn, so the drawing colour is still the one at load.
  EXPECT_EQ(Engine().draw.color.alpha, 0.0f);
}

}  // namespace
}  // namespace corvane::gltest
