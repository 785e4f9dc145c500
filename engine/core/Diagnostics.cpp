#include "core/Diagnostics.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/EngineState.h"

namespace corvane {

void Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

namespace {

// The calling thread's refusals: how many, and the last line.
thread_local std::uint32_t refusalCount = 0;
thread_local char lastRefusal[640] = "";

// One line on standard error, unless `write` is false: "<export>:
// <kind><text>"; the line without its break is kept in `kept` when given.
void WriteLine(const char* exportName, const char* kind, const char* format, va_list args, char* kept = nullptr,
               std::size_t keptSize = 0, bool write = true) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  if (write) {
    std::fprintf(stderr, "%s: %s%s\n", exportName, kind, text);
    std::fflush(stderr);
  }
  if (kept != nullptr) std::snprintf(kept, keptSize, "%s: %s%s", exportName, kind, text);
}

}  // namespace

void Refuse(const char* exportName, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine(exportName, "refused: ", format, args, lastRefusal, sizeof lastRefusal);
  va_end(args);
  ++refusalCount;
}

void RefuseSilently(const char* exportName, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine(exportName, "refused: ", format, args, lastRefusal, sizeof lastRefusal, false);
  va_end(args);
  ++refusalCount;
}

std::uint32_t RefusalCount() { return refusalCount; }

const char* LastRefusal() { return lastRefusal; }

void Misuse(const char* exportName, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine(exportName, "", format, args);
  va_end(args);
}

void EndProcess(const char* exportName, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s; ending the process\n", exportName, text);
  std::fflush(stderr);
#ifdef _WIN32
  std::_Exit(3);
#else
  std::abort();
#endif
}

std::string ShortenedForLine(const char* text) {
  const std::string whole(text);
  if (whole.size() <= kQuotedTextMost) return whole;
  constexpr std::size_t kHead = (kQuotedTextMost - 3) * 2 / 3;
  constexpr std::size_t kTail = kQuotedTextMost - 3 - kHead;
  const auto continues = [&whole](std::size_t at) { return (static_cast<unsigned char>(whole[at]) & 0xC0) == 0x80; };
  std::size_t headEnd = kHead;
  while (headEnd > 0 && continues(headEnd)) --headEnd;
  std::size_t tailStart = whole.size() - kTail;
  while (tailStart < whole.size() && continues(tailStart)) ++tailStart;
  return whole.substr(0, headEnd) + "..." + whole.substr(tailStart);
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
