// The sections of corvane_bench and the table they fill.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Options {
  std::string piles;                  // directory of the saved piles
  int repetitions = 5;                // of every measured figure; the median is quoted
  bool quick = false;                 // fewer repetitions and shorter windows
  std::vector<std::string> sections;  // empty: all
  std::string allocTool;              // the allocation-count test executable
  std::string self;                   // this executable, for the memory child
};

// One row of the table.
struct Row {
  std::string section;
  std::string what;
  std::string engine;
  std::string baseline;
  std::string ratio;
  std::string note;
};

int MakePiles(const std::string& directory, const std::vector<int>& counts);

void PhysicsSection(const Options& options, std::vector<Row>& rows);
void GroundPlaneSection(const Options& options, std::vector<Row>& rows);
void DrawingSection(const Options& options, std::vector<Row>& rows);
void FpsSection(const Options& options, std::vector<Row>& rows);
void MemorySection(const Options& options, std::vector<Row>& rows);
void AllocationSection(const Options& options, std::vector<Row>& rows);
void PrecisionSection(const Options& options, std::vector<Row>& rows);
void CallSection(const Options& options, std::vector<Row>& rows);
void ReadBackSection(const Options& options, std::vector<Row>& rows);
void SmallHostSection(const Options& options, std::vector<Row>& rows);
void BulletSection(const Options& options, std::vector<Row>& rows);
void CrowdSection(const Options& options, std::vector<Row>& rows);
int MemoryChild(const char* kind, FILE* out);
// One side of the small host's frames: corvane_bench --frames-child COUNT.
int FramesChild(int count, FILE* out);
// The engine's side of the Bullet comparison: corvane_bench --compare-child
// SCENE STEPS [--every-step].
int CompareChild(const Options& options, const char* scene, int steps, bool everyStep, FILE* out);
// The load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string LoadAverage();
// Frames of one side only, for a profiler: corvane_bench --profile-drawing
// boxes|mixed COUNT FRAMES engine|baseline.
int ProfileDrawing(const char* kind, int count, int frames, const char* side);
// One side of the physics benchmark from a saved pile: corvane_bench
// --profile-physics COUNT FRAMES engine|raw.
int ProfilePhysics(const Options& options, int count, int frames, const char* side);

// Median of a set of values (the mean of the middle two for an even count).
double Median(std::vector<double> values);

// Progress lines go to standard error.
void Progress(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bench
