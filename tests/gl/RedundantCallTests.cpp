// The shortcut that skips GL calls which cannot change anything: inside one
// cvDrawObjs walk the material made from the colour set last is not set
// again. Frames drawn with and without it must be the same pixel for pixel;
// the calls it skips must be exactly those.
#include <GL/gl.h>

#include <array>
#include <cmath>
#include <vector>

#include "GlProbe.h"
#include "draw/DrawState.h"
#include "draw/SceneDrawing.h"
#include "draw/ShapeDrawing.h"
#include "core/EngineState.h"

namespace corvane::gltest {
namespace {

using Material = std::array<GLfloat, 13>;  // ambient, diffuse, specular, shininess

Material ReadMaterial(GLenum face) {
  Material m{};
  glGetMaterialfv(face, GL_AMBIENT, &m[0]);
  glGetMaterialfv(face, GL_DIFFUSE, &m[4]);
  glGetMaterialfv(face, GL_SPECULAR, &m[8]);
  glGetMaterialfv(face, GL_SHININESS, &m[12]);
  return m;
}

// The material that ApplyMaterial makes from a colour.
Material MaterialOf(float r, float g, float b, float a) {
  return {0.3f * r, 0.3f * g, 0.3f * b, a, 0.7f * r, 0.7f * g, 0.7f * b, a, 0.2f * r, 0.2f * g, 0.2f * b, a, 5.0f};
}

// A material that nothing in the engine makes.
void SetForeignMaterial() {
  const GLfloat grey[4] = {0.5f, 0.25f, 0.125f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20.0f);
}

void SetShortcut(bool on) { Engine().draw.skipRedundantCalls = on; }

class RedundantCallTest : public DrawingTest {
 protected:
  // A table of boxes, spheres and capsules in many poses, most of them in
  // view of the scene camera, some overlapping, some shadows overlapping.
  void FillScene(int count) {
    for (int i = 0; i < count; ++i) {
      const double t = static_cast<double>(i);
      const Vec3 position{std::fmod(t * 0.37, 5.0) - 2.5, std::fmod(t * 0.53, 4.0) - 2.0,
                          0.1 + std::fmod(t * 0.29, 2.0)};
      const Rotation rotation = RotationAbout(std::sin(t), std::cos(t * 1.3), 0.5 + 0.5 * std::sin(t * 0.7), t);
      switch (i % 3) {
        case 0:
          FillSlot(i, Box({0.2 + std::fmod(t * 0.11, 0.8), 0.2, 0.2}, position, rotation));
          break;
        case 1:
          FillSlot(i, Sphere(0.1 + std::fmod(t * 0.07, 0.3), position, rotation));
          break;
        default:
          FillSlot(i, Capsule(0.1 + std::fmod(t * 0.05, 0.15), std::fmod(t * 0.13, 0.9), position, rotation));
          break;
      }
    }
    Engine().objects.fillCount = count;
  }

