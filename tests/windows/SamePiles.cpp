// The same call sequence gives the same pile on Linux and on Windows, bit
// for bit: the demo's schedule (a box dropped from (0.1, 0.1, 10.25) every
// 55 frames of two steps, its rotation and length from the demo's own
// generator) for BOXES boxes, then as many frames again without spawns.
// Built for Linux (tests/hardening) and for Windows (tests/windows);
// scripts/test-windows.sh runs both and compares their files.
//
// Usage: corvane_same_piles FILE [BOXES [RECORDED]]   (default 200 boxes)
// FILE gets, every 1000 steps, one line with the step and an FNV-1a hash of
// every body's state (so that a difference shows where it began), and at
// the end every body's position, quaternion, velocities and enabled flag in
// C's exact hexadecimal form. Exits 1 unless the pile has come to rest: every
// value finite, every body slower than 0.01 (ODE's own rest threshold) and
// its centre above the ground.
// With RECORDED, a file this program wrote before, every line must be that
// file's line: the run stops at the first line that differs (within the
// first 1000 steps when a compiler flag or a physics option moves every
// pose) and exits 1.
//
// The exports read poses back, but not velocities or the enabled flag: the
// bodies are read from the engine's state, which this program links as the
// unit tests do.
#include <ode/ode.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CorvaneEngine.h"
#include "DemoSchedule.h"
#include "core/EngineState.h"

namespace {

struct BodyValues {
  float v[13];
  int enabled;
};

BodyValues Read(dBodyID body) {
  BodyValues b{};
  const dReal* p = dBodyGetPosition(body);
  const dReal* q = dBodyGetQuaternion(body);
  const dReal* lv = dBodyGetLinearVel(body);
  const dReal* av = dBodyGetAngularVel(body);
  for (int i = 0; i < 3; ++i) {
    b.v[i] = static_cast<float>(p[i]);
    b.v[7 + i] = static_cast<float>(lv[i]);
    b.v[10 + i] = static_cast<float>(av[i]);
  }
  for (int i = 0; i < 4; ++i) b.v[3 + i] = static_cast<float>(q[i]);
  b.enabled = dBodyIsEnabled(body);
  return b;
}

std::uint64_t HashBodies() {
  std::uint64_t hash = 1469598103934665603ULL;
  const corvane::physics::ObjectTable& table = corvane::Engine().objects;
  for (int i = 0; i < table.fillCount; ++i) {
    const BodyValues b = Read(table.slots[i].body);
    unsigned char bytes[sizeof b.v];
    std::memcpy(bytes, b.v, sizeof bytes);
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ULL;
    hash = (hash ^ static_cast<unsigned>(b.enabled)) * 1099511628211ULL;
  }
  return hash;
}

// A pile written before, read a line at a time beside the run.
class RecordedPile {
 public:
  ~RecordedPile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  bool Open(const char* path) {
    path_ = path;
    file_ = std::fopen(path, "rb");
    return file_ != nullptr;
  }
  // True when there is no recorded pile, or when its next line is `line`.
  bool Matches(const std::string& line) {
    if (file_ == nullptr) return true;
    ++lineNumber_;
    std::string expected;
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
      expected += static_cast<char>(c);
      if (c == '\n') break;
    }
    if (expected == line) return true;
    std::fprintf(stderr, "same_piles: line %d differs from the recorded pile %s:\n  this run: %s  recorded: %s\n",
                 lineNumber_, path_, line.c_str(), expected.empty() ? "(its end)\n" : expected.c_str());
    return false;
  }
  // True when there is no recorded pile, or when all of it was matched.
  bool AtItsEnd() {
    if (file_ == nullptr || std::fgetc(file_) == EOF) return true;
    std::fprintf(stderr, "same_piles: the recorded pile %s goes on after line %d\n", path_, lineNumber_);
    return false;
  }

 private:
  std::FILE* file_ = nullptr;
  const char* path_ = "";
  int lineNumber_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [BOXES]\n", argv[0]);
    return 2;
  }
  const int boxes = argc > 2 ? std::atoi(argv[2]) : 200;
  // Binary: the same bytes on both systems (no CR before each line end).
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 2;
  }
  RecordedPile recorded;
  if (argc > 3 && !recorded.Open(argv[3])) {
    std::fprintf(stderr, "cannot read the recorded pile %s\n", argv[3]);
    return 2;
  }
  cv01::UniformRandom random;
  bench::FrameCounter counter;
  auto spawn = [&random] {
    const bench::SpawnValues v = bench::NextSpawn(random);
    cvSetObjPos(bench::kSpawnX, bench::kSpawnY, bench::kSpawnZ);
    cvSetObjRot(v.ax, v.ay, v.az, v.angle);
    cvSetObjSize(v.sx, v.sy, v.sz);
    cvCreateObjEx(CV_SHAPE_BOX);
  };
  cvInitPhysics();
  cvCreateGround();
  spawn();
  int spawned = 1;
  long step = 0;
  // The last box gets 20 spawn periods to come to rest.
  const int frames = bench::kFramesPerSpawn * (boxes + 20);
  for (int frame = 0; frame < frames; ++frame) {
    if (counter.NextFrameSpawns() && spawned < boxes) {
      spawn();
      ++spawned;
    }
    for (int s = 0; s < bench::kStepsPerFrame; ++s) {
      cvSimulationStep(0);
      if (++step % 1000 == 0) {
        char line[64];
        std::snprintf(line, sizeof line, "step %ld hash %016llx\n", step,
                      static_cast<unsigned long long>(HashBodies()));
        std::fputs(line, out);
        if (!recorded.Matches(line)) {
          std::fclose(out);
          return 1;
        }
      }
    }
  }
  const corvane::physics::ObjectTable& table = corvane::Engine().objects;
  bool finite = true;
  int resting = 0;
  double fastest = 0.0;
  double lowest = 1e30;
  for (int i = 0; i < table.fillCount; ++i) {
    const BodyValues b = Read(table.slots[i].body);
    std::string line = std::to_string(i) + " " + std::to_string(b.enabled);
    for (float value : b.v) {
      char hex[48];
      std::snprintf(hex, sizeof hex, " %a", static_cast<double>(value));
      line += hex;
      finite = finite && std::isfinite(value);
    }
    line += "\n";
    std::fputs(line.c_str(), out);
    if (!recorded.Matches(line)) {
      std::fclose(out);
      return 1;
    }
    resting += b.enabled == 0 ? 1 : 0;
    fastest =
        std::fmax(fastest, std::sqrt(double(b.v[7]) * b.v[7] + double(b.v[8]) * b.v[8] + double(b.v[9]) * b.v[9]));
    lowest = std::fmin(lowest, double(b.v[2]));
  }
  std::fclose(out);
  if (!recorded.AtItsEnd()) return 1;
  const bool atRest = finite && fastest < 0.01 && lowest > 0.0;
  std::fprintf(stderr, "same_piles: %d boxes, %ld steps, %s; fastest body %.2g, lowest centre %.3g, %d disabled: %s\n",
               table.fillCount, step, finite ? "all finite" : "NOT ALL FINITE", fastest, lowest, resting,
               atRest ? "at rest" : "NOT AT REST");
  return atRest ? 0 : 1;
}
