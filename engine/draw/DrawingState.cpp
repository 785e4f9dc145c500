// The drawing colour and material, the two passes every shape is drawn in,
// and the matrices that place a shape and flatten it onto the ground.
#include "draw/DrawingState.h"

#include <GL/gl.h>

namespace corvane::draw {

namespace {

// Parts of the drawing colour that become the material's colours.
constexpr float kAmbientFactor = 0.3f;
constexpr float kDiffuseFactor = 0.7f;
constexpr float kSpecularFactor = 0.2f;
constexpr float kShininess = 5.0f;

// The ground colour darkened to 65 percent.
constexpr float kShadowColor[3] = {0.065f, 0.195f, 0.195f};

// Far end of the depth range while shadows are drawn: shadow fragments end up
// slightly nearer than ground fragments at the same place.
constexpr double kShadowDepthFar = 0.9999;

}  // namespace

void SetDrawColor(DrawingState& draw, float red, float green, float blue, float alpha) {
  DrawColor& color = draw.color;
  color.red = red;
  color.green = green;
  color.blue = blue;
  color.alpha = alpha;
}

void ApplyMaterial(float red, float green, float blue, float alpha) {
  const GLfloat ambient[4] = {kAmbientFactor * red, kAmbientFactor * green, kAmbientFactor * blue, alpha};
  const GLfloat diffuse[4] = {kDiffuseFactor * red, kDiffuseFactor * green, kDiffuseFactor * blue, alpha};
  const GLfloat specular[4] = {kSpecularFactor * red, kSpecularFactor * green, kSpecularFactor * blue, alpha};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, kShininess);
}

void BeginLitPass(const DrawingState& draw) {
  glEnable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  const DrawColor& color = draw.color;
  ApplyMaterial(color.red, color.green, color.blue, color.alpha);
  glDisable(GL_BLEND);
}

void BeginShadowPass() {
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glColor3f(kShadowColor[0], kShadowColor[1], kShadowColor[2]);
  glDepthRange(0.0, kShadowDepthFar);
}

void PushPose(const float position[3], const float rotation[12]) {
  // Column by column; row i of the rotation is rotation[4i .. 4i+2].
  // clang-format off
  const GLfloat matrix[16] = {
      rotation[0], rotation[4], rotation[8],  0.0f,  //
      rotation[1], rotation[5], rotation[9],  0.0f,  //
      rotation[2], rotation[6], rotation[10], 0.0f,  //
      position[0], position[1], position[2],  1.0f,
  };
  // clang-format on
  glPushMatrix();
  glMultMatrixf(matrix);
}

void PushShadowProjection() {
  // clang-format off
  const GLfloat matrix[16] = {
      1.0f,             0.0f,             0.0f, 0.0f,  //
      0.0f,             1.0f,             0.0f, 0.0f,  //
      -kShadowShear[0], -kShadowShear[1], 0.0f, 0.0f,  //
      0.0f,             0.0f,             0.0f, 1.0f,
  };
  // clang-format on
  glPushMatrix();
  glMultMatrixf(matrix);
}

void ForgetSphereList(DrawingState& draw) { draw.sphereList = 0; }

}  // namespace corvane::draw
