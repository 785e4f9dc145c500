// Memory: the peak resident size of a process holding 10 000 objects, in a
// child process of its own (corvane_bench --memory-child engine|raw, or
// engine-physics|raw-physics without the frames): the
// headless window, the resting scene of 10 000 boxes, three frames drawn and
// ten steps. The engine child goes through the exports; the baseline child
// holds the same boxes in a raw ODE world drawn by the baseline renderer (in
// the same kind of window, opened through the engine).
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Baseline.h"
#include "Bench.h"
#include "Common.h"
#include "CorvaneEngine.h"
#include "ProcessStatus.h"
#include "Scenes.h"
#include "Worlds.h"

namespace bench {

namespace {

struct ChildResult {
  long windowKb = -1;
  long peakKb = -1;
};

ChildResult RunChild(const Options& options, const char* kind) {
  ChildResult result;
  const std::string command = "'" + options.self + "' --memory-child " + kind + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::sscanf(line, "memory window %ld peak %ld", &result.windowKb, &result.peakKb);
  }
  pclose(pipe);
  return result;
}

}  // namespace

// Runs in the child; writes one line to the table stream (file descriptor 3,
// which main sets up) and returns the exit status.
int MemoryChild(const char* kind, FILE* out) {
  if (!OpenHeadlessEngineWindow()) return 1;
  const long windowKb = corvane::testing::ProcessStatusKib("VmRSS");
  constexpr int kObjects = 10000;
  // "engine-physics" and "raw-physics": the same without drawing.
  const bool drawing = std::strstr(kind, "-physics") == nullptr;
  if (std::strncmp(kind, "engine", 6) == 0) {
    EngineWorld world;
    world.Create();
    BuildRestingScene(world, SceneKind::kBoxes, kObjects);
    for (int i = 0; drawing && i < 3; ++i) {
      cvBeginScene();
      cvDrawGround();
      cvDrawObjs();
      cvRender();
    }
    for (int i = 0; i < 10; ++i) cvSimulationStep(0);
  } else {
    RawWorld world;
    world.Create();
    BuildRestingScene(world, SceneKind::kBoxes, kObjects);
    std::vector<dGeomID> geometries;
    for (int i = 0; i < world.BodyCount(); ++i) geometries.push_back(world.Geometry(i));
    BaselineRenderer renderer;
    for (int i = 0; drawing && i < 3; ++i) renderer.Frame(geometries);
    for (int i = 0; i < 10; ++i) world.Step();
  }
  glFinish();
  std::fprintf(out, "memory window %ld peak %ld\n", windowKb, corvane::testing::ProcessStatusKib("VmHWM"));
  std::fflush(out);
  return 0;
}

void MemorySection(const Options& options, std::vector<Row>& rows) {
  const ChildResult engine = RunChild(options, "engine");
  const ChildResult raw = RunChild(options, "raw");
  const ChildResult enginePhysics = RunChild(options, "engine-physics");
  const ChildResult rawPhysics = RunChild(options, "raw-physics");
  if (engine.peakKb < 0 || raw.peakKb < 0) {
    rows.push_back({"memory", "peak resident, 10000 objects", "-", "-", "-", "child process failed"});
    return;
  }
  Progress("memory: engine peak %ld KB, baseline peak %ld KB", engine.peakKb, raw.peakKb);
  rows.push_back(
      {"memory", "peak resident, 10000 boxes, MiB", Format("%.1f", static_cast<double>(engine.peakKb) / 1024.0),
       Format("%.1f", static_cast<double>(raw.peakKb) / 1024.0),
       Format("%.3f", static_cast<double>(engine.peakKb) / static_cast<double>(raw.peakKb)),
       Format("window alone %.1f MiB; then 10000 boxes, 3 frames, 10 steps; baseline: raw ODE + "
              "baseline renderer; without the 3 frames: %.1f vs %.1f MiB",
              static_cast<double>(engine.windowKb) / 1024.0, static_cast<double>(enginePhysics.peakKb) / 1024.0,
              static_cast<double>(rawPhysics.peakKb) / 1024.0)});
}

}  // namespace bench
