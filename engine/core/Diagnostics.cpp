#include "core/Diagnostics.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane {

namespace {

// Where the trace goes: standard output, unless CORVANE_TRACE_FILE (looked at
// before the first trace) or cvSetTraceFile names a file.
struct TraceSink {
  bool started = false;
  std::FILE* atStart = nullptr;  // CORVANE_TRACE_FILE's file, if any
  std::FILE* file = nullptr;     // the file in use; null: standard output
  // The last trace written to standard output did not end its line.
  bool lineOpen = false;
};
TraceSink traceSink;

void StartTrace() {
  if (traceSink.started) return;
  traceSink.started = true;
  const char* path = std::getenv("CORVANE_TRACE_FILE");
  if (path == nullptr || *path == '\0') return;
  traceSink.atStart = std::fopen(path, "a");
  if (traceSink.atStart == nullptr) {
    std::fprintf(stderr, "CORVANE_TRACE_FILE: \"%s\" cannot be opened (%s); the trace goes to standard output\n", path,
                 std::strerror(errno));
    std::fflush(stderr);
  }
  traceSink.file = traceSink.atStart;
}

// Standard output and standard error show on the same terminal, so that a
// line on standard error would continue an open trace line there.
bool OutputAndErrorShareATerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) && _isatty(_fileno(stderr));
#else
  struct stat out {};
  struct stat err {};
  return isatty(STDOUT_FILENO) && isatty(STDERR_FILENO) && fstat(STDOUT_FILENO, &out) == 0 &&
         fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
#endif
}

}  // namespace

void Trace(const char* format, ...) {
  StartTrace();
  va_list args;
  va_start(args, format);
  char text[256];
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(text, sizeof text, format, measure);
  va_end(measure);
  std::string longer;
  const char* written = text;
  if (length >= static_cast<int>(sizeof text)) {
    longer.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(&longer[0], longer.size(), format, args);
    written = longer.c_str();
  }
  va_end(args);
  if (length <= 0) return;
  if (traceSink.file != nullptr) {
    std::fputs(written, traceSink.file);
    return;
  }
  std::fputs(written, stdout);
  traceSink.lineOpen = written[length - 1] != '\n';
}

std::int32_t SetTraceFile(const char* path) {
  StartTrace();
  std::FILE* next = traceSink.atStart;
  if (path != nullptr && *path != '\0') {
    next = std::fopen(path, "a");
    if (next == nullptr) {
      Refuse("cvSetTraceFile", "\"%s\" cannot be opened (%s); the trace stays where it was", path,
             std::strerror(errno));
      return 0;
    }
  }
  // What went before is written out where it was sent.
  if (traceSink.file != nullptr) std::fflush(traceSink.file);
  std::fflush(stdout);
  if (traceSink.file != nullptr && traceSink.file != traceSink.atStart) std::fclose(traceSink.file);
  traceSink.file = next;
  return 1;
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
    // The trace so far is shown first; on a terminal that also shows standard
    // output, a trace line left open is ended there, so that this line starts
    // a line of its own.
    std::fflush(stdout);
    if (traceSink.lineOpen && OutputAndErrorShareATerminal()) std::fputc('\n', stderr);
    traceSink.lineOpen = false;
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

void NoteIfNotStarted(MisuseNotes& notes, const char* exportName, const char* consequence) {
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
