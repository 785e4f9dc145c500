#include "core/Diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace corvane {

void Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

void Refuse(const char* exportName, const char* format, ...) {
  char reason[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  std::fprintf(stderr, "%s: refused: %s\n", exportName, reason);
  std::fflush(stderr);
}

}  // namespace corvane
