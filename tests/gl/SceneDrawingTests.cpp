// The ground, the objects and their shadows in a frame set up as the engine
// sets it up, read back pixel by pixel; and the walk over the object table.
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <vector>

#include "GlProbe.h"
#include "core/EngineState.h"
#include "draw/DrawingState.h"
#include "draw/SceneDrawing.h"
#include "draw/ShapeDrawing.h"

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

// The ground is one unlit square from -100 to 100 in x and y at z = 0.
TEST_F(DrawingTest, GroundIsTheSquareOfSide200AtHeightZero) {
  const auto triangles = FeedbackTriangles([] { draw::DrawGround(); }, 150.0);
  ASSERT_EQ(triangles.size(), 2u);
  double area = 0.0;
  for (const FedTriangle& t : triangles) {
    area += 0.5 * Cross(t[1].world - t[0].world, t[2].world - t[0].world).z;
    for (const FedVertex& v : t) {
      EXPECT_NEAR(std::fabs(v.world.x), 100.0, 1e-3);
      EXPECT_NEAR(std::fabs(v.world.y), 100.0, 1e-3);
      EXPECT_NEAR(v.world.z, 0.0, 1e-3);
      EXPECT_NEAR(v.color[0], kGround[0], 1e-6);
      EXPECT_NEAR(v.color[1], kGround[1], 1e-6);
      EXPECT_NEAR(v.color[2], kGround[2], 1e-6);
    }
  }
  // Counter-clockwise seen from above, covering the whole square.
  EXPECT_NEAR(area, 200.0 * 200.0, 1e-2);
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

// Flat shading: every face of a box has one colour, even where the strip's
// triangles have corners that belong to the neighbouring face.
TEST_F(DrawingTest, BoxFacesAreEachOneColour) {
  BeginSceneFrame();
  const float position[3] = {0.0f, 0.0f, 1.0f};
  const float sides[3] = {1.0f, 1.0f, 1.0f};
  const Rotation identity = IdentityRotation();
  draw::SetDrawColor(1.0f, 1.0f, 0.0f, 1.0f);
  draw::DrawBox(position, identity.data(), sides);

  const struct {
    const char* face;
    Vec3 points[3];
  } faces[] = {
      {"front (+y)", {{-0.4, 0.5, 0.6}, {0.4, 0.5, 0.6}, {0.0, 0.5, 1.4}}},
      {"top (+z)", {{-0.4, 0.4, 1.5}, {0.4, 0.4, 1.5}, {0.0, -0.4, 1.5}}},
  };
  for (const auto& f : faces) {
    const Rgb first = PixelOf(f.points[0]);
    EXPECT_TRUE(IsLitYellow(first)) << f.face << ": " << first;
    for (const Vec3& point : f.points) {
      const Rgb pixel = PixelOf(point);
      EXPECT_LE(std::abs(pixel.r - first.r) + std::abs(pixel.g - first.g) + std::abs(pixel.b - first.b), 1)
          << f.face << ": " << pixel << " against " << first;
    }
  }
}

// cvDSetColor stores its colour, but every geometry is drawn opaque yellow.
TEST_F(DrawingTest, EveryObjectIsYellowWhateverColourWasSet) {
  FillRowOfShapes();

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

// A geometry is drawn with the class, sizes and pose that the physics library
// holds for it: the same triangles as the shape drawn directly.
TEST_F(DrawingTest, DrawGeometryDrawsTheShapeThePhysicsLibraryHolds) {
  const Vec3 p{1.5, -2.0, 2.5};
  const float position[3] = {1.5f, -2.0f, 2.5f};
  const Rotation rotation = RotationAbout(0.5, 1.0, -0.25, 2.0);
  const float sides[3] = {0.5f, 1.25f, 2.0f};
  const struct {
    const char* name;
    dGeomID geometry;
    std::function<void()> direct;
  } cases[] = {
      {"box", Box({0.5, 1.25, 2.0}, p, rotation), [&] { draw::DrawBox(position, rotation.data(), sides); }},
      {"sphere", Sphere(0.75, p, rotation), [&] { draw::DrawSphere(position, rotation.data(), 0.75f); }},
      {"capsule", Capsule(0.25, 1.5, p, rotation), [&] { draw::DrawCapsule(position, rotation.data(), 1.5f, 0.25f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    draw::SetDrawColor(1.0f, 1.0f, 0.0f, 1.0f);
    const auto expected = FeedbackTriangles(c.direct);
    draw::DSetColor(0.0f, 0.0f, 1.0f);
    const auto drawn = FeedbackTriangles([&c] { draw::DrawGeometry(c.geometry); });
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(Length(drawn[i][j].world - expected[i][j].world), 0.0, 1e-4) << "triangle " << i;
        for (int k = 0; k < 4; ++k) {
          EXPECT_NEAR(drawn[i][j].color[k], expected[i][j].color[k], 1e-5) << "triangle " << i;
        }
      }
    }
  }

  // No geometry, or one of a class the table never holds: nothing drawn.
  draw::DSetColor(0.0f, 0.0f, 1.0f);
  EXPECT_TRUE(FeedbackTriangles([] { draw::DrawGeometry(nullptr); }).empty());
  EXPECT_EQ(Engine().draw.color.blue, 1.0f) << "a null geometry changed the drawing colour";
  const dGeomID plane = Plane();
  EXPECT_TRUE(FeedbackTriangles([plane] { draw::DrawGeometry(plane); }).empty());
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
  EXPECT_EQ(Passes(triangles), (std::vector<Pass>{{false, 12},  // box
                                                  {true, 12},
                                                  {false, 168},  // capsule
                                                  {true, 168},
                                                  {false, 80},  // sphere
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
