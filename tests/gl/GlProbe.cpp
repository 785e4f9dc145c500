// Checks drawing code from several sides: the triangles OpenGL hands back in feedback mode, the
// vertices and primitives it counts, the pixels it leaves, and the model-view state before and
// after. The vector and rotation helpers supply expected positions, and the lighting formula
// expected colours. The fixture opens a headless context for each test, owns the geometries it
// makes and places them in the engine's object table. The views must be set up before anything is
// measured, because the conversions back to world positions rely on them. The define comes ahead
// of the GL headers so that glext.h declares the query functions.
#define GL_GLEXT_PROTOTYPES 1
#include "GlProbe.h"

#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <ostream>

#include "core/EngineState.h"
#include "draw/DrawingState.h"
#include "physics/ObjectTable.h"

namespace corvane::gltest {

// --- Vectors and rotations -------------------------------------------------

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double s, const Vec3& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
// The vector must not be zero, since its length is the divisor.
Vec3 Normalized(const Vec3& a) { return (1.0 / Length(a)) * a; }
// Slides the point down a fixed slant to the ground z = 0: a point at (0, 0, 1) lands at (-1,
// -0.4, 0).
Vec3 ShadowOf(const Vec3& a) { return {a.x - a.z, a.y - 0.4 * a.z, 0.0}; }

namespace {
// Fills entries 3, 7 and 11 of a rotation, the padding that ends each row of four. Drawing code
// that used one by mistake would throw its vertices far away instead of passing unnoticed.
constexpr float kUnreadRowEnd = 1.0e6f;
// A test's value in the physics library's precision.
dReal Real(double value) { return static_cast<dReal>(value); }
}  // namespace

Rotation RotationAbout(double ax, double ay, double az, double angle) {
  dMatrix3 m;
  dRFromAxisAndAngle(m, Real(ax), Real(ay), Real(az), Real(angle));
  Rotation r{};
  for (int i = 0; i < 12; ++i) {
    r[i] = (i % 4 == 3) ? kUnreadRowEnd : static_cast<float>(m[i]);
  }
  return r;
}

// Goes through RotationAbout with a zero angle so that the identity carries the large row ends
// too.
Rotation IdentityRotation() { return RotationAbout(0.0, 0.0, 1.0, 0.0); }

Vec3 Rotate(const Rotation& r, const Vec3& v) {
  return {r[0] * v.x + r[1] * v.y + r[2] * v.z, r[4] * v.x + r[5] * v.y + r[6] * v.z,
          r[8] * v.x + r[9] * v.y + r[10] * v.z};
}

// Multiplies by the transpose, which undoes Rotate because a rotation's inverse is its transpose.
Vec3 RotateBack(const Rotation& r, const Vec3& v) {
  return {r[0] * v.x + r[4] * v.y + r[8] * v.z, r[1] * v.x + r[5] * v.y + r[9] * v.z,
          r[2] * v.x + r[6] * v.y + r[10] * v.z};
}

// --- Feedback ----------------------------------------------------------------

namespace {

constexpr double kViewAspect = 0.75;  // height over width, as the 640 x 480 pixels
constexpr double kViewHalfDepth = 50.0;

// OpenGL transforms the light position by the model-view matrix current at this call, so the
// camera must already be loaded. The fourth component 0 makes it a direction rather than a point.
void SetSceneLight() {
  const GLfloat position[4] = {draw::kLightDirection[0], draw::kLightDirection[1], draw::kLightDirection[2], 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
}

Vec3 LightUnit() { return Normalized({draw::kLightDirection[0], draw::kLightDirection[1], draw::kLightDirection[2]}); }

}  // namespace

// The identity model-view makes eye coordinates equal world coordinates. A halfWidth of 4 gives a
// halfHeight of 3, so one unit is 80 pixels both ways.
void BeginWorldView(double halfWidth) {
  const double halfHeight = kViewAspect * halfWidth;
  glViewport(0, 0, HeadlessGl::kWidth, HeadlessGl::kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, -kViewHalfDepth, kViewHalfDepth);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  SetSceneLight();
}

// The draw call must keep this projection, viewport and depth range, since they are inverted below
// to recover world positions. Its shapes must also fit inside the view: clipping can turn a
// triangle into a polygon with more corners, which is reported as a failure.
std::vector<FedTriangle> FeedbackTriangles(const std::function<void()>& draw, double halfWidth) {
  BeginWorldView(halfWidth);
  const double halfHeight = kViewAspect * halfWidth;
  // 7 floats a vertex (x, y, z, r, g, b, a), 3 vertices and 2 floats of header
  // a triangle.
  std::vector<GLfloat> buffer(1 << 20);
  // The buffer has to be given before feedback mode is entered. At 23 floats a triangle, its
  // 1048576 floats hold 45590 triangles.
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  // Leaving feedback mode returns the number of floats written, or a negative number on overflow;
  // the loop then does not run and the result is empty.
  const GLint used = glRenderMode(GL_RENDER);
  EXPECT_GE(used, 0) << "feedback buffer overflowed";

  std::vector<FedTriangle> triangles;
  for (GLint i = 0; i < used;) {
    const auto token = static_cast<GLenum>(buffer[i]);
    if (token != GL_POLYGON_TOKEN || static_cast<int>(buffer[i + 1]) != 3) {
      ADD_FAILURE() << "feedback token " << token << " where only triangles were expected";
      break;
    }
    i += 2;
    FedTriangle triangle{};
    for (FedVertex& vertex : triangle) {
      const double wx = buffer[i];
      const double wy = buffer[i + 1];
      const double wz = buffer[i + 2];
      // Undoes the viewport and the projection. With halfWidth 4, window x 480 gives 480 / 640 * 8
      // - 4 = 2. Depth 0 is the near plane at z = 50, and depth 1 is z = -50.
      vertex.world = {wx / HeadlessGl::kWidth * 2.0 * halfWidth - halfWidth,
                      wy / HeadlessGl::kHeight * 2.0 * halfHeight - halfHeight, kViewHalfDepth * (1.0 - 2.0 * wz)};
      vertex.color = {buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]};
      i += 7;
    }
    triangles.push_back(triangle);
  }
  return triangles;
}

bool IsShadowColor(const std::array<float, 4>& c) {
  return std::fabs(c[0] - 0.065f) < 1e-3f && std::fabs(c[1] - 0.195f) < 1e-3f && std::fabs(c[2] - 0.195f) < 1e-3f;
}

// Groups neighbouring triangles of one kind, judged by the first vertex alone. Two shadow
// triangles, a lit one and another shadow one give three runs, of 2, 1 and 1, so the drawing order
// stays visible.
std::vector<Pass> Passes(const std::vector<FedTriangle>& triangles) {
  std::vector<Pass> runs;
  for (const FedTriangle& t : triangles) {
    const bool shadow = IsShadowColor(t[0].color);
    if (runs.empty() || runs.back().shadow != shadow) {
      runs.push_back({shadow, 0});
    }
    ++runs.back().triangles;
  }
  return runs;
}

double LitYellowLevel(const Vec3& normal) {
  const double globalAmbient = 0.2;
  const double ambient = 0.3;
  const double diffuse = 0.7;
  const double specular = 0.2;
  const double shininess = 5.0;
  const Vec3 light = LightUnit();
  const double nDotL = Dot(normal, light);
  double level = globalAmbient * ambient;
  if (nDotL > 0.0) {
    // Viewer at infinity along +z (eye coordinates are world coordinates).
    const Vec3 half = Normalized(light + Vec3{0.0, 0.0, 1.0});
    level += diffuse * nDotL + specular * std::pow(std::fmax(Dot(normal, half), 0.0), shininess);
  }
  return std::fmin(level, 1.0);
}

// --- Counting ----------------------------------------------------------------

namespace {
bool HasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    // Whole names are compared, so a longer extension name that merely contains this one does not
    // match.
    if (extension != nullptr && std::strcmp(extension, name) == 0) {
      return true;
    }
  }
  return false;
}
}  // namespace

