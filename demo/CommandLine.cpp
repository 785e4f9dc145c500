/*
 * Turns the program's arguments into a CommandLine value and answers the cases that need no
 * simulation. ParseCommandLine reads from left to right and gives up at the first argument it
 * can't place, returning an Invalid line with a message. AnswerWithoutRunning then prints help or
 * that error and supplies the exit status.
 */
#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace cv01 {
namespace {

bool ParseCount(const std::string& text, int& count) {
  // Accepting digits alone rules out signs and spaces, which strtol would let through.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  // strtol sets errno on overflow but doesn't clear it on success. The INT_MAX test catches values
  // such as 3000000000 where long is wider than int.
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno != 0 || value > INT_MAX) {
    return false;
  }
  count = static_cast<int>(value);
  return true;
}

CommandLine Invalid(std::string error) {
  CommandLine line;
  line.mode = CommandLine::Mode::Invalid;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (arguments.empty()) {
    return line;
  }
  if (arguments[0] == "--help" || arguments[0] == "-h") {
    if (arguments.size() > 1) {
      return Invalid("unexpected argument '" + arguments[1] + "'");
    }
    line.mode = CommandLine::Mode::Help;
    return line;
  }
  if (arguments[0] != "--press") {
    return Invalid("unknown argument '" + arguments[0] + "'");
  }
  line.mode = CommandLine::Mode::Press;
  line.presses = 1;
  std::size_t next = 1;
  // "--press --progress" keeps the default of one press. The count has to come first: "--press
  // --progress 5" ends in the unexpected-argument error below.
  if (arguments.size() > next && arguments[next] != "--progress") {
    if (!ParseCount(arguments[next], line.presses)) {
      return Invalid("--press takes a count of presses (0 or more), not '" + arguments[next] + "'");
    }
    ++next;
  }
  if (arguments.size() > next && arguments[next] == "--progress") {
    line.progress = true;
    ++next;
  }
  if (arguments.size() > next) {
    return Invalid("unexpected argument '" + arguments[next] + "'");
  }
  return line;
}

std::string UsageText() {
  return "usage: CV01            show the form; \"Begin Simulation!!\" runs one simulation\n"
         "       CV01 --press [N] [--progress]\n"
         "                         no form: run N simulations one after another (default 1);\n"
         "                         exit status 1 when the engine could not be used. Progress goes\n"
         "                         to standard error once a second when it is a terminal, or\n"
         "                         always with --progress\n";
}

int AnswerWithoutRunning(const CommandLine& line) {
  if (line.mode == CommandLine::Mode::Invalid) {
    std::fprintf(stderr, "CV01: %s\n%s", line.error.c_str(), UsageText().c_str());
    return 2;
  }
  if (line.mode == CommandLine::Mode::Help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  // Not an exit status: -1 tells the caller to go on and run, while 0 and 2 mean the answer has
  // been printed.
  return -1;
}

}  // namespace cv01
