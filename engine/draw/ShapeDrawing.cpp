// The lit shape and then its shadow, for each of the three shapes.
#include "draw/ShapeDrawing.h"

#include <GL/gl.h>

#include "draw/DrawingState.h"
#include "draw/ShapeMeshes.h"

namespace corvane::draw {

void DrawBox(const float position[3], const float rotation[12], const float sides[3]) {
  BeginLitPass();
  glShadeModel(GL_FLAT);
  PushPose(position, rotation);
  BoxMesh(sides[0], sides[1], sides[2]);
  glPopMatrix();

  BeginShadowPass();
  PushShadowProjection();
  PushPose(position, rotation);
  BoxMesh(sides[0], sides[1], sides[2]);
  // The first pop removes the pose, the second the shadow projection beneath it.
  glPopMatrix();
  glPopMatrix();
  glDepthRange(0.0, 1.0);
}

void DrawSphere(const float position[3], const float rotation[12], float radius) {
  BeginLitPass();
  // The scale below shortens or stretches the normals of the unit mesh.
  glEnable(GL_NORMALIZE);
  glShadeModel(GL_SMOOTH);
  PushPose(position, rotation);
  // Set after the pose, so only the unit mesh is scaled, not its position.
  glScalef(radius, radius, radius);
  SphereMesh();
  glPopMatrix();
  glDisable(GL_NORMALIZE);

  BeginShadowPass();
  glShadeModel(GL_FLAT);
  // The disc is already in world coordinates on the ground, so no pose or projection is pushed; a
  // sphere's rotation cannot change its shadow.
  SphereShadowDisc(position[0], position[1], position[2], radius);
  glDepthRange(0.0, 1.0);
}

void DrawCapsule(const float position[3], const float rotation[12], float length, float radius) {
  BeginLitPass();
  glShadeModel(GL_SMOOTH);
  PushPose(position, rotation);
  // The length excludes the caps: length 2 and radius 0.5 reach from z = -1.5 to 1.5.
  CapsuleMesh(length, radius);
  glPopMatrix();

  BeginShadowPass();
  PushShadowProjection();
  PushPose(position, rotation);
  CapsuleMesh(length, radius);
  glPopMatrix();
  glPopMatrix();
  glDepthRange(0.0, 1.0);
}

}  // namespace corvane::draw
