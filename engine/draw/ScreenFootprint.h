// Where on the screen a shape can put fragments, lit and as its shadow:
// rectangles of window coordinates that hold every fragment of the shape's
// triangles, and the cover of the shadows drawn so far in a group of shapes.
// The scene drawing groups shapes whose lit halves and earlier shadows share
// no pixel, so that each group can be drawn lit first and shadows second
// with the same pixels as shape by shape.
#pragma once

#include <ode/ode.h>

#include <cstdint>

namespace corvane::draw {

// A rectangle of window coordinates; `everywhere` when it cannot be bounded
// (a corner behind the eye, a pose that is not finite, no usable matrices).
struct ScreenRect {
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  bool everywhere = true;
};

struct ShapeFootprint {
  ScreenRect lit;
  ScreenRect shadow;
};

// The GL's projection, model-view and viewport as they are when the scene
// drawing starts, composed once.
class ScreenProjection {
 public:
  // Reads the matrices and the viewport; false (and every rectangle
  // `everywhere`) when the model-view matrix is not the one selected, since
  // the shapes' matrices would then go onto another stack.
  bool Load();
  // The rectangle holding the window positions of the given world points.
  ScreenRect Bound(const float (*points)[3], int count) const;
  float viewportWidth() const { return viewport_[2]; }
  float viewportHeight() const { return viewport_[3]; }
  float viewportLeft() const { return viewport_[0]; }
  float viewportBottom() const { return viewport_[1]; }

 private:
  bool usable_ = false;
  float clip_[16] = {};  // projection times model-view, column by column
  float viewport_[4] = {};
};

// The footprint of a box, sphere or capsule geometry at its current pose:
// the box around the shape, and that box flattened along the light.
ShapeFootprint FootprintOf(dGeomID geometry, const ScreenProjection& projection);

// The shadows of a group of shapes on a coarse grid over the viewport.
class ShadowCover {
 public:
  explicit ShadowCover(const ScreenProjection& projection) : projection_(projection) {}
  void Clear();
  void Add(const ScreenRect& rect);
  // True when the rectangle may share a pixel with a shadow added.
  bool Meets(const ScreenRect& rect) const;

 private:
  static constexpr int kCells = 256;  // per side
  static constexpr int kWords = kCells / 64;
  struct CellRange {
    int x0, y0, x1, y1;
    bool empty;
  };
  CellRange CellsOf(const ScreenRect& rect) const;

  const ScreenProjection& projection_;
  bool everywhere_ = false;
  int firstRow_ = kCells;  // the rows with a covered cell lie in [firstRow_, lastRow_]
  int lastRow_ = -1;
  // Bit x % 64 of word x / 64 of row y: cell (x, y) covered.
  std::uint64_t rows_[kCells][kWords] = {};
  // Calls `visit(row, word, bits)` for the cells of a range.
  template <typename Visit>
  static bool AnyWord(const CellRange& cells, Visit visit);
};

}  // namespace corvane::draw
