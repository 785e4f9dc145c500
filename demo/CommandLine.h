// CV01's command line:
//   CV01              shows the form
//   CV01 --press [N]  no form: N presses of the button, one after another
//                     (1 when N is left out)
//   CV01 --help       says so
#pragma once

#include <string>
#include <vector>

namespace cv01 {

struct CommandLine {
  enum class Mode { Form, Press, Help, Invalid };
  Mode mode = Mode::Form;
  int presses = 0;        // Press: how many
  bool progress = false;  // Press: --progress, progress lines even when standard error is no terminal
  std::string error;      // Invalid: what is wrong
};

// `arguments` leaves out the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text, for --help and after an error.
std::string UsageText();

// For --help and for a command line that is not understood: writes the usage
// (on standard output, or the error and the usage on standard error) and
// gives the program's exit status (0 or 2). -1 for a line that runs.
int AnswerWithoutRunning(const CommandLine& line);

}  // namespace cv01
