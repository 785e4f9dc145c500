/*
 * Duplicates descriptor 1 before pointing it at /dev/null, flushing stdout first so text already
 * buffered still reaches the original.
 */
#include "Output.h"

#include <fcntl.h>
#include <unistd.h>

namespace bench {

FILE* SilenceStandardOutput() {
  std::fflush(stdout);
  const int original = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (original < 0 || null < 0) return stdout;
  dup2(null, STDOUT_FILENO);
  close(null);
  FILE* table = fdopen(original, "w");
  return table != nullptr ? table : stderr;
}

}  // namespace bench
