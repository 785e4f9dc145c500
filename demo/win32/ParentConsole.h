// CV01.exe is a windowed program, so Windows gives it no console of its own.
// Started from one (cmd, PowerShell), it writes there all the same: the usage
// text, the progress of --press and the engine's trace.
#pragma once

namespace cv01 {

// Attaches to the console of the program that started this one, when it has
// one, and points standard output and standard error at it, each only when
// the starter did not hand one over already (redirected to a file or a
// pipe, which then stays as it is).
void UseParentConsole();

// Whether standard error is a terminal: a console, or the terminal of an
// MSYS or Cygwin shell (a pipe named "msys-...-pty..." or "cygwin-...-pty...").
// A file, a pipe or NUL is none.
bool StandardErrorIsTerminal();

}  // namespace cv01
