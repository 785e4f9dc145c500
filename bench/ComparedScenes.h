// The scenes that the engine and Bullet step side by side (the Bullet
// section, BulletComparison.cpp and BulletRun.cpp), and the one line each
// side reports.
//
//   pile-N   the saved demo pile of N boxes (bench/piles): the demo's box
//            sizes, every body's saved pose, velocities and enabled flag
//   grid-N   N cubes of side 0.5 falling in a lattice of 20 by 20 columns,
//            1 apart, layers 1 apart from 0.5 up (25 layers for 10000): they
//            land on one another and come to rest in a heap
#pragma once

#include <string>
#include <vector>

namespace bench {

constexpr double kComparedDensity = 0.5;  // the engine's default

struct ComparedBox {
  double sides[3] = {0, 0, 0};
  double position[3] = {0, 0, 0};
  double quaternion[4] = {1, 0, 0, 0};  // w, x, y, z
  double linearVel[3] = {0, 0, 0};
  double angularVel[3] = {0, 0, 0};
  int enabled = 1;
};

// Empty on success, otherwise what went wrong.
std::string ComparedSceneBoxes(const std::string& scene, const std::string& piles, std::vector<ComparedBox>& boxes);

// "SIDE steps S total-ms T first-ms A mid-ms B last-ms C awake W contacts K highest H peak-kb P": the
// medians of the first, middle and last tenth of the steps.
std::string StepReport(const char* side, const std::vector<double>& stepMs, int awake, int contacts, double highest,
                       long peakKb);

struct StepFigures {
  int steps = -1;
  double totalMs = -1, firstMs = -1, midMs = -1, lastMs = -1, highest = -1;
  int awake = -1, contacts = -1;
  long peakKb = -1;
};
bool ParseStepReport(const char* line, StepFigures& figures);

}  // namespace bench