  std::vector<GLubyte> Frame() {
    BeginSceneFrame();
    draw::DrawGround();
    draw::DrawObjs();
    glFinish();
    return ReadFrame();
  }
};

TEST_F(RedundantCallTest, ShortcutIsOnAtLoad) { EXPECT_TRUE(EngineState::DrawingState{}.skipRedundantCalls); }

TEST_F(RedundantCallTest, FramesWithAndWithoutTheShortcutAreIdentical) {
  FillScene(240);
  SetShortcut(false);
  const std::vector<GLubyte> reference = Frame();
  SetShortcut(true);
  const std::vector<GLubyte> first = Frame();
  const std::vector<GLubyte> second = Frame();  // with the state the first frame left
  SetShortcut(false);
  const std::vector<GLubyte> referenceAgain = Frame();

  ASSERT_EQ(reference.size(), first.size());
  // The scene shows objects at all: not just ground and sky.
  int yellow = 0;
  for (std::size_t i = 0; i < reference.size(); i += 4) {
    if (reference[i] > 60 && reference[i + 1] > 60 && reference[i + 2] < 20) ++yellow;
  }
  EXPECT_GT(yellow, 10000);
  EXPECT_TRUE(first == reference) << "first frame with the shortcut differs";
  EXPECT_TRUE(second == reference) << "second frame with the shortcut differs";
  EXPECT_TRUE(referenceAgain == reference);
}

TEST_F(RedundantCallTest, FramesStayIdenticalInANewContext) {
  FillScene(90);
  SetShortcut(false);
  const std::vector<GLubyte> reference = Frame();
  SetShortcut(true);
  Frame();
  CloseContext();
  OpenContext();
  // The new context starts with GL's default material; the first object of
  // the next walk must set the engine's again.
  EXPECT_TRUE(Frame() == reference);
}

// A caller's colour material would let the shadow pass's colour into the
// material: then the walk makes every call, and the frames still agree.
TEST_F(RedundantCallTest, ColourMaterialTurnsTheShortcutOff) {
  FillScene(90);
  glEnable(GL_COLOR_MATERIAL);
  SetShortcut(false);
  const std::vector<GLubyte> reference = Frame();
  SetShortcut(true);
  EXPECT_TRUE(Frame() == reference);

  draw::BeginObjectWalk();
  EXPECT_FALSE(Engine().draw.inObjectWalk);
  draw::EndObjectWalk();
  glDisable(GL_COLOR_MATERIAL);
  draw::BeginObjectWalk();
  EXPECT_TRUE(Engine().draw.inObjectWalk);
  draw::EndObjectWalk();
}

TEST_F(RedundantCallTest, InsideAWalkTheSameMaterialIsNotSetAgain) {
  BeginSceneFrame();
  draw::BeginObjectWalk();
  draw::ApplyMaterial(1.0f, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(ReadMaterial(GL_FRONT), MaterialOf(1.0f, 1.0f, 0.0f, 1.0f));
  // Only the skip can leave a material set behind the engine's back.
  SetForeignMaterial();
  const Material foreign = ReadMaterial(GL_FRONT);
  draw::ApplyMaterial(1.0f, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(ReadMaterial(GL_FRONT), foreign);
  draw::EndObjectWalk();
}

TEST_F(RedundantCallTest, InsideAWalkAnotherColourSetsTheMaterial) {
  BeginSceneFrame();
  draw::BeginObjectWalk();
  draw::ApplyMaterial(1.0f, 1.0f, 0.0f, 1.0f);
  draw::ApplyMaterial(1.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(ReadMaterial(GL_FRONT), MaterialOf(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(ReadMaterial(GL_BACK), MaterialOf(1.0f, 0.0f, 0.0f, 1.0f));
  draw::ApplyMaterial(1.0f, 1.0f, 0.0f, 0.5f);  // alpha counts too
  EXPECT_EQ(ReadMaterial(GL_FRONT), MaterialOf(1.0f, 1.0f, 0.0f, 0.5f));
  draw::EndObjectWalk();
}

TEST_F(RedundantCallTest, OutsideAWalkEveryCallIsMade) {
  BeginSceneFrame();
  draw::ApplyMaterial(1.0f, 1.0f, 0.0f, 1.0f);
  SetForeignMaterial();
  draw::ApplyMaterial(1.0f, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(ReadMaterial(GL_FRONT), MaterialOf(1.0f, 1.0f, 0.0f, 1.0f));

  // A walk forgets what it set when it ends: the next one sets it again.
  draw::BeginObjectWalk();
  draw::ApplyMaterial(1.0f, 1.0f, 0.0f, 1.0f);
  draw::EndObjectWalk();
  SetForeignMaterial();
  draw::BeginObjectWalk();
  draw::ApplyMaterial(1.0f, 1.0f, 0.0f, 1.0f);
  draw::EndObjectWalk();
  EXPECT_EQ(ReadMaterial(GL_FRONT), MaterialOf(1.0f, 1.0f, 0.0f, 1.0f));
}

TEST_F(RedundantCallTest, WithTheShortcutOffAWalkMakesEveryCall) {
  SetShortcut(false);
  BeginSceneFrame();
  draw::BeginObjectWalk();
  draw::ApplyMaterial(1.0f, 1.0f, 0.0f, 1.0f);
  SetForeignMaterial();
  draw::ApplyMaterial(1.0f, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(ReadMaterial(GL_FRONT), MaterialOf(1.0f, 1.0f, 0.0f, 1.0f));
  draw::EndObjectWalk();
}

// cvDrawObjs leaves the walk closed, so a caller's own draw afterwards is
// not affected.
TEST_F(RedundantCallTest, DrawObjsClosesItsWalk) {
  FillScene(3);
  BeginSceneFrame();
  draw::DrawObjs();
  EXPECT_FALSE(Engine().draw.inObjectWalk);
  EXPECT_FALSE(Engine().draw.materialKnown);
}

}  // namespace
}  // namespace corvane::gltest
