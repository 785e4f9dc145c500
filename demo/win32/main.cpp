// CV01 for Windows: the form with one button that runs a whole simulation in
// CorvaneEngine.dll, or (--press N) the same runs without a form.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DemoRun.h"
#include "EngineBinding.h"
#include "ParentConsole.h"
#include "PressRunner.h"
#include "UniformRandom.h"
#include "Win32MainForm.h"

namespace {

// A run that cannot use the engine says so on standard error and, unless
// message boxes are answered from the environment, in a box of its own: a
// windowed program's standard error is usually not seen.
void ReportToUser(const cv01::EngineCallError& error) {
  cv01::DemoRun::ReportToStandardError(error);
  char answer[8] = {};
  if (GetEnvironmentVariableA("CORVANE_DIALOG_ANSWER", answer, sizeof answer) == 0) {
    MessageBoxA(nullptr, error.what(), "CV01", MB_OK | MB_ICONSTOP);
  }
}

}  // namespace

int main(int argc, char** argv) {
  cv01::UseParentConsole();
  const cv01::CommandLine line = cv01::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const int status = cv01::AnswerWithoutRunning(line); status >= 0) return status;

  // One engine binding, one random sequence and one pair of counters for the
  // life of the program, shared by all of its runs.
  cv01::UniformRandom random;
  cv01::EngineBinding engine;
  if (line.mode == cv01::CommandLine::Mode::Press) {
    cv01::DemoRun run(engine, random);
    return cv01::RunPresses(run, line.presses, line.progress || cv01::StandardErrorIsTerminal());
  }
  cv01::DemoRun run(engine, random, ReportToUser);
  cv01::Win32MainForm form(run);
  if (!form.Show(GetModuleHandleA(nullptr), SW_SHOWNORMAL)) {
    std::fprintf(stderr, "CV01: cannot create the form\n");
    return 1;
  }
  return form.RunMessageLoop();
}
