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
  draw::DrawGround(Engine().notes);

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
  const auto triangles = FeedbackTriangles([] { draw::DrawGround(Engine().notes); }, 150.0);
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
  draw::DrawGround(Engine().notes);
  const float position[3] = {0.0f, 0.0f, 1.0f};
  const float sides[3] = {0.5f, 0.5f, 0.5f};
  const Rotation identity = IdentityRotation();
  draw::SetDrawColor(Engine().draw, 1.0f, 1.0f, 0.0f, 1.0f);
  draw::DrawBox(Engine().draw, position, identity.data(), sides);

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
  draw::SetDrawColor(Engine().draw, 1.0f, 1.0f, 0.0f, 1.0f);
  draw::DrawBox(Engine().draw, position, identity.data(), sides);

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
  draw::DrawGround(Engine().notes);
  draw::DSetColor(Engine().draw, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(draw::DrawObjs(Engine().objects, Engine().draw, Engine().notes), 1);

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
      {"box", Box({0.5, 1.25, 2.0}, p, rotation),
       [&] { draw::DrawBox(Engine().draw, position, rotation.data(), sides); }},
      {"sphere", Sphere(0.75, p, rotation), [&] { draw::DrawSphere(Engine().draw, position, rotation.data(), 0.75f); }},
      {"capsule", Capsule(0.25, 1.5, p, rotation),
       [&] { draw::DrawCapsule(Engine().draw, position, rotation.data(), 1.5f, 0.25f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    draw::SetDrawColor(Engine().draw, 1.0f, 1.0f, 0.0f, 1.0f);
    const auto expected = FeedbackTriangles(c.direct);
    draw::DSetColor(Engine().draw, 0.0f, 0.0f, 1.0f);
    const auto drawn = FeedbackTriangles([&c] { draw::DrawGeometry(Engine().draw, c.geometry); });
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
  draw::DSetColor(Engine().draw, 0.0f, 0.0f, 1.0f);
  EXPECT_TRUE(FeedbackTriangles([] { draw::DrawGeometry(Engine().draw, nullptr); }).empty());
  EXPECT_EQ(Engine().draw.color.blue, 1.0f) << "a null geometry changed the drawing colour";
  const dGeomID plane = Plane();
  EXPECT_TRUE(FeedbackTriangles([plane] { draw::DrawGeometry(Engine().draw, plane); }).empty());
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
  const auto triangles =
      FeedbackTriangles([&result] { result = draw::DrawObjs(Engine().objects, Engine().draw, Engine().notes); });
  EXPECT_EQ(result, 1);
  // The box and the capsule share no pixel with the shadow drawn before them
  // and are drawn lit together, then their shadows; the sphere's lit half
  // reaches into the box's shadow, so it comes after it.
  EXPECT_EQ(Passes(triangles), (std::vector<Pass>{{false, 12 + 168},  // box, capsule
                                                  {true, 12 + 168},
                                                  {false, 80},  // sphere
                                                  {true, 22}}));
}

// A frame of shapes drawn by cvDrawObjs, which groups the lit halves and the
// shadows, against the same shapes drawn one by one, lit and then shadowed:
// not one pixel may differ. The scenes crowd shapes into one another's
// shadows, above, beside and behind the eye.
TEST_F(DrawingTest, DrawObjsGivesThePixelsOfTheShapesDrawnOneByOne) {
  const struct {
    const char* name;
    int count;
    double spread;  // of the positions, around (0, 0, height)
    double height;
    double turn;  // of the view about z, degrees
    double tilt;  // about x
  } cases[] = {
      {"a resting grid of boxes", 100, 0.0, 0.25, 0.0, 0.0},
      {"a pile of mixed shapes", 150, 1.5, 0.6, 0.0, 0.0},
      {"the pile from the other side", 150, 1.5, 0.6, 180.0, 0.0},
      {"the pile from above", 150, 1.5, 0.6, 30.0, 40.0},
      {"shapes around and behind the eye", 120, 6.0, 2.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned seed = 20261u;
    const auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<double>((seed >> 8) & 0xffffu) / 65536.0;
    };
    for (int i = 0; i < c.count; ++i) {
      dGeomID shape = nullptr;
      if (c.spread == 0.0) {
        shape = Box({0.5, 0.5, 0.5}, {(i % 10) - 4.5, (i / 10) - 4.5, c.height}, IdentityRotation());
      } else {
        const Vec3 at{(next() - 0.5) * 2.0 * c.spread, (next() - 0.5) * 2.0 * c.spread, c.height * 2.0 * next()};
        const Rotation turned = RotationAbout(next() - 0.5, next() - 0.5, next(), 6.0 * next());
        const double size = 0.2 + 0.5 * next();
        switch (i % 3) {
          case 0: shape = Box({size, 0.3 + next(), 0.2 + 0.4 * next()}, at, turned); break;
          case 1: shape = Sphere(0.5 * size, at, turned); break;
          default: shape = Capsule(0.4 * size, 0.3 + next(), at, turned); break;
        }
      }
      FillSlot(i, shape);
    }
    Engine().objects.fillCount = c.count;

    const auto frame = [&c](const std::function<void()>& drawShapes) {
      BeginSceneFrame();
      glRotatef(static_cast<float>(c.tilt), 1.0f, 0.0f, 0.0f);
      glRotatef(static_cast<float>(c.turn), 0.0f, 0.0f, 1.0f);
      draw::DrawGround(Engine().notes);
      drawShapes();
      return ReadFrame();
    };
    const std::vector<GLubyte> grouped = frame([] { draw::DrawObjs(Engine().objects, Engine().draw, Engine().notes); });
    const std::vector<GLubyte> oneByOne = frame([&c] {
      for (int i = 0; i < c.count; ++i) {
        draw::DrawGeometry(Engine().draw, Engine().objects.slots[i].geometry[0]);
      }
    });
    ASSERT_EQ(grouped.size(), oneByOne.size());
    int differing = 0;
    for (std::size_t i = 0; i < grouped.size(); i += 4) {
      if (grouped[i] != oneByOne[i] || grouped[i + 1] != oneByOne[i + 1] || grouped[i + 2] != oneByOne[i + 2]) {
        ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
    // Shadows and lit shapes both in the frame.
    int shadow = 0;
    int lit = 0;
    for (std::size_t i = 0; i < grouped.size(); i += 4) {
      const Rgb pixel{grouped[i], grouped[i + 1], grouped[i + 2]};
      shadow += Near(pixel, kShadow[0], kShadow[1], kShadow[2]) ? 1 : 0;
      lit += IsLitYellow(pixel) ? 1 : 0;
    }
    EXPECT_GT(shadow, 1000);
    EXPECT_GT(lit, 1000);
  }
}

// Every switch between the lit and the shadow pass costs a software
// rasteriser a new fragment state in its frame's memory, tens of kilobytes:
// switching twice a shape made a frame of 100 boxes take megabytes from the
// heap and give them back, which some heaps return to the kernel every frame
// and fault in again. A resting grid of 100 boxes seen from above, each
// shadow cast away from the boxes after it, is drawn in a few groups.
TEST_F(DrawingTest, DrawObjsSwitchesPassesOncePerGroupOfShapesNotPerShape) {
  for (int i = 0; i < 100; ++i) {
    FillSlot(i, Box({0.5, 0.5, 0.5}, {(i % 10) - 4.5, (i / 10) - 4.5, 0.25}, IdentityRotation()));
  }
  Engine().objects.fillCount = 100;

  const auto passes =
      Passes(FeedbackTriangles([] { draw::DrawObjs(Engine().objects, Engine().draw, Engine().notes); }));
  int litTriangles = 0;
  int shadowTriangles = 0;
  for (const Pass& pass : passes) {
    (pass.shadow ? shadowTriangles : litTriangles) += pass.triangles;
  }
  EXPECT_EQ(litTriangles, 100 * 12);
  EXPECT_EQ(shadowTriangles, 100 * 12);
  EXPECT_LE(passes.size(), 20u) << "passes of lit and shadow triangles";
}

TEST_F(DrawingTest, EmptyTableDrawsNothing) {
  Engine().objects.fillCount = 0;
  FillSlot(0, Box({1.0, 1.0, 1.0}, {0.0, 0.0, 1.0}, IdentityRotation()));

  int result = 0;
  const auto triangles =
      FeedbackTriangles([&result] { result = draw::DrawObjs(Engine().objects, Engine().draw, Engine().notes); });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(triangles.empty());
  // Nothing was drawn, so the drawing colour is still the one at load.
  EXPECT_EQ(Engine().draw.color.alpha, 0.0f);
}

}  // namespace
}  // namespace corvane::gltest
