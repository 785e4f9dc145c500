/*
 * Opens the engine's window without a display, trying once per process and remembering the
 * outcome, and formats short texts for the table.
 */
#include "Common.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "CorvaneEngine.h"

namespace bench {

bool OpenHeadlessEngineWindow() {
  static int state = 0;  // 0 not tried, 1 open, -1 failed
  if (state == 0) {
    setenv("CORVANE_DIALOG_ANSWER", "no", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    state = InitCorvaneEngine() == 1 ? 1 : -1;
  }
  return state == 1;
}

std::string Format(const char* format, ...) {
  // Longer text is cut off at 511 characters.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace bench
