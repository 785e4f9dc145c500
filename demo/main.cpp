// CV01, the CorvaneEngine demo: a form with one button that runs a whole
// simulation in the engine, or (--press N) the same runs without a form.
#include <FL/Fl.H>
#include <FL/x.H>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DemoRun.h"
#include "EngineBinding.h"
#include "MainForm.h"
#include "ProgressReport.h"
#include "UniformRandom.h"

namespace {

// N presses of the button, one after another, with progress on standard
// error when asked. 1 when any run could not use the engine, else 0.
int RunPresses(cv01::DemoRun& run, int presses, bool progress) {
  using Clock = cv01::ProgressReport::Clock;
  cv01::ProgressReport report(stderr);
  if (progress) {
    run.SetFrameHook([&] { report.Frame(run.SpawnCount(), run.FramesSinceSpawn(), Clock::now()); });
  }
  bool engineUnusable = false;
  for (int press = 0; press < presses; ++press) {
    if (progress) {
      report.RunStarted(run.SpawnCount(), Clock::now());
    }
    if (run.RunSimulation() == cv01::RunOutcome::EngineUnusable) {
      engineUnusable = true;
    } else if (progress) {
      report.RunEnded(run.SpawnCount(), Clock::now());
    }
  }
  run.SetFrameHook(nullptr);
  return engineUnusable ? 1 : 0;
}

// `command` is the command that starts this program (CV01_COMMAND when a
// script starts it, else the program's own path), for the line that says
// what works without a display.
int RunForm(cv01::DemoRun& run, const char* command) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = XDisplayName(nullptr);
    std::fprintf(stderr,
                 "CV01: no display to show the form on (DISPLAY=\"%s\"); to run the simulation without the form: "
                 "%s --press 1\n",
                 name != nullptr ? name : "", command);
    return 1;
  }
  fl_open_display(display);
  cv01::MainForm form(run);
  form.Show();
  return Fl::run();
}

}  // namespace

int main(int argc, char** argv) {
  const cv01::CommandLine line = cv01::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const int status = cv01::AnswerWithoutRunning(line); status >= 0) return status;

  // One engine binding, one random sequence and one pair of counters for the
  // life of the program, shared by all of its runs.
  cv01::UniformRandom random;
  cv01::EngineBinding engine;
  cv01::DemoRun run(engine, random);
  if (line.mode == cv01::CommandLine::Mode::Press) {
    return RunPresses(run, line.presses, line.progress || isatty(STDERR_FILENO) == 1);
  }
  const char* command = std::getenv("CV01_COMMAND");
  return RunForm(run, command != nullptr && command[0] != '\0' ? command : argv[0]);
}
