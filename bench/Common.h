// Small helpers shared by the sections.
#pragma once

#include <time.h>

#include <chrono>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Processor time of the calling thread, in seconds: what a piece of work
// cost this thread alone, whatever else the machine runs (the rasterising of
// llvmpipe runs in threads of its own and is not in it).
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Opens the engine's window headless (SDL's offscreen driver with EGL): the
// start-up question answered No, so windowed 640 by 480. Once per process;
// false when no GL context could be had.
bool OpenHeadlessEngineWindow();

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bench
