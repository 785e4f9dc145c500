// The two output channels of the engine: the trace on standard output (the
// exact texts the exports promise, nothing else) and the one-line refusal
// notes on standard error for calls that would break the world.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {

// Formatted print of the trace, no line break added: to standard output, or
// to the file that CORVANE_TRACE_FILE (read before the first trace) or
// SetTraceFile named.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// cvSetTraceFile: from the next trace on, appends the trace to `path`; a null
// or empty path puts it back where it went at start. 1, or 0 after the
// refusal line when the file cannot be opened (the trace stays where it was).
std::int32_t SetTraceFile(const char* path);

// Writes "<export>: refused: <reason>\n" to standard error, and keeps the
// line as the calling thread's last refusal.
void Refuse(const char* exportName, const char* format, ...) __attribute__((format(printf, 2, 3)));

// As Refuse, for a refusal whose line has been written before: counted and
// kept as the calling thread's last, not written again.
void RefuseSilently(const char* exportName, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The refusals made on the calling thread so far, and the last one's line
// without its line break ("" before the first).
std::uint32_t RefusalCount();
const char* LastRefusal();

// A call that does nothing useful as made: writes "<export>: <what happened
// and what to do>\n" to standard error. The call's result stays as it is.
void Misuse(const char* exportName, const char* format, ...) __attribute__((format(printf, 2, 3)));

// What the engine cannot go on from (memory that cannot be had, an exception
// that reached an export): writes "<export>: <text>; ending the process\n"
// to standard error and ends the process, with exit code 3 on Windows (what
// abort gives there, without the C runtime's own box), with abort elsewhere.
[[noreturn]] void EndProcess(const char* exportName, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Notes on standard error about calls made out of order.
struct MisuseNotes {
  bool started = false;               // InitCorvaneEngine has been called
  std::uint32_t saidBeforeStart = 0;  // exports already noted as called before it
};

// For the window and drawing exports: before the first InitCorvaneEngine
// (`notes.started`, set by it) there is no window, and the call says so once
// per export, "<export>: called before InitCorvaneEngine: <consequence>;
// call InitCorvaneEngine first". Later calls, and every call after the first
// InitCorvaneEngine (successful or not), say nothing.
void NoteIfNotStarted(MisuseNotes& notes, const char* exportName, const char* consequence);

// A caller's text (a path) as a line quotes it: as it is up to
// kQuotedTextMost bytes; a longer one keeps its beginning and its end with
// "..." between, cut between characters (UTF-8), so that the line's reason
// after it is never cut off.
constexpr std::size_t kQuotedTextMost = 200;
std::string ShortenedForLine(const char* text);

inline bool AllFinite(float a) { return std::isfinite(a); }
template <typename... Rest>
bool AllFinite(float a, Rest... rest) {
  return std::isfinite(a) && AllFinite(rest...);
}

}  // namespace corvane
