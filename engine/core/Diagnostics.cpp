#include "core/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/EngineState.h"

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

void Misuse(const char* exportName, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fprintf(stderr, "%s: %s\n", exportName, text);
  std::fflush(stderr);
}

void NoteIfNotStarted(const char* exportName, const char* consequence) {
  EngineState::MisuseNotes& notes = Engine().notes;
  if (notes.started) return;
  // One bit per export that can be noted; an export not in the list is
  // noted every time.
  static const char* const kNoted[] = {"cvBeginScene", "cvDrawGround",   "cvDrawObjs",        "cvRender",
                                       "cvShutdown",   "cvSetCameraPos", "cvSetCameraLookAt", "cvIncCameraPos"};
  for (unsigned bit = 0; bit < sizeof kNoted / sizeof kNoted[0]; ++bit) {
    if (std::strcmp(kNoted[bit], exportName) != 0) continue;
    if (notes.saidBeforeStart & (1u << bit)) return;
    notes.saidBeforeStart |= 1u << bit;
    break;
  }
  Misuse(exportName, "called before InitCorvaneEngine: %s; call InitCorvaneEngine first", consequence);
}

}  // namespace corvane
