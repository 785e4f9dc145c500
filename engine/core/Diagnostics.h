// The two output channels of the engine: the trace on standard output (the
// exact texts the exports promise, nothing else) and the one-line refusal
// notes on standard error for calls that would break the world.
#pragma once

#include <cmath>

namespace corvane {

// Formatted print to standard output, no line break added.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "<export>: refused: <reason>\n" to standard error.
void Refuse(const char* exportName, const char* format, ...) __attribute__((format(printf, 2, 3)));

inline bool AllFinite(float a) { return std::isfinite(a); }
template <typename... Rest>
bool AllFinite(float a, Rest... rest) {
  return std::isfinite(a) && AllFinite(rest...);
}

}  // namespace corvane
