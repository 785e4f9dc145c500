// The same call sequence gives the same pile on Linux and on Windows, bit
// for bit: the demo's schedule (a box dropped from (0.1, 0.1, 10.25) every
// 55 frames of two steps, its rotation and length from the demo's own
// generator) for BOXES boxes, then as many frames again without spawns.
// Built for Linux (tests/hardening) and for Windows (tests/windows);
// scripts/test-windows.sh runs both and compares their files.
//
// Usage: corvane_same_piles FILE [BOXES]   (default 200 boxes)
// FILE gets, every 1000 steps, one line with the step and an FNV-1a hash of
// every body's state (so that a difference shows where it began), and at
// the end every body's position, quaternion, velocities and enabled flag in
// C's exact hexadecimal form. Exits 1 unless the pile has come to rest: every
// value finite, every body slower than 0.01 (ODE's own rest threshold) and
// its centre above the ground.
//
// The exports have no getters: the bodies are read from the engine's state,
// which this program links as the unit tests do.
#include <ode/ode.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  const corvane::EngineState::ObjectTable& table = corvane::Engine().objects;
  for (int i = 0; i < table.fillCount; ++i) {
    const BodyValues b = Read(table.slots[i].body);
    unsigned char bytes[sizeof b.v];
    std::memcpy(bytes, b.v, sizeof bytes);
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ULL;
    hash = (hash ^ static_cast<unsigned>(b.enabled)) * 1099511628211ULL;
  }
  return hash;
}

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
        std::fprintf(out, "step %ld hash %016llx\n", step, static_cast<unsigned long long>(HashBodies()));
      }
    }
  }
  const corvane::EngineState::ObjectTable& table = corvane::Engine().objects;
  bool finite = true;
  int resting = 0;
  double fastest = 0.0;
  double lowest = 1e30;
  for (int i = 0; i < table.fillCount; ++i) {
    const BodyValues b = Read(table.slots[i].body);
    std::fprintf(out, "%d %d", i, b.enabled);
    for (float value : b.v) {
      std::fprintf(out, " %a", static_cast<double>(value));
      finite = finite && std::isfinite(value);
    }
    std::fprintf(out, "\n");
    resting += b.enabled == 0 ? 1 : 0;
    fastest =
        std::fmax(fastest, std::sqrt(double(b.v[7]) * b.v[7] + double(b.v[8]) * b.v[8] + double(b.v[9]) * b.v[9]));
    lowest = std::fmin(lowest, double(b.v[2]));
  }
  std::fclose(out);
  const bool atRest = finite && fastest < 0.01 && lowest > 0.0;
  std::fprintf(stderr, "same_piles: %d boxes, %ld steps, %s; fastest body %.2g, lowest centre %.3g, %d disabled: %s\n",
               table.fillCount, step, finite ? "all finite" : "NOT ALL FINITE", fastest, lowest, resting,
               atRest ? "at rest" : "NOT AT REST");
  return atRest ? 0 : 1;
}