Submitted CountSubmitted(const std::function<void()>& draw) {
  Submitted counts;
  if (!HasExtension("GL_ARB_pipeline_statistics_query")) {
    ADD_FAILURE() << "the GL has no pipeline statistics; nothing counted";
    return counts;
  }
  GLuint queries[2] = {0, 0};
  glGenQueries(2, queries);
  glBeginQuery(GL_VERTICES_SUBMITTED_ARB, queries[0]);
  glBeginQuery(GL_PRIMITIVES_SUBMITTED_ARB, queries[1]);
  draw();
  glEndQuery(GL_VERTICES_SUBMITTED_ARB);
  glEndQuery(GL_PRIMITIVES_SUBMITTED_ARB);
  GLuint64 vertices = 0;
  GLuint64 primitives = 0;
  // Asking for GL_QUERY_RESULT waits until the GL has finished counting, so no separate flush is
  // needed.
  glGetQueryObjectui64v(queries[0], GL_QUERY_RESULT, &vertices);
  glGetQueryObjectui64v(queries[1], GL_QUERY_RESULT, &primitives);
  glDeleteQueries(2, queries);
  counts.vertices = vertices;
  counts.primitives = primitives;
  return counts;
}

// --- Frames and pixels ---------------------------------------------------------

void BeginSceneFrame() {
  glViewport(0, 0, HeadlessGl::kWidth, HeadlessGl::kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(HeadlessGl::kWidth) / HeadlessGl::kHeight, 0.1, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.3f, 0.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Multiplies onto the identity loaded above, and must come before the light is set so that the
  // light stays fixed in the world.
  gluLookAt(0.0, 6.0, 2.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0);
  SetSceneLight();
}

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Counts y from the bottom row, as OpenGL does.
Rgb PixelAt(int x, int y) {
  GLubyte rgba[4] = {0, 0, 0, 0};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return {rgba[0], rgba[1], rgba[2]};
}

// Uses the matrices current now, so call it while the camera of the drawing is still loaded. The
// point must be in view, and the colour is that of whatever covers it there.
Rgb PixelOf(const Vec3& world) {
  GLdouble modelview[16];
  GLdouble projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLdouble wx = 0.0;
  GLdouble wy = 0.0;
  GLdouble wz = 0.0;
  gluProject(world.x, world.y, world.z, modelview, projection, viewport, &wx, &wy, &wz);
  return PixelAt(static_cast<int>(wx), static_cast<int>(wy));
}

// Rows come bottom first. Four bytes a pixel keep each row a multiple of 4, so the default pack
// alignment adds no padding.
std::vector<GLubyte> ReadFrame() {
  std::vector<GLubyte> pixels(static_cast<size_t>(HeadlessGl::kWidth) * HeadlessGl::kHeight * 4);
  glReadPixels(0, 0, HeadlessGl::kWidth, HeadlessGl::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

bool Near(const Rgb& pixel, double r, double g, double b, int tolerance) {
  const auto close = [tolerance](int actual, double fraction) {
    // With a tolerance of 2, a fraction of 0.2 becomes 51 and accepts 49 to 53.
    return std::abs(actual - static_cast<int>(std::lround(fraction * 255.0))) <= tolerance;
  };
  return close(pixel.r, r) && close(pixel.g, g) && close(pixel.b, b);
}

// The floor of 20 rejects yellow lit by ambient light alone, about 0.06 * 255 = 15.
bool IsLitYellow(const Rgb& pixel) { return pixel.r >= 20 && std::abs(pixel.r - pixel.g) <= 3 && pixel.b <= 3; }

// --- Model-view stack ----------------------------------------------------------

StackState ReadStackState() {
  StackState s;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.depth);
  glGetFloatv(GL_MODELVIEW_MATRIX, s.top.data());
  glGetDoublev(GL_DEPTH_RANGE, s.depthRange.data());
  glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
  return s;
}

// Exact float comparison suits a matrix that was pushed and popped, which comes back bit for bit.
bool operator==(const StackState& a, const StackState& b) {
  return a.depth == b.depth && a.top == b.top && a.depthRange == b.depthRange && a.matrixMode == b.matrixMode;
}

std::ostream& operator<<(std::ostream& out, const StackState& s) {
  out << "depth " << s.depth << ", mode " << s.matrixMode << ", range [" << s.depthRange[0] << ", " << s.depthRange[1]
      << "], top {";
  for (float v : s.top) {
    out << " " << v;
  }
  return out << " }";
}

// --- Fixture -------------------------------------------------------------------

void DrawingTest::SetUp() {
  // Being static, this starts the physics library once per process, and later tests reuse the
  // result.
  static const bool odeReady = dInitODE2(0) != 0;
  ASSERT_TRUE(odeReady);
  Engine().draw = draw::DrawingState{};
  physics::EmptyTable(Engine().objects);
  OpenContext();
}

void DrawingTest::TearDown() {
  CloseContext();
  // The table's slots refer to the geometries below, so it is emptied before they are destroyed.
  physics::EmptyTable(Engine().objects);
  for (dGeomID g : geometries_) {
    dGeomDestroy(g);
  }
  geometries_.clear();
}

void DrawingTest::CloseContext() {
  gl.reset();
  // A display list belongs to its context, so the drawing state must not carry one into the next.
  draw::ForgetSphereList(Engine().draw);
}

void DrawingTest::OpenContext() {
  gl = std::make_unique<HeadlessGl>();
  ASSERT_EQ(gl->error(), "") << "no headless OpenGL context";
}

// Takes ownership: TearDown destroys the geometry, as it is in no space that would.
dGeomID DrawingTest::Place(dGeomID geometry, const Vec3& position, const Rotation& rotation) {
  dGeomSetPosition(geometry, Real(position.x), Real(position.y), Real(position.z));
  dMatrix3 m;
  for (int i = 0; i < 12; ++i) {
    // The physics library gets zeros in place of the large row ends.
    m[i] = (i % 4 == 3) ? dReal(0) : static_cast<dReal>(rotation[i]);
  }
  dGeomSetRotation(geometry, m);
  geometries_.push_back(geometry);
  return geometry;
}

dGeomID DrawingTest::Box(const Vec3& sides, const Vec3& position, const Rotation& rotation) {
  return Place(dCreateBox(nullptr, Real(sides.x), Real(sides.y), Real(sides.z)), position, rotation);
}

dGeomID DrawingTest::Sphere(double radius, const Vec3& position, const Rotation& rotation) {
  return Place(dCreateSphere(nullptr, Real(radius)), position, rotation);
}

dGeomID DrawingTest::Capsule(double radius, double length, const Vec3& position, const Rotation& rotation) {
  return Place(dCreateCapsule(nullptr, Real(radius), Real(length)), position, rotation);
}

// Skips Place because a plane in ODE has no position or rotation to set.
dGeomID DrawingTest::Plane() {
  dGeomID plane = dCreatePlane(nullptr, 0.0, 0.0, 1.0, 0.0);
  geometries_.push_back(plane);
  return plane;
}

// Leaves fillCount alone, so the caller must set it; the index is not checked.
void DrawingTest::FillSlot(int index, dGeomID first, dGeomID second, dGeomID third) {
  ObjectSlot& slot = Engine().objects.slots[index];
  slot.geometry[0] = first;
  slot.geometry[1] = second;
  slot.geometry[2] = third;
}

void DrawingTest::FillRowOfShapes() {
  const Rotation identity = IdentityRotation();
  FillSlot(0, Box({0.6, 0.6, 0.6}, {-2.0, 0.0, 1.0}, identity));
  FillSlot(1, Sphere(0.4, {0.0, 0.0, 1.0}, identity));
  // The length excludes the round caps, so this capsule is 0.6 + 2 * 0.3 = 1.2 tall, from z 0.4 to
  // 1.6.
  FillSlot(2, Capsule(0.3, 0.6, {2.0, 0.0, 1.0}, identity));
  Engine().objects.fillCount = 3;
}

}  // namespace corvane::gltest
