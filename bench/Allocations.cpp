// Allocations: runs the allocation-count test (tests/alloc, built in the same
// tree) and reads its "alloc-report" lines.
#include <cstdio>
#include <cstring>
#include <string>

#include "Bench.h"
#include "Common.h"

namespace bench {

// Without a tool path, one placeholder row keeps the section visible in the table; otherwise each
// matching report line of the child process becomes a row.
void AllocationSection(const Options& options, std::vector<Row>& rows) {
  if (options.allocTool.empty()) {
    rows.push_back({"allocations", "-", "-", "-", "-", "test not built (CORVANE_BUILD_TESTS=OFF)"});
    return;
  }
  // The quotes keep a path with spaces as one word for the shell, and 2>&1 brings the tool's error
  // output into the same pipe.
  const std::string command = "'" + options.allocTool + "' --gtest_brief=1 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return;
  char line[512];
  bool any = false;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    char what[64];
    std::size_t calls = 0;
    long engineTotal = 0, rawTotal = 0, withExtra = 0, mostExtra = 0, engineOutside = 0, rawOutside = 0;
    // A line counts only when all eight fields convert, so other output is passed over. The width
    // 63 leaves room in what for the closing null.
    if (std::sscanf(line,
                    "alloc-report %63s calls %zu engine-total %ld raw-total %ld calls-with-extra %ld most-extra "
                    "%ld engine-outside-ode %ld raw-outside-ode %ld",
                    what, &calls, &engineTotal, &rawTotal, &withExtra, &mostExtra, &engineOutside, &rawOutside) == 8) {
      any = true;
      // Engine 1200 and raw 1000 over 100 calls give 2 extra allocations per call.
      const double extraPerCall = static_cast<double>(engineTotal - rawTotal) / static_cast<double>(calls);
      rows.push_back({"allocations", Format("engine's own per %s", what), Format("%.3g", extraPerCall), "0", "-",
                      Format("%zu calls; all allocations in them: engine side %ld, raw ODE %ld (outside ODE's "
                             "allocator: %ld vs %ld); calls with extra: %ld",
                             calls, engineTotal, rawTotal, engineOutside, rawOutside, withExtra)});
    }
  }
  const int status = pclose(pipe);
  // A failing exit status adds this row even after reports were read.
  if (!any || status != 0) {
    rows.push_back({"allocations", "test", "-", "-", "-",
                    status != 0 ? "corvane_alloc_tests FAILED" : "no report from corvane_alloc_tests"});
  }
}

}  // namespace bench
