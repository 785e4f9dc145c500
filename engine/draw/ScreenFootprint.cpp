// Screen rectangles of shapes and their shadows, and the cover of a group's
// shadows.
#include "draw/ScreenFootprint.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "draw/DrawingState.h"

namespace corvane::draw {

namespace {

// Pixels added on every side of a rectangle: a fragment lies within the
// rectangle of its triangle's window corners, and the rasteriser computes
// those corners in its own arithmetic, a little apart from the one here.
constexpr float kMarginPixels = 2.0f;
// Corners with a clip w below this lie at or behind the eye: the triangles
// are clipped there and their window rectangle is not that of the corners.
constexpr float kNearestW = 1e-3f;

}  // namespace

bool ScreenProjection::Load() {
  usable_ = false;
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  if (mode != GL_MODELVIEW) {
    return false;
  }
  GLfloat projection[16];
  GLfloat modelView[16];
  GLint viewport[4] = {0, 0, 0, 0};
  // Without a current context these stay as set here.
  std::fill(projection, projection + 16, NAN);
  std::fill(modelView, modelView + 16, NAN);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  glGetIntegerv(GL_VIEWPORT, viewport);
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        sum += projection[4 * k + row] * modelView[4 * column + k];
      }
      clip_[4 * column + row] = sum;
    }
  }
  for (int i = 0; i < 4; ++i) {
    viewport_[i] = static_cast<float>(viewport[i]);
  }
  bool finite = viewport[2] > 0 && viewport[3] > 0;
  for (float value : clip_) {
    finite = finite && std::isfinite(value);
  }
  usable_ = finite;
  return usable_;
}

