// The ground, the drawing of one physics geometry and of the whole object
// table, and the colour export.
#include "draw/SceneDrawing.h"

#include <GL/gl.h>

#include "core/Diagnostics.h"
#include "core/PlatformInUse.h"
#include "draw/DrawingState.h"
#include "draw/ScreenFootprint.h"
#include "draw/ShapeDrawing.h"
#include "physics/ObjectTable.h"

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

std::int32_t DrawGround(MisuseNotes& notes) {
  NoteIfNotStarted(notes, "cvDrawGround", "there is no window, nothing is drawn");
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

namespace {

// Sets the drawing colour for a geometry and says whether it is a shape that
// is drawn: null and other classes draw nothing.
bool IsDrawnShape(DrawingState& draw, dGeomID geometry) {
  if (geometry == nullptr) {
    return false;
  }
  SetDrawColor(draw, kObjectColor[0], kObjectColor[1], kObjectColor[2], kObjectColor[3]);
  const int geometryClass = dGeomGetClass(geometry);
  // Not a shape of the object table: its pose may not even be readable.
  return geometryClass == dBoxClass || geometryClass == dSphereClass || geometryClass == dCapsuleClass;
}

// One half of DrawGeometry, for a geometry that IsDrawnShape (which has set
// the colour).
void DrawGeometryPass(DrawingState& draw, dGeomID geometry, ShapePass pass) {
  const int geometryClass = dGeomGetClass(geometry);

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
    DrawBoxPass(draw, pass, position, rotation, sides);
  } else if (geometryClass == dSphereClass) {
    DrawSpherePass(draw, pass, position, rotation, static_cast<float>(dGeomSphereGetRadius(geometry)));
  } else {
    dReal radius = 0;
    dReal length = 0;
    dGeomCapsuleGetParams(geometry, &radius, &length);
    DrawCapsulePass(draw, pass, position, rotation, static_cast<float>(length), static_cast<float>(radius));
  }
}

}  // namespace

void DrawGeometry(DrawingState& draw, dGeomID geometry) {
  if (IsDrawnShape(draw, geometry)) {
    DrawGeometryPass(draw, geometry, ShapePass::kLit);
    DrawGeometryPass(draw, geometry, ShapePass::kShadow);
    EndShadows();
  }
}

std::int32_t DrawObjs(const physics::ObjectTable& objects, DrawingState& draw, MisuseNotes& notes) {
  NoteIfNotStarted(notes, "cvDrawObjs", "there is no window, nothing is drawn");
  // The display may go away while objects are drawn (a GL call that asks
  // the X server for the window's size finds it gone): from then on, not
  // one GL call more.
  platform::Platform& platform = PlatformInUse();
  if (platform.DisplayLost()) return 1;
  // Shapes are drawn in groups, each group's lit halves first and its
  // shadows second (ShapeDrawing.h says why). A shape joins the group when
  // its lit half can share no pixel with the group's shadows; otherwise the
  // group is drawn first. Shapes of one kind keep the table's order, and a
  // pixel is only ever reached by the lit halves and the shadows in the order
  // of drawing shape by shape: the frame is the same.
  ScreenProjection projection;
  projection.Load();
  ShadowCover cover(projection);
  constexpr int kMostInGroup = 256;
  dGeomID group[kMostInGroup];
  int grouped = 0;
  const auto drawGroup = [&] {
    for (int k = 0; k < grouped && !platform.DisplayLost(); ++k) {
      DrawGeometryPass(draw, group[k], ShapePass::kLit);
    }
    for (int k = 0; k < grouped && !platform.DisplayLost(); ++k) {
      DrawGeometryPass(draw, group[k], ShapePass::kShadow);
    }
    if (grouped > 0 && !platform.DisplayLost()) {
      EndShadows();
    }
    grouped = 0;
    cover.Clear();
  };
  // The fill count is read again before each object.
  for (int i = 0; i < objects.fillCount && !platform.DisplayLost(); ++i) {
    for (dGeomID geometry : objects.slots[i].geometry) {
      if (!IsDrawnShape(draw, geometry)) {
        continue;
      }
      const ShapeFootprint footprint = FootprintOf(geometry, projection);
      if (grouped == kMostInGroup || cover.Meets(footprint.lit)) {
        drawGroup();
      }
      group[grouped++] = geometry;
      cover.Add(footprint.shadow);
    }
  }
  drawGroup();
  return 1;
}

std::int32_t DSetColor(DrawingState& draw, float red, float green, float blue) {
  SetDrawColor(draw, red, green, blue, 1.0f);
  return 1;
}

}  // namespace corvane::draw
