// corvane_bench: every benchmark of docs/performance.md, each figure measured
// side by side with its baseline in the same run, the median of several
// repetitions quoted, one table at the end on standard output.
//
//   corvane_bench [--quick] [--repetitions N]
//                 [--only physics,planes,precision,drawing,smallhost,bullet,crowd,fps,memory,allocations,calls,
//                         readback]
//                 [--piles DIR]
//   corvane_bench --make-piles DIR [COUNT...]   (default counts 100 250 500 1000)
//
// The engine's traces are sent to /dev/null; progress goes to standard error.
#include <GL/gl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Bench.h"
#include "Common.h"
#include "Output.h"

namespace bench {

// Adds the newline itself, so callers pass a line without one, and flushes at once so that a long
// section shows its progress as it runs.
void Progress(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Takes its values by copy, so sorting leaves the caller's order alone. An empty set gives 0.0,
// five values give the third smallest, and {1, 2, 4, 9} gives 3.
double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

namespace {

// Returns the text after the first "model name" line's colon, skipping the colon and the space
// behind it. That one line is enough, since the file repeats it for each processor; where there is
// none, the fallback text is returned.
std::string CpuName() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(colon + 2);
    }
  }
  return "unknown processor";
}

// glGetString needs a current context, so the window is opened first. Without one the answer is
// "none"; a null string from GL becomes "?".
std::string GlRenderer() {
  if (!OpenHeadlessEngineWindow()) return "none";
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(renderer != nullptr ? renderer : "?") + ", " + (version != nullptr ? version : "?");
}

// Prints the heading and then the rows as a Markdown table. The closing load average is read here,
// so this has to run after the last section.
void PrintTable(FILE* out, const std::vector<Row>& rows, const Options& options, const std::string& loadBefore,
                double seconds) {
  utsname host{};
  uname(&host);
  std::fprintf(out, "\nCorvaneEngine benchmarks (%s), %.0f s; load average before %s, after %s\n",
               options.quick ? "quick" : "full", seconds, loadBefore.c_str(), LoadAverage().c_str());
  std::fprintf(out, "machine: %s, %ld cores, %s %s; GL: %s\n", CpuName().c_str(), sysconf(_SC_NPROCESSORS_ONLN),
               host.sysname, host.release, GlRenderer().c_str());
  std::fprintf(out, "ratio = engine cost / baseline cost (time, memory); medians of the repetitions\n\n");
  const Row header{"section", "what", "engine", "baseline", "ratio", "note"};
  // Points into the row instead of copying its strings, so the result is valid only as long as
  // that row lives.
  auto cells = [](const Row& r) {
    return std::array<const std::string*, 6>{&r.section, &r.what, &r.engine, &r.baseline, &r.ratio, &r.note};
  };
  // Five widths for six columns: the note comes last and is printed unpadded, so a long note
  // doesn't stretch the table.
  std::size_t widths[5] = {0, 0, 0, 0, 0};
  auto widen = [&](const Row& r) {
    for (int c = 0; c < 5; ++c) widths[c] = std::max(widths[c], cells(r)[c]->size());
  };
  widen(header);
  for (const Row& r : rows) widen(r);
  auto line = [&](const Row& r) {
    const auto c = cells(r);
    std::fprintf(out, "| %-*s | %-*s | %*s | %*s | %*s | %s |\n", int(widths[0]), c[0]->c_str(), int(widths[1]),
                 c[1]->c_str(), int(widths[2]), c[2]->c_str(), int(widths[3]), c[3]->c_str(), int(widths[4]),
                 c[4]->c_str(), c[5]->c_str());
  };
  line(header);
  // The dashes also cover the space on each side of a cell. A width of 5 gives 7 dashes, or 6 and
  // a colon in the right-aligned columns, so the rule lines up with the rows.
  std::fprintf(out, "|%s|%s|%s|%s|%s|---|\n", std::string(widths[0] + 2, '-').c_str(),
               std::string(widths[1] + 2, '-').c_str(), (std::string(widths[2] + 1, '-') + ":").c_str(),
               (std::string(widths[3] + 1, '-') + ":").c_str(), (std::string(widths[4] + 1, '-') + ":").c_str());
  for (const Row& r : rows) line(r);
  std::fflush(out);
}

// An empty list selects every section; otherwise the name must match an entry exactly.
bool Wanted(const Options& options, const char* section) {
  if (options.sections.empty()) return true;
  return std::find(options.sections.begin(), options.sections.end(), section) != options.sections.end();
}

void Usage() {
  std::fprintf(
      stderr,
      "usage: corvane_bench [--quick] [--repetitions N] [--only SECTION[,SECTION...]] [--piles DIR]\n"
      "       corvane_bench --make-piles DIR [COUNT...]\n"
      "       corvane_bench --profile-drawing boxes|mixed COUNT FRAMES engine|baseline\n"
      "       corvane_bench --profile-physics COUNT FRAMES engine|raw\n"
      "sections: physics planes precision drawing smallhost bullet crowd fps memory allocations calls readback\n");
}

}  // namespace

