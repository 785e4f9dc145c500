// What the drawing tests look at: the GL's own feedback of the triangles that
// reach it, the pipeline's count of submitted vertices, read-back pixels of a
// frame set up as the engine sets it up, and the model-view stack. Also the
// fixture that gives every test a fresh headless context and the engine's
// drawing state and object table as they are at load.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CapturedOutput.h"
#include "HeadlessGl.h"

namespace corvane::gltest {

struct Vec3 {
  double x;
  double y;
  double z;
};
Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(double s, const Vec3& a);
double Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
double Length(const Vec3& a);
Vec3 Normalized(const Vec3& a);
// Where a point at height z falls when lit from (1, 0.4, 1): (x - z, y - 0.4 z, 0).
Vec3 ShadowOf(const Vec3& a);

// A rotation in ODE's 3x4 row layout as the drawing takes it (floats). The
// unused fourth float of each row holds a huge value, so that a matrix built
// from it shows at once if it was read.
using Rotation = std::array<float, 12>;
Rotation RotationAbout(double ax, double ay, double az, double angle);
Rotation IdentityRotation();
Vec3 Rotate(const Rotation& r, const Vec3& local);
// The inverse rotation (transpose).
Vec3 RotateBack(const Rotation& r, const Vec3& world);

// --- Feedback of whole triangles -------------------------------------------

// An orthographic view straight down z onto x in [-w, w], y in [-0.75 w,
// 0.75 w] and z in [-50, 50] for the half-width w, with the identity
// model-view, so that world and eye coordinates agree; light 0 is directional
// from the light direction with its GL defaults otherwise, lighting and depth
// test on.
constexpr double kWorldViewHalfWidth = 20.0;
void BeginWorldView(double halfWidth = kWorldViewHalfWidth);

struct FedVertex {
  Vec3 world;                  // mapped back from window coordinates
  std::array<float, 4> color;  // the colour the GL computed for the vertex
};
using FedTriangle = std::array<FedVertex, 3>;

// Runs `draw` in feedback mode under BeginWorldView and returns the triangles
// the GL assembled, in drawing order. Strips and fans come back one triangle
// each, keeping their winding and with the provoking (last) vertex last.
// Points drawn with the shadow pass's depth range [0, 0.9999] at z = 0 come
// back about 0.005 above the ground.
std::vector<FedTriangle> FeedbackTriangles(const std::function<void()>& draw, double halfWidth = kWorldViewHalfWidth);

// Consecutive triangles of one kind, lit yellow (blue 0) or in the shadow
// colour: one pass of a shape.
struct Pass {
  bool shadow;
  int triangles;
  bool operator==(const Pass& other) const { return shadow == other.shadow && triangles == other.triangles; }
};
std::vector<Pass> Passes(const std::vector<FedTriangle>& triangles);
bool IsShadowColor(const std::array<float, 4>& color);

// Red (and green) of a vertex lit in opaque yellow under BeginWorldView, for
// its unit normal in world coordinates: the fixed-function lighting of light 0
// with the GL's default colours, global ambient 0.2, and the material that
// the lit pass makes from (1, 1, 0, 1).
double LitYellowLevel(const Vec3& normal);

// --- Counting what is submitted --------------------------------------------

struct Submitted {
  std::uint64_t vertices = 0;
  std::uint64_t primitives = 0;  // points, lines or triangles assembled
};
// The GL's pipeline statistics for `draw` (fails the test if the GL lacks
// them).
Submitted CountSubmitted(const std::function<void()>& draw);

// --- Frames and pixels -----------------------------------------------------

// The state a frame has when the drawing starts: viewport 640 x 480, 45-degree
// perspective with near 0.1 and far 100, the rendering set-up of a new
// context (smooth shading, depth test GL_LEQUAL, clear colour (0, 0, 0.3, 0)),
// buffers cleared, the camera at (0, 6, 2) looking at the origin with up
// (0, -1, 0), light 0 directional from the light direction, lighting on.
void BeginSceneFrame();

struct Rgb {
  int r;
  int g;
  int b;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);
// Pixel of the colour buffer, 0..255 per channel.
Rgb PixelAt(int x, int y);
// The pixel on which a world point lands under the current matrices.
Rgb PixelOf(const Vec3& world);
std::vector<GLubyte> ReadFrame();
// True when every channel is within `tolerance` of the colour given as
// fractions of full intensity.
bool Near(const Rgb& pixel, double r, double g, double b, int tolerance = 2);
// Lit yellow: red and green alike and above what the ambient light alone
// gives (0.06), blue near zero.
bool IsLitYellow(const Rgb& pixel);

// --- Model-view stack ------------------------------------------------------

struct StackState {
  GLint depth = 0;
  std::array<GLfloat, 16> top{};
  std::array<GLdouble, 2> depthRange{};
  GLint matrixMode = 0;
};
StackState ReadStackState();
bool operator==(const StackState& a, const StackState& b);
std::ostream& operator<<(std::ostream& out, const StackState& s);

// What the engine writes while a body runs.
using corvane::testing::OutputOf;
using corvane::testing::StderrOf;
using corvane::testing::StdoutOf;

// --- Fixture ---------------------------------------------------------------

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The window teardown's part: the context goes, and the drawing state
  // forgets the sphere list made in it.
  void CloseContext();
  // A new context, current on this thread.
  void OpenContext();

  // Geometries outside any space, destroyed after the test.
  dGeomID Box(const Vec3& sides, const Vec3& position, const Rotation& rotation);
  dGeomID Sphere(double radius, const Vec3& position, const Rotation& rotation);
  dGeomID Capsule(double radius, double length, const Vec3& position, const Rotation& rotation);
  dGeomID Plane();
  // Puts geometries into a slot of the engine's object table.
  static void FillSlot(int index, dGeomID first, dGeomID second = nullptr, dGeomID third = nullptr);
  // A table of three: a box (sides 0.6) at x = -2, a sphere (radius 0.4) at
  // x = 0 and a capsule (radius 0.3, length 0.6) at x = 2, all at y = 0 and
  // height 1, unrotated, in slots 0 to 2 of a table filled to 3.
  void FillRowOfShapes();

  std::unique_ptr<HeadlessGl> gl;

 private:
  dGeomID Place(dGeomID geometry, const Vec3& position, const Rotation& rotation);
  std::vector<dGeomID> geometries_;
};

}  // namespace corvane::gltest
