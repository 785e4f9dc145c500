/*
 * Carries a benchmark's starting point between a live world, a Pile in memory and a text file.
 * CapturePile reads the bodies and SavePile writes them; later LoadPile parses the file and
 * RestorePile spawns the boxes again and overwrites their state. The spawn generator, seed and
 * frame counter have to be set along with the bodies, or the continued schedule would leave the
 * saved one. StartSchedule is the other way in, from an empty world.
 */
#include "Pile.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace bench {

Pile CapturePile(const World& world, int boxes, unsigned long seed) {
  Pile pile;
  pile.boxes = boxes;
  pile.seed = seed;
  // The world must already hold bodies at indices 0 to boxes - 1, because the order here becomes
  // the line order in the file and the spawn order in RestorePile.
  for (int i = 0; i < boxes; ++i) pile.bodies.push_back(ReadBody(world.Body(i)));
  return pile;
}

bool SavePile(const std::string& path, const Pile& pile) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  std::fprintf(file,
               "# CorvaneEngine benchmark pile: the demo's schedule just before box %d is spawned.\n"
               "# Made by corvane_bench --make-piles; per body: enabled, position[3], quaternion[4],\n"
               "# linear velocity[3], angular velocity[3], each double in C's %%a form.\n",
               pile.boxes + 1);
  std::fprintf(file, "boxes %d\nseed %lu\n", pile.boxes, pile.seed);
  for (const BodyState& b : pile.bodies) {
    std::fprintf(file, "%d", b.enabled);
    for (double v : b.position) std::fprintf(file, " %a", v);
    for (double v : b.quaternion) std::fprintf(file, " %a", v);
    for (double v : b.linearVel) std::fprintf(file, " %a", v);
    for (double v : b.angularVel) std::fprintf(file, " %a", v);
    std::fprintf(file, "\n");
  }
  // fclose writes out the last buffered text, so a failure at that point still turns the result
  // false.
  return std::fclose(file) == 0;
}

std::string LoadPile(const std::string& path, Pile& pile) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return "cannot open " + path;
  pile = Pile{};
  char line[1024];
  // -1 means no header seen: a file without a "boxes" line is refused, while "boxes 0" with no
  // body lines is accepted.
  int expected = -1;
  std::string error;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (line[0] == '#' || line[0] == '\n') continue;
    if (std::strncmp(line, "boxes ", 6) == 0) {
      expected = std::atoi(line + 6);
      continue;
    }
    if (std::strncmp(line, "seed ", 5) == 0) {
      pile.seed = std::strtoul(line + 5, nullptr, 10);
      continue;
    }
    BodyState b;
    double* fields[13] = {&b.position[0],   &b.position[1],   &b.position[2],  &b.quaternion[0], &b.quaternion[1],
                          &b.quaternion[2], &b.quaternion[3], &b.linearVel[0], &b.linearVel[1],  &b.linearVel[2],
                          &b.angularVel[0], &b.angularVel[1], &b.angularVel[2]};
    char* cursor = line;
    // strtol moves the cursor past the enabled flag, and the loop below reads the 13 doubles
    // onward from there, in the order SavePile wrote them.
    b.enabled = static_cast<int>(std::strtol(cursor, &cursor, 10));
    for (double* field : fields) {
      char* end = nullptr;
      *field = std::strtod(cursor, &end);
      // strtod leaves end at its start when it finds no number, so a line holding 12 values fails
      // on the thirteenth.
      if (end == cursor) {
        error = path + ": short body line";
        break;
      }
      cursor = end;
    }
    // The break above leaves just the field loop; this one ends the reading before the incomplete
    // body is stored.
    if (!error.empty()) break;
    pile.bodies.push_back(b);
  }
  std::fclose(file);
  if (error.empty() && (expected < 0 || static_cast<int>(pile.bodies.size()) != expected)) {
    error = path + ": body count does not match its header";
  }
  // Taken from the bodies actually read, so RestorePile, which counts to boxes, stays inside the
  // vector.
  pile.boxes = static_cast<int>(pile.bodies.size());
  return error;
}

void RestorePile(World& world, const Pile& pile, ScheduleState& schedule) {
  world.Create();
  schedule.random = cv01::UniformRandom();
  for (int i = 0; i < pile.boxes; ++i) {
    // The draw is needed although the pose comes from the file: it supplies the sizes, which are
    // not saved, and moves the generator on for the next spawn.
    const SpawnValues v = NextSpawn(schedule.random);
    const BodyState& b = pile.bodies[static_cast<std::size_t>(i)];
    world.Spawn(0, static_cast<float>(b.position[0]), static_cast<float>(b.position[1]),
                static_cast<float>(b.position[2]), v.ax, v.ay, v.az, v.angle, v.sx, v.sy, v.sz);
    // Spawn takes floats and starts a fresh body, so this puts back the saved doubles, the
    // velocities and the enabled flag.
    WriteBody(world.Body(i), b);
  }
  schedule.boxes = pile.boxes;
  // This just records the seed; the caller has to hand it to ODE before stepping, as the precision
  // program does with dRandSetSeed.
  schedule.seed.seed = pile.seed;
  schedule.counter.framesSinceSpawn = kFramesPerSpawn - 1;
}

void StartSchedule(World& world, ScheduleState& schedule) {
  world.Create();
  schedule.random = cv01::UniformRandom();
  schedule.counter = FrameCounter{};
  schedule.seed.seed = 0;
  world.SpawnDemoBox(NextSpawn(schedule.random));
  schedule.boxes = 1;
}

std::string PilePath(const std::string& directory, int boxes) {
  char name[32];
  // 100 gives "pile-0100.txt"; a number above 9999 is written in full, and 32 bytes hold the
  // longest int.
  std::snprintf(name, sizeof name, "pile-%04d.txt", boxes);
  return directory + "/" + name;
}

}  // namespace bench
