// Small helpers shared by the sections.
#pragma once

#include <chrono>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Opens the engine's window headless (SDL's offscreen driver with EGL): the
// start-up question answered No, so windowed 640 by 480. Once per process;
// false when no GL context could be had.
bool OpenHeadlessEngineWindow();

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bench
