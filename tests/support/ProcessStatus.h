// One figure of the process's own status (/proc/self/status), in KiB: VmRSS
// (resident now), VmHWM (resident at its peak), VmSize (address space).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvane::testing {

// -1 when the field cannot be read.
inline long ProcessStatusKib(const char* field) {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return -1;
  char line[256];
  long value = -1;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      value = std::strtol(line + length + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(file);
  return value;
}

}  // namespace corvane::testing
