// What the drawing operations leave behind: the model-view stack and the
// depth range, the sphere display list across rendering contexts, and
// drawing while no context is current.
#include <GL/gl.h>

#include <functional>
#include <vector>

#include "GlProbe.h"
#include "core/EngineState.h"
#include "draw/DrawingState.h"
#include "draw/SceneDrawing.h"
#include "draw/ShapeDrawing.h"
#include "draw/ShapeMeshes.h"

namespace corvane::gltest {
namespace {

// The operations run one after another over a single recorded state, so each must undo its own
// pushes. One that leaves a matrix behind also fails the cases after it, and the first name
// reported is the one to look at.
TEST_F(DrawingTest, EveryDrawingOperationLeavesStackAndDepthRangeAsFound) {
  const Rotation rotation = RotationAbout(0.2, 1.0, 0.4, 0.6);
  const Rotation identity = IdentityRotation();
  FillSlot(0, Box({1.0, 2.0, 0.5}, {1.0, 0.0, 1.0}, rotation));
  FillSlot(1, Sphere(0.5, {0.0, 1.0, 1.0}, rotation));
  FillSlot(2, Capsule(0.3, 1.0, {-1.0, 0.0, 1.0}, rotation));
  // The count is set by hand and has to match the slots filled above, 0 to 2.
  Engine().objects.fillCount = 3;

  const float position[3] = {0.5f, -0.5f, 1.5f};
  const float sides[3] = {1.0f, 2.0f, 3.0f};
  const struct {
    const char* name;
    std::function<void()> draw;
  } cases[] = {
      {"DrawBox", [&] { draw::DrawBox(Engine().draw, position, rotation.data(), sides); }},
      {"DrawSphere", [&] { draw::DrawSphere(Engine().draw, position, rotation.data(), 0.75f); }},
      {"DrawCapsule", [&] { draw::DrawCapsule(Engine().draw, position, identity.data(), 2.0f, 0.5f); }},
      {"DrawGround", [] { draw::DrawGround(Engine().notes); }},
      {"DrawObjs", [] { draw::DrawObjs(Engine().objects, Engine().draw, Engine().notes); }},
      {"BoxMesh", [] { draw::BoxMesh(1.0f, 1.0f, 1.0f); }},
      {"SphereMesh", [] { draw::SphereMesh(Engine().draw); }},
      {"CapsuleMesh", [] { draw::CapsuleMesh(1.0f, 1.0f); }},
      {"SphereShadowDisc", [] { draw::SphereShadowDisc(Engine().draw, 1.0f, 2.0f, 3.0f, 0.5f); }},
  };

  BeginSceneFrame();
  glPushMatrix();  // a caller's own matrix on top of the view
  glTranslatef(0.25f, -0.5f, 0.125f);
  glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
  const StackState before = ReadStackState();
  // Depth 2 is the view plus the caller's matrix. At depth 1 a surplus glPopMatrix would only
  // raise a stack underflow and leave the stack as it was.
  ASSERT_EQ(before.depth, 2);
  for (const auto& c : cases) {
    c.draw();
    EXPECT_EQ(ReadStackState(), before) << c.name;
    // glGetError also clears the flag it returns, so an error is charged to the operation that
    // raised it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
  }
}

TEST_F(DrawingTest, SphereListIsCompiledOncePerContextAndAgainAfterContextChange) {
  const float position[3] = {0.0f, 0.0f, 1.0f};
  const Rotation identity = IdentityRotation();
  const auto drawSphere = [&] { draw::DrawSphere(Engine().draw, position, identity.data(), 0.5f); };
  draw::SetDrawColor(Engine().draw, 1.0f, 1.0f, 0.0f, 1.0f);

  BeginSceneFrame();
  EXPECT_EQ(CountSubmitted(drawSphere).vertices, 264u);
  const GLuint first = Engine().draw.sphereList;
  ASSERT_NE(first, 0u);
  EXPECT_TRUE(glIsList(first));
  // The call that makes the list and the call that reuses it must submit the same 264 vertices, so
  // the first sphere is drawn as fully as later ones.
  EXPECT_EQ(CountSubmitted(drawSphere).vertices, 264u);
  EXPECT_EQ(Engine().draw.sphereList, first) << "a second list was made in the same context";
  EXPECT_FALSE(glIsList(first + 1));

  // The window is closed and opened again, as the fullscreen switch does.
  CloseContext();
  // A list name belongs to its context. If the old name stayed here, the next context would be
  // asked to call a list it does not have, which GL ignores silently, and the sphere would be
  // missing.
  EXPECT_EQ(Engine().draw.sphereList, 0u);
  OpenContext();

  BeginSceneFrame();
  draw::DrawGround(Engine().notes);
  EXPECT_EQ(CountSubmitted(drawSphere).vertices, 264u);
  const GLuint second = Engine().draw.sphereList;
  // The new context may hand out the same number again, so second is not compared with first.
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(glIsList(second));
  const Rgb sphere = PixelOf({0.0, 0.0, 1.0});
  EXPECT_TRUE(IsLitYellow(sphere)) << sphere;
}

TEST_F(DrawingTest, DrawingWithoutCurrentContextChangesNothing) {
  FillRowOfShapes();

  BeginSceneFrame();
  const std::vector<GLubyte> frameBefore = ReadFrame();
  const StackState stackBefore = ReadStackState();

  gl->Release();
  const Rotation identity = IdentityRotation();
  const float position[3] = {0.0f, 0.0f, 1.0f};
  const float sides[3] = {1.0f, 1.0f, 1.0f};
  draw::DrawGround(Engine().notes);
  // This red must not show in the sphere read at the end of the test, which is still yellow.
  draw::DSetColor(Engine().draw, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(draw::DrawObjs(Engine().objects, Engine().draw, Engine().notes), 1);
  draw::DrawSphere(Engine().draw, position, identity.data(), 1.0f);
  draw::DrawBox(Engine().draw, position, identity.data(), sides);
  draw::DrawCapsule(Engine().draw, position, identity.data(), 1.0f, 0.5f);
  // No list may be recorded while none can be made, since a nonzero name here would keep the later
  // sphere from compiling one.
  EXPECT_EQ(Engine().draw.sphereList, 0u);
  EXPECT_TRUE(Engine().draw.shadowFactorsReady);
  ASSERT_TRUE(gl->MakeCurrent());

  // The stack and pixels are compared before anything is drawn again, because the next DrawObjs
  // changes the frame.
  EXPECT_EQ(ReadStackState(), stackBefore);
  EXPECT_TRUE(ReadFrame() == frameBefore) << "pixels changed while no context was current";

  // With the context back, the sphere list is made at the next sphere.
  EXPECT_EQ(draw::DrawObjs(Engine().objects, Engine().draw, Engine().notes), 1);
  EXPECT_NE(Engine().draw.sphereList, 0u);
  const Rgb sphere = PixelOf({0.0, 0.0, 1.0});
  EXPECT_TRUE(IsLitYellow(sphere)) << sphere;
}

}  // namespace
}  // namespace corvane::gltest
