/*
 * Starts a program with a chosen environment, waits for it within a time limit and hands back how
 * it ended and what it wrote. The child's output goes to files in a temporary directory rather
 * than to pipes, so the parent can poll without draining anything and a child that writes a lot is
 * not held up. The files are read once the waiting is over, and the directory goes when RunChild
 * returns.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace corvane::testing {
namespace {

// A file that was never created reads as an empty string.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp replaces the six X in place, so it needs a writable string that ends in them.
  std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The text "a\n\nb\n" gives "a", "" and "b": empty lines are kept, and a final line break adds no
// extra line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::optional<std::string>>& environment,
                     const std::string& workingDirectory, std::chrono::seconds timeLimit,
                     std::uint64_t addressSpaceBytes) {
  const TempDir captures;
  const std::string outputPath = captures.Path() + "/stdout";
  const std::string errorPath = captures.Path() + "/stderr";

  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    // Names the caller mentions are left out here and only those with a value are added below, so
    // an override does not appear twice and std::nullopt removes the variable.
    if (environment.count(name) == 0) {
      variables.push_back(variable);
    }
  }
  for (const auto& [name, value] : environment) {
    if (value) {
      variables.push_back(name + "=" + *value);
    }
  }
  // The pointers reach into the strings, so `variables` must not change from here until execve.
  std::vector<char*> envp;
  for (std::string& variable : variables) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);
  std::vector<std::string> argvStrings = {program};
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argvStrings) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    if (addressSpaceBytes != 0) {
      const rlimit limit{static_cast<rlim_t>(addressSpaceBytes), static_cast<rlim_t>(addressSpaceBytes)};
      setrlimit(RLIMIT_AS, &limit);
    }
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0 ||
        chdir(workingDirectory.c_str()) != 0) {
      // _exit skips exit handlers and the flushing of buffers copied from the parent. The caller
      // sees 126 when this setup failed and 127 when execve did.
      _exit(126);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }

  ChildResult result;
  const auto deadline = std::chrono::steady_clock::now() + timeLimit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) {
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timedOut = true;
      kill(child, SIGKILL);
      // Blocks until the killed child is reaped, so that it leaves no zombie and status is filled
      // for the checks below.
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  result.output = ReadWhole(outputPath);
  result.errors = ReadWhole(errorPath);
  return result;
}

}  // namespace corvane::testing
