// Crowds: objects spawned all at one point just above the ground, followed
// until they rest (tests/hardening/CrowdRun.cpp, a process of its own, so
// that its processor time and peak memory are its own). The figure is the
// processor time until the crowd has settled (from then on no more than one
// object in a hundred still moves faster than 0.05); there is no engine
// without the crowd policy to run beside it, so the ratio column is the part
// of the figure that the engine aims at (3 minutes for 2000 boxes).
#include <cstdio>
#include <string>

#include "Bench.h"
#include "Common.h"

namespace bench {

namespace {

struct CrowdFigures {
  int settledAfter = -1;
  double settledCpuMs = -1;
  double highest = -1;
  long peakKb = -1;
  int finite = 0;
  bool done = false;
};

bool RunCrowd(int count, int steps, CrowdFigures& figures) {
  const std::string command = std::string("'") + CORVANE_CROWD_RUN + "' --at 0.25 box " + std::to_string(count) +
                              " 0 " + std::to_string(steps) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::sscanf(line, "settled-after %d", &figures.settledAfter);
    std::sscanf(line, "settled-cpu-ms %lf", &figures.settledCpuMs);
    std::sscanf(line, "highest %lf", &figures.highest);
    std::sscanf(line, "peak-end-kb %ld", &figures.peakKb);
    std::sscanf(line, "finite %d", &figures.finite);
    if (std::string(line) == "done\n") figures.done = true;
  }
  return pclose(pipe) == 0 && figures.done;
}

}  // namespace

void CrowdSection(const Options& options, std::vector<Row>& rows) {
  struct Case {
    int count;
    double targetSeconds;
  };
  // The quick run follows the smaller crowd only.
  const Case cases[] = {{300, 60.0}, {2000, 180.0}};
  for (const Case& c : cases) {
    if (options.quick && c.count > 300) continue;
    Progress("crowd: %d boxes at one point, until they rest", c.count);
    CrowdFigures figures;
    const std::string what = Format("%d boxes at one point, s CPU until settled", c.count);
    if (!RunCrowd(c.count, 3000, figures) || figures.settledAfter < 0) {
      rows.push_back({"crowd", what, "-", "-", "-", "the crowd run failed or did not settle in 3000 steps"});
      continue;
    }
    const double seconds = figures.settledCpuMs / 1e3;
    rows.push_back({"crowd", what, Format("%.1f", seconds), Format("%.0f", c.targetSeconds),
                    Format("%.3f", seconds / c.targetSeconds),
                    Format("settled after %d steps; highest box top %.2f; peak %.0f MB; %s; baseline column: the "
                           "target",
                           figures.settledAfter, figures.highest, static_cast<double>(figures.peakKb) / 1024.0,
                           figures.finite == 1 ? "all finite" : "NOT ALL FINITE")});
  }
}

}  // namespace bench