// Keeps the first three fields as text, so they are printed just as the kernel rounds them.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  // Comes before anything else can print: the table and the children's reports go to the stream
  // returned here, which keeps other output from mixing with the lines a parent process parses.
  FILE* table = SilenceStandardOutput();
  Options options;
  options.piles = CORVANE_BENCH_PILES;
#ifdef CORVANE_ALLOC_TESTS
  options.allocTool = CORVANE_ALLOC_TESTS;
#endif
  char self[4096];
  // readlink writes no terminating zero, so the string is built from the returned length. If the
  // link can't be read, argv[0] stands in for the path.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  options.self = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : argv[0];

  // The child, profile and pile modes return as soon as they are met, so only options placed
  // before them take effect. --piles, for example, has to precede --compare-child. A mode with too
  // few arguments falls through to the usage text and exit code 2.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--profile-physics" && i + 3 < argc) {
      return ProfilePhysics(options, std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), argv[i + 3]);
    } else if (arg == "--profile-drawing" && i + 4 < argc) {
      return ProfileDrawing(argv[i + 1], std::atoi(argv[i + 2]), std::atoi(argv[i + 3]), argv[i + 4]);
    } else if (arg == "--compare-child" && i + 2 < argc) {
      const bool everyStep = i + 3 < argc && std::string(argv[i + 3]) == "--every-step";
      return CompareChild(options, argv[i + 1], std::atoi(argv[i + 2]), everyStep, table);
    } else if (arg == "--frames-child" && i + 1 < argc) {
      return FramesChild(std::atoi(argv[i + 1]), table);
    } else if (arg == "--memory-child" && i + 1 < argc) {
      return MemoryChild(argv[i + 1], table);
    } else if (arg == "--make-piles" && i + 1 < argc) {
      const std::string directory = argv[++i];
      std::vector<int> counts;
      // Everything after the directory is taken as a count, so no other option can follow
      // --make-piles.
      for (++i; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
      if (counts.empty()) counts = {100, 250, 500, 1000};
      return MakePiles(directory, counts);
    } else if (arg == "--quick") {
      options.quick = true;
    } else if (arg == "--repetitions" && i + 1 < argc) {
      // atoi gives 0 for text that isn't a number; the lower bound of 1 leaves each median at
      // least one value.
      options.repetitions = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--piles" && i + 1 < argc) {
      options.piles = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      std::string list = argv[++i];
      std::size_t start = 0;
      // Splits at the commas. For "physics,fps" the first pass finds the comma at 7 and stores
      // "physics", the second starts at 8, finds no comma, stores "fps" and stops.
      while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        options.sections.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else {
      Usage();
      return 2;
    }
  }

  std::vector<Row> rows;
  // Read before any section runs, so that it shows the machine's load without the benchmark's own.
  const std::string loadBefore = LoadAverage();
  const auto start = Clock::now();
  // The memory children first, before this process has a window of its own.
  if (Wanted(options, "memory")) MemorySection(options, rows);
  if (Wanted(options, "allocations")) AllocationSection(options, rows);
  if (Wanted(options, "smallhost")) SmallHostSection(options, rows);
  if (Wanted(options, "bullet")) BulletSection(options, rows);
  if (Wanted(options, "crowd")) CrowdSection(options, rows);
  if (Wanted(options, "physics")) PhysicsSection(options, rows);
  if (Wanted(options, "planes")) GroundPlaneSection(options, rows);
  if (Wanted(options, "drawing")) DrawingSection(options, rows);
  if (Wanted(options, "fps")) FpsSection(options, rows);
  if (Wanted(options, "precision")) PrecisionSection(options, rows);
  if (Wanted(options, "calls")) CallSection(options, rows);
  if (Wanted(options, "readback")) ReadBackSection(options, rows);
  // Keep the table's order fixed whatever ran first.
  const char* order[] = {"physics",  "planes",    "precision", "drawing",     "small host", "bullet",
                         "demo fps", "read-back", "memory",    "allocations", "calls"};
  // Ranks by the section text in the rows, which can differ from the --only name ("demo fps"
  // against "fps"). A section missing from the list gets rank 11 and lands after the listed ones.
  // The sort is stable, so rows of one section stay in the order they were added.
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    auto rank = [&](const Row& r) {
      const int count = static_cast<int>(std::size(order));
      for (int i = 0; i < count; ++i)
        if (r.section == order[i]) return i;
      return count;
    };
    return rank(a) < rank(b);
  });
  PrintTable(table, rows, options, loadBefore, Seconds(start, Clock::now()));
  return 0;
}