ScreenRect ScreenProjection::Bound(const float (*points)[3], int count) const {
  ScreenRect rect;
  if (!usable_) {
    return rect;
  }
  float left = INFINITY;
  float bottom = INFINITY;
  float right = -INFINITY;
  float top = -INFINITY;
  for (int i = 0; i < count; ++i) {
    const float* p = points[i];
    float clip[4];
    for (int row = 0; row < 4; ++row) {
      clip[row] = clip_[row] * p[0] + clip_[4 + row] * p[1] + clip_[8 + row] * p[2] + clip_[12 + row];
    }
    // Also false for NaN.
    if (!(clip[3] >= kNearestW)) {
      return rect;
    }
    const float x = viewport_[0] + 0.5f * (clip[0] / clip[3] + 1.0f) * viewport_[2];
    const float y = viewport_[1] + 0.5f * (clip[1] / clip[3] + 1.0f) * viewport_[3];
    if (!std::isfinite(x) || !std::isfinite(y)) {
      return rect;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  }
  rect.left = left - kMarginPixels;
  rect.right = right + kMarginPixels;
  rect.bottom = bottom - kMarginPixels;
  rect.top = top + kMarginPixels;
  rect.everywhere = false;
  return rect;
}

ShapeFootprint FootprintOf(dGeomID geometry, const ScreenProjection& projection) {
  // Half extents of the box around the shape in its own axes.
  float half[3] = {0.0f, 0.0f, 0.0f};
  const int geometryClass = dGeomGetClass(geometry);
  if (geometryClass == dBoxClass) {
    dVector3 lengths;
    dGeomBoxGetLengths(geometry, lengths);
    for (int i = 0; i < 3; ++i) {
      half[i] = 0.5f * static_cast<float>(lengths[i]);
    }
  } else if (geometryClass == dSphereClass) {
    const float radius = static_cast<float>(dGeomSphereGetRadius(geometry));
    half[0] = half[1] = half[2] = radius;
  } else if (geometryClass == dCapsuleClass) {
    dReal radius = 0;
    dReal length = 0;
    dGeomCapsuleGetParams(geometry, &radius, &length);
    half[0] = half[1] = static_cast<float>(radius);
    half[2] = static_cast<float>(0.5 * length + radius);
  } else {
    return {};
  }
  // A mesh's vertices come out of rotations by repeated steps and may stand
  // a rounding error outside the shape.
  for (float& h : half) {
    h = std::fabs(h) * 1.001f;
  }

  const dReal* position = dGeomGetPosition(geometry);
  const dReal* rotation = dGeomGetRotation(geometry);
  float corners[8][3];
  float shadows[8][3];
  for (int c = 0; c < 8; ++c) {
    const float local[3] = {(c & 1) != 0 ? half[0] : -half[0], (c & 2) != 0 ? half[1] : -half[1],
                            (c & 4) != 0 ? half[2] : -half[2]};
    for (int row = 0; row < 3; ++row) {
      corners[c][row] = static_cast<float>(position[row]) + static_cast<float>(rotation[4 * row]) * local[0] +
                        static_cast<float>(rotation[4 * row + 1]) * local[1] +
                        static_cast<float>(rotation[4 * row + 2]) * local[2];
    }
    shadows[c][0] = corners[c][0] - kShadowShear[0] * corners[c][2];
    shadows[c][1] = corners[c][1] - kShadowShear[1] * corners[c][2];
    shadows[c][2] = 0.0f;
  }
  return {projection.Bound(corners, 8), projection.Bound(shadows, 8)};
}

void ShadowCover::Clear() {
  everywhere_ = false;
  for (int y = firstRow_; y <= lastRow_; ++y) {
    std::fill(rows_[y], rows_[y] + kWords, 0u);
  }
  firstRow_ = kCells;
  lastRow_ = -1;
}

ShadowCover::CellRange ShadowCover::CellsOf(const ScreenRect& rect) const {
  const float cellWidth = projection_.viewportWidth() / kCells;
  const float cellHeight = projection_.viewportHeight() / kCells;
  const float x0 = std::floor((rect.left - projection_.viewportLeft()) / cellWidth);
  const float x1 = std::floor((rect.right - projection_.viewportLeft()) / cellWidth);
  const float y0 = std::floor((rect.bottom - projection_.viewportBottom()) / cellHeight);
  const float y1 = std::floor((rect.top - projection_.viewportBottom()) / cellHeight);
  CellRange range{};
  // Wholly outside the viewport: no pixel there.
  range.empty = x1 < 0.0f || y1 < 0.0f || x0 >= kCells || y0 >= kCells;
  if (!range.empty) {
    range.x0 = static_cast<int>(std::max(x0, 0.0f));
    range.y0 = static_cast<int>(std::max(y0, 0.0f));
    range.x1 = static_cast<int>(std::min(x1, static_cast<float>(kCells - 1)));
    range.y1 = static_cast<int>(std::min(y1, static_cast<float>(kCells - 1)));
  }
  return range;
}

template <typename Visit>
bool ShadowCover::AnyWord(const CellRange& cells, Visit visit) {
  for (int word = cells.x0 / 64; word <= cells.x1 / 64; ++word) {
    const int first = std::max(cells.x0 - 64 * word, 0);
    const int last = std::min(cells.x1 - 64 * word, 63);
    const std::uint64_t bits = (last == 63 ? ~0ull : ((1ull << (last + 1)) - 1)) & ~((1ull << first) - 1);
    for (int y = cells.y0; y <= cells.y1; ++y) {
      if (visit(y, word, bits)) {
        return true;
      }
    }
  }
  return false;
}

void ShadowCover::Add(const ScreenRect& rect) {
  if (rect.everywhere) {
    everywhere_ = true;
    return;
  }
  const CellRange cells = CellsOf(rect);
  if (cells.empty) {
    return;
  }
  firstRow_ = std::min(firstRow_, cells.y0);
  lastRow_ = std::max(lastRow_, cells.y1);
  AnyWord(cells, [this](int y, int word, std::uint64_t bits) {
    rows_[y][word] |= bits;
    return false;
  });
}

bool ShadowCover::Meets(const ScreenRect& rect) const {
  if (everywhere_ || rect.everywhere) {
    return true;
  }
  const CellRange cells = CellsOf(rect);
  if (cells.empty) {
    return false;
  }
  return AnyWord(cells, [this](int y, int word, std::uint64_t bits) { return (rows_[y][word] & bits) != 0; });
}

}  // namespace corvane::draw
