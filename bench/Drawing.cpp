// Drawing: a frame of cvBeginScene + cvDrawGround + cvDrawObjs + cvRender
// against the baseline renderer (Baseline.h) drawing the same geometries, in
// the same GL context, alternately, each frame ended with glFinish.
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Baseline.h"
#include "Bench.h"
#include "Common.h"
#include "CorvaneEngine.h"
#include "Scenes.h"
#include "Worlds.h"
#include "core/EngineState.h"

namespace bench {

namespace {

// The buffer holds the 640 by 480 window at four bytes a pixel, 1228800 bytes. The size is fixed
// here, and the pixel total printed by CompareImages has to agree with it.
std::vector<unsigned char> ReadBack() {
  std::vector<unsigned char> pixels(640 * 480 * 4);
  glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Both times are in seconds; the callers turn them into milliseconds.
struct FrameTime {
  double wall = 0.0;
  double mainThread = 0.0;
};

// The glFinish lies inside the timed stretch, so the wall time includes the drawing GL had only
// queued. Without it that work would be charged to whichever side draws next.
FrameTime EngineFrame() {
  const double cpu = ThreadSeconds();
  const auto start = Clock::now();
  cvBeginScene();
  cvDrawGround();
  cvDrawObjs();
  cvRender();
  glFinish();
  return {Seconds(start, Clock::now()), ThreadSeconds() - cpu};
}

FrameTime BaselineFrame(BaselineRenderer& baseline, const std::vector<dGeomID>& geometries) {
  const double cpu = ThreadSeconds();
  const auto start = Clock::now();
  baseline.Frame(geometries);
  glFinish();
  return {Seconds(start, Clock::now()), ThreadSeconds() - cpu};
}

// Pixels that differ between the engine's frame and the baseline's, and the
// largest difference of a channel.
std::string CompareImages(BaselineRenderer& baseline, const std::vector<dGeomID>& geometries) {
  // These are the calls of EngineFrame, except that the pixels are read before cvRender ends the
  // frame.
  cvBeginScene();
  cvDrawGround();
  cvDrawObjs();
  glFinish();
  const std::vector<unsigned char> engine = ReadBack();
  cvRender();
  baseline.Frame(geometries, false);
  glFinish();
  const std::vector<unsigned char> base = ReadBack();
  baseline.Frame(geometries, true);
  int differing = 0;
  int largest = 0;
  // Steps one RGBA pixel at a time and leaves alpha out. Engine (10, 20, 30) against baseline (10,
  // 23, 29) gives d = 3: one more differing pixel, and largest becomes at least 3.
  for (std::size_t i = 0; i < engine.size(); i += 4) {
    int d = 0;
    for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(engine[i + c] - base[i + c]));
    if (d > 0) ++differing;
    largest = std::max(largest, d);
  }
  return Format("images: %d of 307200 px differ (max %d/255)", differing, largest);
}

}  // namespace

void DrawingSection(const Options& options, std::vector<Row>& rows) {
  if (!OpenHeadlessEngineWindow()) {
    rows.push_back({"drawing", "-", "-", "-", "-", "no headless GL context: section skipped"});
    return;
  }
  const int counts[] = {500, 2000, 10000};
  for (SceneKind kind : {SceneKind::kBoxes, SceneKind::kMixed}) {
    for (int count : counts) {
      EngineWorld world;
      world.Create();
      BuildRestingScene(world, kind, count);
      // The baseline draws the engine's own geometries, so the list is taken after the scene is
      // built. No step runs afterwards, so both sides see the same poses in every frame.
      const std::vector<dGeomID> geometries = EngineGeometries();
      BaselineRenderer baseline;

      // Two untimed frames a side keep first-use costs out of the medians.
      for (int i = 0; i < 2; ++i) {
        EngineFrame();
        BaselineFrame(baseline, geometries);
      }
      const std::string images = CompareImages(baseline, geometries);

      // Frames alternate between the sides, the first side changing each
      // round.
      const int reps = options.quick ? 3 : std::max(2 * options.repetitions + 1, 11);
      // The number of rounds is odd: 3 in a quick run, otherwise at least 11. Three repetitions
      // give 7, raised to 11; eight give 17.
      std::vector<double> engine, base, engineCpu, baseCpu;
      for (int r = 0; r < reps; ++r) {
        for (int k = 0; k < 2; ++k) {
          // For either parity of r exactly one k takes this branch, so each round times each side
          // once.
          if ((k + r) % 2 == 0) {
            const FrameTime t = EngineFrame();
            engine.push_back(t.wall);
            engineCpu.push_back(t.mainThread);
          } else {
            const FrameTime t = BaselineFrame(baseline, geometries);
            base.push_back(t.wall);
            baseCpu.push_back(t.mainThread);
          }
        }
      }
      // Seconds become milliseconds; a ratio e / b below 1 means the engine's frame was faster.
      const double e = Median(engine) * 1e3;
      const double b = Median(base) * 1e3;
      std::string note = Format("%d frames each; main thread %.1f vs %.1f ms/frame; %s; %zu+%zu triangles", reps,
                                Median(engineCpu) * 1e3, Median(baseCpu) * 1e3, images.c_str(), baseline.litTriangles(),
                                baseline.shadowTriangles());
      Progress("drawing %s %d: engine %.2f ms, baseline %.2f ms", SceneName(kind), count, e, b);
      rows.push_back({"drawing", Format("%s %d, ms/frame", SceneName(kind), count), Format("%.2f", e),
                      Format("%.2f", b), Format("%.3f", e / b), note});
    }
  }
}

// Times one side alone, with no warm-up frames. Any kind but "mixed" means boxes, and any side but
// "engine" means the baseline. Returns 1 when there is no GL context.
int ProfileDrawing(const char* kind, int count, int frames, const char* side) {
  if (!OpenHeadlessEngineWindow()) return 1;
  EngineWorld world;
  world.Create();
  BuildRestingScene(world, std::string(kind) == "mixed" ? SceneKind::kMixed : SceneKind::kBoxes, count);
  const std::vector<dGeomID> geometries = EngineGeometries();
  BaselineRenderer baseline;
  const bool engine = std::string(side) == "engine";
  std::vector<double> times;
  for (int f = 0; f < frames; ++f) {
    times.push_back(engine ? EngineFrame().wall : BaselineFrame(baseline, geometries).wall);
  }
  Progress("%s %s %d: median %.2f ms over %d frames", side, kind, count, Median(times) * 1e3, frames);
  return 0;
}

}  // namespace bench
