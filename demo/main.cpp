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
#include "PressRunner.h"
#include "UniformRandom.h"

namespace {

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
    return cv01::RunPresses(run, line.presses, line.progress || isatty(STDERR_FILENO) == 1);
  }
  const char* command = std::getenv("CV01_COMMAND");
  return RunForm(run, command != nullptr && command[0] != '\0' ? command : argv[0]);
}
