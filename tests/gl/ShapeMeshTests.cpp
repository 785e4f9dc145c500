// The three meshes and the sphere's shadow outline as the GL receives them:
// vertex counts from the GL's pipeline statistics, and whole triangles with
// their lit colours from feedback mode, mapped back to world coordinates.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GlProbe.h"
#include "core/EngineState.h"
#include "draw/DrawingState.h"
#include "draw/ShapeDrawing.h"
#include "draw/ShapeMeshes.h"

namespace corvane::gltest {
namespace {

// Checks shape drawing by comparing what the GL receives with geometry worked out independently in
// the tests. The geometry tests run a draw call in feedback mode, split the returned triangles at
// a fixed index into a lit half followed by a shadow half, then map lit vertices back into the
// shape's own frame. The lit half is tested for position, winding and light level, and the shadow
// half against a projection of the lit half or, for the sphere, against light rays touching it.
// The draw calls share the engine's drawing state, so a test that checks lit colours sets opaque
// yellow first.
constexpr double kPositionTolerance = 2e-4;
// Shadows come back from feedback slightly above z = 0 (shortened depth range).
constexpr double kShadowHeightTolerance = 0.01;
// Slightly less than one step of an 8-bit channel (1/255 is about 0.0039).
constexpr double kColorTolerance = 3e-3;

// Returns a copy. A range that runs past the end gives an empty list instead of a partial one, and
// loops over an empty list check nothing, so callers assert the triangle count or the passes
// before slicing.
std::vector<FedTriangle> Slice(const std::vector<FedTriangle>& all, size_t first, size_t count) {
  if (first + count > all.size()) {
    return {};
  }
  return {all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(first + count)};
}

Vec3 Centroid(const FedTriangle& t) { return (1.0 / 3.0) * (t[0].world + t[1].world + t[2].world); }
// Not normalised: its length is twice the triangle's area and its direction follows the vertex
// order. The tests read winding from its sign, and a degenerate triangle gives a vector near zero.
Vec3 AreaNormal(const FedTriangle& t) { return Cross(t[1].world - t[0].world, t[2].world - t[0].world); }

// Count of points that differ by more than the tolerance.
size_t DistinctPoints(const std::vector<FedTriangle>& triangles) {
  // Holds the first vertex found at each place. Later vertices within 1e-3 count as the same
  // point, a margin wider than the position tolerance, so rounding can't split one corner into
  // two.
  std::vector<Vec3> points;
  for (const FedTriangle& t : triangles) {
    for (const FedVertex& v : t) {
      const bool seen =
          std::any_of(points.begin(), points.end(), [&v](const Vec3& p) { return Length(p - v.world) < 1e-3; });
      if (!seen) {
        points.push_back(v.world);
      }
    }
  }
  return points.size();
}

// The shadow pass draws the same triangles as the lit pass, each point moved
// along the light onto the ground, in the shadow colour.
void ExpectShadowOf(const std::vector<FedTriangle>& lit, const std::vector<FedTriangle>& shadow) {
  // Guards the indexing of shadow below. A failed ASSERT leaves only this helper, and the calling
  // test goes on.
  ASSERT_EQ(shadow.size(), lit.size());
  for (size_t i = 0; i < lit.size(); ++i) {
    for (int j = 0; j < 3; ++j) {
      // Pairs vertices by index, so the shadow pass must submit its triangles in the same order as
      // the lit pass. A point (1, 2, 6) is expected at (1 - 6, 2 - 2.4, 0) = (-5, -0.4, 0).
      const Vec3 expected = ShadowOf(lit[i][j].world);
      const Vec3& actual = shadow[i][j].world;
      EXPECT_NEAR(actual.x, expected.x, kPositionTolerance) << "triangle " << i << " vertex " << j;
      EXPECT_NEAR(actual.y, expected.y, kPositionTolerance) << "triangle " << i << " vertex " << j;
      EXPECT_NEAR(actual.z, 0.0, kShadowHeightTolerance) << "triangle " << i << " vertex " << j;
      EXPECT_TRUE(IsShadowColor(shadow[i][j].color)) << "triangle " << i << " vertex " << j;
    }
  }
}

// The normal must be of unit length and in world coordinates, because the expected level is
// computed from it directly.
void ExpectLitYellow(const FedVertex& v, const Vec3& normal, const std::string& where) {
  const double level = LitYellowLevel(normal);
  EXPECT_NEAR(v.color[0], level, kColorTolerance) << where;
  EXPECT_NEAR(v.color[1], level, kColorTolerance) << where;
  EXPECT_NEAR(v.color[2], 0.0, kColorTolerance) << where;
}

// --- Vertex counts -------------------------------------------------------------

TEST_F(DrawingTest, MeshesSubmitTheirVerticesAndTriangles) {
  BeginWorldView();
  const float pose[3] = {0.0f, 0.0f, 2.0f};
  const Rotation identity = IdentityRotation();
  const float sides[3] = {1.0f, 2.0f, 3.0f};
  // A strip or fan of n vertices makes n - 2 triangles: the box's strip of 10 and two fans of 4
  // give 8 + 2 + 2 = 12 from 18 vertices, and a capsule strip of 26 gives 24, times 7 is 168. The
  // sphere's 80 triangles share no vertices, hence 240. Shapes with shadows add both passes, such
  // as 240 + 24 vertices for the sphere.
  const struct {
    const char* name;
    std::function<void()> draw;
    std::uint64_t vertices;
    std::uint64_t triangles;
  } cases[] = {
      {"box mesh: strip of 10, fans of 4", [] { draw::BoxMesh(1.0f, 2.0f, 3.0f); }, 18, 12},
      {"sphere mesh, compiling its list", [] { draw::SphereMesh(Engine().draw); }, 240, 80},
      {"sphere mesh from its list", [] { draw::SphereMesh(Engine().draw); }, 240, 80},
      {"capsule mesh: 7 strips of 26", [] { draw::CapsuleMesh(1.0f, 0.5f); }, 182, 168},
      {"capsule mesh of length 0", [] { draw::CapsuleMesh(0.0f, 0.5f); }, 182, 168},
      {"sphere shadow: fan of 24", [] { draw::SphereShadowDisc(Engine().draw, 0.0f, 0.0f, 1.0f, 1.0f); }, 24, 22},
      {"box with shadow", [&] { draw::DrawBox(Engine().draw, pose, identity.data(), sides); }, 36, 24},
      {"sphere with shadow", [&] { draw::DrawSphere(Engine().draw, pose, identity.data(), 0.5f); }, 264, 102},
      {"capsule with shadow", [&] { draw::DrawCapsule(Engine().draw, pose, identity.data(), 1.0f, 0.5f); }, 364, 336},
  };
  // The order of the cases matters for the sphere: the first call compiles the display list and
  // the second replays it, and both must submit the same counts.
  for (const auto& c : cases) {
    const Submitted counted = CountSubmitted(c.draw);
    EXPECT_EQ(counted.vertices, c.vertices) << c.name;
    EXPECT_EQ(counted.primitives, c.triangles) << c.name;
  }
}

// --- Box ---------------------------------------------------------------------------

struct Pose {
  // The centre of the shape, not its foot: a box 6 high that stands on the ground has z 3.
  Vec3 position;
  Rotation rotation;
};

TEST_F(DrawingTest, BoxIsLitFacePerFaceAndItsShadowIsTheFlattenedBox) {
  const struct {
    Vec3 sides;
    Pose pose;
  } cases[] = {
      {{2.0, 4.0, 6.0}, {{0.0, 0.0, 3.0}, IdentityRotation()}},
      {{1.0, 0.5, 2.5}, {{2.0, -1.0, 4.0}, RotationAbout(0.3, -1.0, 0.6, 1.1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("box " + std::to_string(c.sides.x) + " x " + std::to_string(c.sides.y) + " x " +
                 std::to_string(c.sides.z));
    const float position[3] = {static_cast<float>(c.pose.position.x), static_cast<float>(c.pose.position.y),
                               static_cast<float>(c.pose.position.z)};
    const float sides[3] = {static_cast<float>(c.sides.x), static_cast<float>(c.sides.y),
                            static_cast<float>(c.sides.z)};
    // The expected light levels assume this colour; the drawing state at load has alpha 0.
    draw::SetDrawColor(Engine().draw, 1.0f, 1.0f, 0.0f, 1.0f);
    const auto triangles =
        FeedbackTriangles([&] { draw::DrawBox(Engine().draw, position, c.pose.rotation.data(), sides); });
    // Exactly one lit run followed by one shadow run. This is what makes the slices at 0 and 12
    // the two halves.
    ASSERT_EQ(Passes(triangles), (std::vector<Pass>{{false, 12}, {true, 12}}));
    const auto lit = Slice(triangles, 0, 12);
    const Vec3 half = 0.5 * c.sides;

    for (size_t i = 0; i < lit.size(); ++i) {
      const std::string where = "lit triangle " + std::to_string(i);
      for (const FedVertex& v : lit[i]) {
        // Undoes the pose in reverse: translation first, then rotation. In the box's own frame
        // every vertex must be a corner, so for sides (2, 4, 6) the absolute coordinates are (1,
        // 2, 3).
        const Vec3 local = RotateBack(c.pose.rotation, v.world - c.pose.position);
        EXPECT_NEAR(std::fabs(local.x), half.x, kPositionTolerance) << where;
        EXPECT_NEAR(std::fabs(local.y), half.y, kPositionTolerance) << where;
        EXPECT_NEAR(std::fabs(local.z), half.z, kPositionTolerance) << where;
      }
      // Facing outwards, and flat-shaded with the face's own normal, which is
      // the normal of the triangle's last (provoking) vertex.
      const Vec3 faceNormal = Normalized(AreaNormal(lit[i]));
      // The box is convex, so an outward normal points away from its centre on every face.
      EXPECT_GT(Dot(faceNormal, Centroid(lit[i]) - c.pose.position), 0.0) << where;
      // Only the last vertex is checked, since flat shading takes the face's colour from it; the
      // other two may carry a neighbouring face's normal.
      ExpectLitYellow(lit[i][2], faceNormal, where);
    }
    // The 36 vertices of 12 triangles must fall on all eight corners, which the absolute values
    // above can't show.
    EXPECT_EQ(DistinctPoints(lit), 8u);
    ExpectShadowOf(lit, Slice(triangles, 12, 12));
  }
}

// A box (2, 4, 6) standing at (0, 0, 3) spans z from 0 to 6; its shadow
// reaches from x -7 to 1 and y -4.4 to 2.
TEST_F(DrawingTest, BoxShadowReachesAsFarAsTheLightCastsItsTop) {
  const float position[3] = {0.0f, 0.0f, 3.0f};
  const float sides[3] = {2.0f, 4.0f, 6.0f};
  const Rotation identity = IdentityRotation();
  // No colour is set because only positions are checked. For the same reason the halves are told
  // apart by the count of 24 and not by their colours.
  const auto triangles = FeedbackTriangles([&] { draw::DrawBox(Engine().draw, position, identity.data(), sides); });
  ASSERT_EQ(triangles.size(), 24u);

  // The member pointer picks the axis. The starting values lie far outside the view, so an empty
  // part returns low above high and fails the comparison.
  const auto extent = [](const std::vector<FedTriangle>& part, double Vec3::*axis) {
    double low = 1e9;
    double high = -1e9;
    for (const FedTriangle& t : part) {
      for (const FedVertex& v : t) {
        low = std::min(low, v.world.*axis);
        high = std::max(high, v.world.*axis);
      }
    }
    return std::make_pair(low, high);
  };
  const auto lit = Slice(triangles, 0, 12);
  const auto shadow = Slice(triangles, 12, 12);
  // The far ends of the shadow come from the top at z 6: x is -1 - 6 = -7 and y is -2 - 0.4 * 6 =
  // -4.4. The near ends, 1 and 2, come from the bottom at z 0, which doesn't move.
  const struct {
    const std::vector<FedTriangle>* part;
    double Vec3::*axis;
    double low;
    double high;
    const char* name;
  } cases[] = {
      {&lit, &Vec3::x, -1.0, 1.0, "box x"},       {&lit, &Vec3::y, -2.0, 2.0, "box y"},
      {&lit, &Vec3::z, 0.0, 6.0, "box z"},        {&shadow, &Vec3::x, -7.0, 1.0, "shadow x"},
      {&shadow, &Vec3::y, -4.4, 2.0, "shadow y"},
  };
  for (const auto& c : cases) {
    const auto [low, high] = extent(*c.part, c.axis);
    EXPECT_NEAR(low, c.low, kPositionTolerance) << c.name;
    EXPECT_NEAR(high, c.high, kPositionTolerance) << c.name;
  }
}

// --- Sphere ----------------------------------------------------------------------

TEST_F(DrawingTest, SphereIsSmoothlyLitSubdividedIcosahedronWithOutlineShadow) {
  const Vec3 centre{1.0, -2.0, 3.0};
  const double radius = 2.0;  // scaled normals must still light at unit length
  const Rotation rotation = RotationAbout(1.0, 1.0, 0.0, 0.8);
  const float position[3] = {1.0f, -2.0f, 3.0f};
  draw::SetDrawColor(Engine().draw, 1.0f, 1.0f, 0.0f, 1.0f);
  const auto triangles = FeedbackTriangles(
      [&] { draw::DrawSphere(Engine().draw, position, rotation.data(), static_cast<float>(radius)); });
  ASSERT_EQ(Passes(triangles), (std::vector<Pass>{{false, 80}, {true, 22}}));

  const auto lit = Slice(triangles, 0, 80);
  for (size_t i = 0; i < lit.size(); ++i) {
    const std::string where = "lit triangle " + std::to_string(i);
    for (const FedVertex& v : lit[i]) {
      // For a sphere the direction from the centre is also the normal, so the rotation isn't
      // needed here. All three vertices are checked, because smooth shading lights each one by its
      // own normal.
      const Vec3 outward = v.world - centre;
      EXPECT_NEAR(Length(outward), radius, kPositionTolerance) << where;
      ExpectLitYellow(v, Normalized(outward), where);
    }
    EXPECT_GT(Dot(AreaNormal(lit[i]), Centroid(lit[i]) - centre), 0.0) << where << " faces inwards";
  }
  // 12 corners and 30 edge midpoints.
  EXPECT_EQ(DistinctPoints(lit), 42u);

  // The outline: a fan around its first point; every point lies where a light
  // ray touching the sphere meets the ground, running counter-clockwise.
  const auto outline = Slice(triangles, 80, 22);
  // Must be of unit length, so that the cross product below is a distance.
  const Vec3 light = Normalized({draw::kLightDirection[0], draw::kLightDirection[1], draw::kLightDirection[2]});
  for (size_t i = 0; i < outline.size(); ++i) {
    const std::string where = "outline triangle " + std::to_string(i);
    EXPECT_NEAR(Length(outline[i][0].world - outline[0][0].world), 0.0, kPositionTolerance) << where;
    for (const FedVertex& v : outline[i]) {
      // Feedback returns shadow points slightly above the ground; that height would falsify the
      // distance to the ray.
      const Vec3 ground{v.world.x, v.world.y, 0.0};
      // The length of this cross product is the distance from the centre to the light ray through
      // the ground point. It equals the radius only when the ray just touches the sphere.
      EXPECT_NEAR(Length(Cross(centre - ground, light)), radius, 1e-3) << where;
      EXPECT_NEAR(v.world.z, 0.0, kShadowHeightTolerance) << where;
      EXPECT_TRUE(IsShadowColor(v.color)) << where;
    }
    EXPECT_GT(AreaNormal(outline[i]).z, 0.0) << where << " runs clockwise";
  }
  // 22 fan triangles use 24 vertices, so none of them may coincide, not even the last with the
  // first.
  EXPECT_EQ(DistinctPoints(outline), 24u);
}

// A unit sphere at (0, 0, 1): the outline starts on its long axis at
// (-1 + 1.4696938 * 0.9284767, 0.4 * 1.4696938 * 0.9284767 - 0.4); the long
// half-axis is 1.4696938 and the short one 1.
TEST_F(DrawingTest, SphereShadowOutlineStartsOnItsLongAxis) {
  const auto triangles = FeedbackTriangles([] { draw::SphereShadowDisc(Engine().draw, 0.0f, 0.0f, 1.0f, 1.0f); });
  ASSERT_EQ(triangles.size(), 22u);

  const Vec3 first = triangles[0][0].world;
  EXPECT_NEAR(first.x, 0.3646, 1e-3);
  EXPECT_NEAR(first.y, 0.1458, 1e-3);
  double longest = 0.0;
  double shortest = 1e9;
  // The sphere's centre (0, 0, 1) projected along the light.
  const Vec3 centre{-1.0, -0.4, 0.0};
  for (const FedTriangle& t : triangles) {
    for (const FedVertex& v : t) {
      const double d = Length(Vec3{v.world.x, v.world.y, 0.0} - centre);
      longest = std::max(longest, d);
      shortest = std::min(shortest, d);
    }
  }
  EXPECT_NEAR(longest, 1.4696938, 1e-3);
  EXPECT_NEAR(shortest, 1.0, 1e-3);

  const draw::DrawingState& state = Engine().draw;
  EXPECT_TRUE(state.shadowFactorsReady);
  // For the light direction (1, 0.4, 1) this is 1 / sqrt(1 + 0.16), which scales the ground
  // direction (1, 0.4) to unit length. The stretch is sqrt(1 + 0.16 + 1), the ratio of the
  // outline's long half-axis to the radius.
  EXPECT_FLOAT_EQ(state.invLen, 0.9284767f);
  EXPECT_FLOAT_EQ(state.stretch, 1.4696938f);
}

// --- Capsule ---------------------------------------------------------------------

TEST_F(DrawingTest, CapsuleIsRoundEverywhereAndItsShadowIsTheFlattenedCapsule) {
  // The second capsule spans z from -0.75 to 2.75, so part of it is below the ground. The
  // projection isn't cut off there: points with negative z move the opposite way.
  const struct {
    double length;
    double radius;
    Pose pose;
  } cases[] = {
      {1.5, 0.5, {{2.0, 1.0, 3.0}, RotationAbout(1.0, -0.5, 0.25, 0.9)}},
      {3.0, 0.25, {{-1.0, 2.0, 1.0}, IdentityRotation()}},
      // Length 0: a sphere made of the two hemispheres, the side of zero height.
      {0.0, 0.7, {{-1.0, 0.0, 2.0}, IdentityRotation()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("capsule length " + std::to_string(c.length) + " radius " + std::to_string(c.radius));
    const float position[3] = {static_cast<float>(c.pose.position.x), static_cast<float>(c.pose.position.y),
                               static_cast<float>(c.pose.position.z)};
    draw::SetDrawColor(Engine().draw, 1.0f, 1.0f, 0.0f, 1.0f);
    const auto triangles = FeedbackTriangles([&] {
      draw::DrawCapsule(Engine().draw, position, c.pose.rotation.data(), static_cast<float>(c.length),
                        static_cast<float>(c.radius));
    });
    ASSERT_EQ(Passes(triangles), (std::vector<Pass>{{false, 168}, {true, 168}}));
    const auto lit = Slice(triangles, 0, 168);
    // Half the straight part only; the caps add the radius at each end, so length 1.5 and radius
    // 0.5 reach 1.25 from the centre.
    const double h = 0.5 * c.length;

    double top = -1e9;
    double bottom = 1e9;
    for (size_t i = 0; i < lit.size(); ++i) {
      const std::string where = "lit triangle " + std::to_string(i);
      for (const FedVertex& v : lit[i]) {
        const Vec3 local = RotateBack(c.pose.rotation, v.world - c.pose.position);
        // The nearest point on the capsule's axis. With h 0.75, a pole at local z 1.25 clamps to
        // 0.75 and leaves an outward vector of length 0.5 along z; a point on the side keeps its
        // own z, so its outward vector is horizontal. With length 0 it is always the centre.
        const Vec3 axisPoint{0.0, 0.0, std::clamp(local.z, -h, h)};
        const Vec3 outward = local - axisPoint;
        EXPECT_NEAR(Length(outward), c.radius, kPositionTolerance) << where;
        // The outward vector is in the capsule's frame, but the lighting is computed in world
        // coordinates, so it is rotated back out first.
        ExpectLitYellow(v, Rotate(c.pose.rotation, Normalized(outward)), where);
        top = std::max(top, local.z);
        bottom = std::min(bottom, local.z);
      }
      const Vec3 area = AreaNormal(lit[i]);
      // A triangle without area has no usable direction, so its winding is skipped. It still
      // counts towards the 168.
      if (Length(area) > 1e-4) {  // strips meeting at a pole, or a side of height 0
        const Vec3 centroid = RotateBack(c.pose.rotation, Centroid(lit[i]) - c.pose.position);
        const Vec3 outward = centroid - Vec3{0.0, 0.0, std::clamp(centroid.z, -h, h)};
        // The area normal is a direction, so it is only rotated back, without subtracting the
        // position.
        EXPECT_GT(Dot(RotateBack(c.pose.rotation, area), outward), 0.0) << where << " faces inwards";
      }
    }
    // The radius check alone would pass for a mesh with its ends missing; this shows that both
    // poles are reached.
    EXPECT_NEAR(top, h + c.radius, kPositionTolerance);
    EXPECT_NEAR(bottom, -h - c.radius, kPositionTolerance);
    ExpectShadowOf(lit, Slice(triangles, 168, 168));
  }
}

}  // namespace
}  // namespace corvane::gltest
