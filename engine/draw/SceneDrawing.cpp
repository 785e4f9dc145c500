// The ground, the drawing of one physics geometry and of the whole object
// table, and the colour export.
#include "draw/SceneDrawing.h"

#include <GL/gl.h>

#include "core/Diagnostics.h"
#include "core/EngineState.h"
#include "draw/DrawingState.h"
#include "draw/ShapeDrawing.h"

namespace corvane::draw {

namespace {

// The ground square spans x and y from -kGroundHalfSide to kGroundHalfSide.
constexpr float kGroundHalfSide = 100.0f;
constexpr float kGroundColor[3] = {0.1f, 0.3f, 0.3f};

// Every geometry is drawn in opaque yellow.
constexpr float kObjectColor[4] = {1.0f, 1.0f, 0.0f, 1.0f};

void GroundCorner(float x, float y) {
  glTexCoord2f(x + kGroundTexOffset, y + kGroundTexOffset);
  glVertex3f(x, y, 0.0f);
}

}  // namespace

std::int32_t DrawGround() {
  NoteIfNotStarted("cvDrawGround", "there is no window, nothing is drawn");
  if (PlatformInUse().DisplayLost()) {
    return 1;  // the window's display is gone: not one GL call more
  }
  glDisable(GL_LIGHTING);
  glShadeModel(GL_FLAT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_TEXTURE_2D);
  glColor3f(kGroundColor[0], kGroundColor[1], kGroundColor[2]);
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 0.0f, 1.0f);
  GroundCorner(-kGroundHalfSide, -kGroundHalfSide);
  GroundCorner(kGroundHalfSide, -kGroundHalfSide);
  GroundCorner(kGroundHalfSide, kGroundHalfSide);
  GroundCorner(-kGroundHalfSide, kGroundHalfSide);
  glEnd();
  glDisable(GL_FOG);
  return 1;
}

void DrawGeometry(dGeomID geometry) {
  if (geometry == nullptr) {
    return;
  }
  SetDrawColor(kObjectColor[0], kObjectColor[1], kObjectColor[2], kObjectColor[3]);
  const int geometryClass = dGeomGetClass(geometry);
  if (geometryClass != dBoxClass && geometryClass != dSphereClass && geometryClass != dCapsuleClass) {
    // Not a shape of the object table; its pose may not even be readable.
    return;
  }

  // The physics library works in dReal; the drawing takes 32-bit floats.
  const dReal* worldPosition = dGeomGetPosition(geometry);
  const dReal* worldRotation = dGeomGetRotation(geometry);
  float position[3];
  for (int i = 0; i < 3; ++i) {
    position[i] = static_cast<float>(worldPosition[i]);
  }
  float rotation[12];
  for (int i = 0; i < 12; ++i) {
    rotation[i] = static_cast<float>(worldRotation[i]);
  }

  if (geometryClass == dBoxClass) {
    dVector3 lengths;
    dGeomBoxGetLengths(geometry, lengths);
    const float sides[3] = {static_cast<float>(lengths[0]), static_cast<float>(lengths[1]),
                            static_cast<float>(lengths[2])};
    DrawBox(position, rotation, sides);
  } else if (geometryClass == dSphereClass) {
    DrawSphere(position, rotation, static_cast<float>(dGeomSphereGetRadius(geometry)));
  } else {
    dReal radius = 0;
    dReal length = 0;
    dGeomCapsuleGetParams(geometry, &radius, &length);
    DrawCapsule(position, rotation, static_cast<float>(length), static_cast<float>(radius));
  }
}

std::int32_t DrawObjs() {
  NoteIfNotStarted("cvDrawObjs", "there is no window, nothing is drawn");
  const EngineState::ObjectTable& objects = Engine().objects;
  // The fill count is read again before each object. The display may go
  // away while an object is drawn (a GL call that asks the X server for the
  // window's size finds it gone): from then on, not one GL call more.
  platform::Platform& platform = PlatformInUse();
  for (int i = 0; i < objects.fillCount && !platform.DisplayLost(); ++i) {
    for (dGeomID geometry : objects.slots[i].geometry) {
      DrawGeometry(geometry);
    }
  }
  return 1;
}

std::int32_t DSetColor(float red, float green, float blue) {
  SetDrawColor(red, green, blue, 1.0f);
  return 1;
}

}  // namespace corvane::draw
