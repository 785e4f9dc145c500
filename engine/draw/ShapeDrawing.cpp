// The lit shape and then its shadow, for each of the three shapes.
#include "draw/ShapeDrawing.h"

#include <GL/gl.h>

#include "draw/DrawingState.h"
#include "draw/ShapeMeshes.h"

namespace corvane::draw {

void DrawBoxPass(const DrawingState& draw, ShapePass pass, const float position[3], const float rotation[12],
                 const float sides[3]) {
  if (pass == ShapePass::kLit) {
    BeginLitPass(draw);
    glShadeModel(GL_FLAT);
    PushPose(position, rotation);
    BoxMesh(sides[0], sides[1], sides[2]);
    glPopMatrix();
    return;
  }
  BeginShadowPass();
  // The shade model the lit half set; the same for a box drawn on its own.
  glShadeModel(GL_FLAT);
  PushShadowProjection();
  PushPose(position, rotation);
  BoxMesh(sides[0], sides[1], sides[2]);
  glPopMatrix();
  glPopMatrix();
}

void DrawSpherePass(DrawingState& draw, ShapePass pass, const float position[3], const float rotation[12],
                    float radius) {
  if (pass == ShapePass::kLit) {
    BeginLitPass(draw);
    // The scale below shortens or stretches the normals of the unit mesh.
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    PushPose(position, rotation);
    glScalef(radius, radius, radius);
    SphereMesh(draw);
    glPopMatrix();
    glDisable(GL_NORMALIZE);
    return;
  }
  BeginShadowPass();
  glShadeModel(GL_FLAT);
  SphereShadowDisc(draw, position[0], position[1], position[2], radius);
}

void DrawCapsulePass(const DrawingState& draw, ShapePass pass, const float position[3], const float rotation[12],
                     float length, float radius) {
  if (pass == ShapePass::kLit) {
    BeginLitPass(draw);
    glShadeModel(GL_SMOOTH);
    PushPose(position, rotation);
    CapsuleMesh(length, radius);
    glPopMatrix();
    return;
  }
  BeginShadowPass();
  // The shade model the lit half set; the same for a capsule drawn on its own.
  glShadeModel(GL_SMOOTH);
  PushShadowProjection();
  PushPose(position, rotation);
  CapsuleMesh(length, radius);
  glPopMatrix();
  glPopMatrix();
}

void EndShadows() { glDepthRange(0.0, 1.0); }

void DrawBox(const DrawingState& draw, const float position[3], const float rotation[12], const float sides[3]) {
  DrawBoxPass(draw, ShapePass::kLit, position, rotation, sides);
  DrawBoxPass(draw, ShapePass::kShadow, position, rotation, sides);
  EndShadows();
}

void DrawSphere(DrawingState& draw, const float position[3], const float rotation[12], float radius) {
  DrawSpherePass(draw, ShapePass::kLit, position, rotation, radius);
  DrawSpherePass(draw, ShapePass::kShadow, position, rotation, radius);
  EndShadows();
}

void DrawCapsule(const DrawingState& draw, const float position[3], const float rotation[12], float length,
                 float radius) {
  DrawCapsulePass(draw, ShapePass::kLit, position, rotation, length, radius);
  DrawCapsulePass(draw, ShapePass::kShadow, position, rotation, length, radius);
  EndShadows();
}

}  // namespace corvane::draw
