// Frames in a small host: boxes of 0.5 resting in a square grid (10 by 10 for
// 100), frames of cvBeginScene + cvDrawGround + cvDrawObjs + cvRender without
// a step and with two cvSimulationStep(0) before each, alternated, timed by
// the calling thread's processor time. Each side is a child process of its
// own (corvane_bench --frames-child COUNT) with a fresh heap: the engine side
// with the C library's allocator as a host gets it, the baseline with its
// trim threshold raised (GLIBC_TUNABLES=glibc.malloc.trim_threshold=
// 536870912), so that no memory freed during a frame goes back to the kernel
// and has to be faulted in again by the next. A third child, quoted in the
// note, has the threshold fixed at the C library's documented default of
// 128 KiB, as a heap gets it whose dynamic threshold never grew: it shows
// what a frame costs where the heap gives memory back the most readily.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "Common.h"
#include "CorvaneEngine.h"

namespace bench {

namespace {

constexpr int kFramesEach = 40;
constexpr const char* kTrimRaised = "glibc.malloc.trim_threshold=536870912";
constexpr const char* kTrimDefaultFixed = "glibc.malloc.trim_threshold=131072";

struct FrameCosts {
  double still = -1.0;     // ms of the calling thread a frame without a step
  double stepping = -1.0;  // with two steps before it
};

FrameCosts RunChild(const Options& options, int count, const char* tunables) {
  FrameCosts costs;
  std::string command = "'" + options.self + "' --frames-child " + std::to_string(count) + " 2>/dev/null";
  if (tunables != nullptr) command = std::string("GLIBC_TUNABLES=") + tunables + " " + command;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return costs;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::sscanf(line, "frames still %lf stepping %lf", &costs.still, &costs.stepping);
  }
  pclose(pipe);
  return costs;
}

std::string Spread(const std::vector<double>& values) {
  double low = values.empty() ? 0.0 : values[0];
  double high = low;
  for (double v : values) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  return Format("%.2f..%.2f", low, high);
}

}  // namespace

int FramesChild(int count, FILE* out) {
  if (!OpenHeadlessEngineWindow()) return 1;
  cvInitPhysics();
  cvCreateGround();
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i % side) - 0.5f * static_cast<float>(side - 1);
    const float y = static_cast<float>(i / side) - 0.5f * static_cast<float>(side - 1);
    cvCreateObj(CV_SHAPE_BOX, x, y, 0.25f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f);
  }
  const auto frame = [] {
    cvBeginScene();
    cvDrawGround();
    cvDrawObjs();
    cvRender();
  };
  for (int i = 0; i < 3; ++i) frame();
  std::vector<double> still;
  std::vector<double> stepping;
  for (int i = 0; i < kFramesEach; ++i) {
    double start = 1e3 * ThreadSeconds();
    frame();
    still.push_back(1e3 * ThreadSeconds() - start);
    start = 1e3 * ThreadSeconds();
    cvSimulationStep(0);
    cvSimulationStep(0);
    frame();
    stepping.push_back(1e3 * ThreadSeconds() - start);
  }
  std::fprintf(out, "frames still %.4f stepping %.4f\n", Median(still), Median(stepping));
  std::fflush(out);
  return 0;
}

void SmallHostSection(const Options& options, std::vector<Row>& rows) {
  const int rounds = options.quick ? 1 : std::max(options.repetitions, 3);
  for (int count : {100, 250, 1000}) {
    std::vector<double> engineStill, engineStepping, raisedStill, raisedStepping, proneStill, proneStepping;
    for (int r = 0; r < rounds; ++r) {
      // The sides alternate, the first one changing each round.
      for (int k = 0; k < 3; ++k) {
        const int side = (k + r) % 3;
        const FrameCosts c = RunChild(options, count,
                                      side == 0   ? nullptr
                                      : side == 1 ? kTrimRaised
                                                  : kTrimDefaultFixed);
        if (c.still < 0.0) continue;
        (side == 0 ? engineStill : side == 1 ? raisedStill : proneStill).push_back(c.still);
        (side == 0 ? engineStepping : side == 1 ? raisedStepping : proneStepping).push_back(c.stepping);
      }
    }
    if (engineStill.empty() || raisedStill.empty()) {
      rows.push_back({"small host", Format("%d boxes", count), "-", "-", "-", "child process failed"});
      continue;
    }
    const struct {
      const char* what;
      const std::vector<double>& engine;
      const std::vector<double>& raised;
      const std::vector<double>& prone;
    } kinds[] = {{"without steps", engineStill, raisedStill, proneStill},
                 {"with two steps", engineStepping, raisedStepping, proneStepping}};
    for (const auto& kind : kinds) {
      const double e = Median(kind.engine);
      const double b = Median(kind.raised);
      const double p = kind.prone.empty() ? 0.0 : Median(kind.prone);
      Progress("small host %d boxes %s: %.2f ms, trim raised %.2f ms, trim at 128 KiB %.2f ms", count, kind.what, e, b,
               p);
      rows.push_back({"small host", Format("%d boxes, frame %s, ms CPU", count, kind.what), Format("%.2f", e),
                      Format("%.2f", b), Format("%.3f", e / b),
                      Format("%d processes x %d frames a side, medians; spread %s vs %s; baseline: trim threshold "
                             "raised; trim threshold fixed at 128 KiB: %.2f ms (%.3f)",
                             rounds, kFramesEach, Spread(kind.engine).c_str(), Spread(kind.raised).c_str(), p, p / b)});
    }
  }
}

}  // namespace bench
