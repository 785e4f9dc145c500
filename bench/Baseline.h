// The drawing baseline: the same triangles as the engine draws for a table of
// boxes, spheres and capsules (the same meshes), with their
// shadows, from one vertex array per pass: one lit array with normals and
// one shadow array, each drawn with a single glDrawElements(GL_TRIANGLES)
// over an index array in the engine's GL state (lighting, material, shade
// model, depth range for the shadows; the material and the shadow state set
// by the engine's own functions), the same viewport, camera and light,
// presented with one buffer swap like cvRender.
//
// Strips and fans become their triangles in GL's own vertex order (indices
// into the strip's vertices, each placed once). Boxes are flat shaded in the
// engine (each triangle lit with the normal of its last vertex); here each
// box triangle has three vertices of its own carrying that normal, so smooth
// shading over one array gives the same colours.
//
// Every frame reads each geometry's pose from ODE (as cvDrawObjs does) and
// fills the two arrays on the processor: pose and shadow projection are
// applied to the vertices there instead of on the GL's matrix stack.
#pragma once

#include <ode/ode.h>

#include <vector>

namespace bench {

class BaselineRenderer {
 public:
  BaselineRenderer();
  // One whole frame: clear, light and camera as cvBeginScene, the ground by
  // cvDrawGround itself, the objects, and the buffer swap unless `present`
  // is false.
  void Frame(const std::vector<dGeomID>& geometries, bool present = true);

  std::size_t litVertices() const { return lit_.size() / 6; }
  std::size_t shadowVertices() const { return shadow_.size() / 3; }
  std::size_t litTriangles() const { return litIndices_.size() / 3; }
  std::size_t shadowTriangles() const { return shadowIndices_.size() / 3; }

 private:
  void Fill(const std::vector<dGeomID>& geometries);
  void AddBox(const float p[3], const float r[12], const float sides[3]);
  void AddSphere(const float p[3], const float r[12], float radius);
  void AddCapsule(const float p[3], const float r[12], float length, float radius);
  // Appends the triangles of a local mesh given as GL primitives.
  struct Vertex {
    float pos[3];
    float normal[3];
  };
  // A strip or fan; `flat` gives each lit triangle vertices of its own with
  // the normal of its last vertex.
  enum class Primitive { kStrip, kFan };
  void AddLocalPrimitive(Primitive kind, const Vertex* v, int count, bool flat, const float p[3], const float r[12],
                         bool shadow);
  void AddLocalTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const float* flatNormal, const float p[3],
                        const float r[12], float scale, bool shadow);
  // Places one vertex; returns its index in its pass's array.
  unsigned AddVertex(const Vertex& v, const float* normal, const float p[3], const float r[12], float scale,
                     bool shadow);

  std::vector<float> lit_;     // x y z nx ny nz per vertex
  std::vector<float> shadow_;  // x y z per vertex
  std::vector<unsigned> litIndices_;
  std::vector<unsigned> shadowIndices_;
  std::vector<Vertex> unitSphere_;  // 240 vertices, GL_TRIANGLES
};

}  // namespace bench
