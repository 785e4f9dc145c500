// Single against double precision: raw ODE built as the engine builds it
// (single precision) against Debian's libode (double precision), on the
// demo's saved piles. Each repetition runs the two programs of
// PrecisionRun.cpp one after the other (which goes first alternates), each
// in a fresh process for the same frames from the same pile. The ratio is
// single over double per repetition, the median quoted with its spread.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "Common.h"
#include "Pile.h"

namespace bench {

namespace {

struct Timing {
  double wall = 0.0;
  double cpu = 0.0;
  bool ok = false;
};

Timing RunSide(const char* program, const std::string& pile, int frames) {
  Timing t;
  const std::string command = std::string(program) + " '" + pile + "' " + std::to_string(frames);
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return t;
  char name[16] = {};
  t.ok = std::fscanf(child, "%15s %lf %lf", name, &t.wall, &t.cpu) == 3;
  t.ok = pclose(child) == 0 && t.ok;
  return t;
}

}  // namespace

void PrecisionSection(const Options& options, std::vector<Row>& rows) {
  const int repetitions = options.quick ? 3 : std::max(options.repetitions, 9);
  const int frames = kFramesPerSpawn;
  for (int boxes : {100, 250, 500, 1000}) {
    const std::string pile = PilePath(options.piles, boxes);
    const std::string loadBefore = LoadAverage();
    std::vector<double> single, dbl, ratios, cpuRatios;
    bool ok = true;
    for (int r = 0; r < repetitions && ok; ++r) {
      Timing s, d;
      if (r % 2 == 0) {
        s = RunSide(CORVANE_BENCH_ODE_SINGLE, pile, frames);
        d = RunSide(CORVANE_BENCH_ODE_DOUBLE, pile, frames);
      } else {
        d = RunSide(CORVANE_BENCH_ODE_DOUBLE, pile, frames);
        s = RunSide(CORVANE_BENCH_ODE_SINGLE, pile, frames);
      }
      ok = s.ok && d.ok && d.wall > 0 && d.cpu > 0;
      if (!ok) break;
      single.push_back(s.wall);
      dbl.push_back(d.wall);
      ratios.push_back(s.wall / d.wall);
      cpuRatios.push_back(s.cpu / d.cpu);
    }
    if (!ok) {
      rows.push_back(
          {"precision", Format("%d boxes, us/step", boxes), "-", "-", "-", Format("a run failed (%s)", pile.c_str())});
      continue;
    }
    const auto spread = std::minmax_element(ratios.begin(), ratios.end());
    Progress("precision %d boxes: single %.1f us/step, double %.1f us/step, ratio %.3f", boxes, Median(single),
             Median(dbl), Median(ratios));
    rows.push_back({"precision", Format("%d boxes, us/step", boxes), Format("%.1f", Median(single)),
                    Format("%.1f", Median(dbl)), Format("%.3f", Median(ratios)),
                    Format("raw ODE, single (engine's) vs double (Debian's); %d interleaved runs x %d frames from the "
                           "saved pile; ratio per run %.3f..%.3f, CPU-time ratio %.3f; load %s before, %s after",
                           repetitions, frames, *spread.first, *spread.second, Median(cpuRatios), loadBefore.c_str(),
                           LoadAverage().c_str())});
  }
}

}  // namespace bench
