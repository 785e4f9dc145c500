#include "StandinRun.h"

#include <filesystem>

namespace cv01::test {

using namespace corvane::testing;

std::string StandinDir(const std::string& variant) { return std::string(CV01_STANDIN_ROOT) + "/" + variant; }

ProgramRun RunAgainstStandin(const std::vector<std::string>& arguments, const std::string& variant,
                             const std::string& shutdownAfter, std::chrono::seconds timeLimit) {
  const TempDir scratch;
  const std::string log = scratch.Path() + "/calls.log";
  ProgramRun run;
  run.result = RunChild(kProgram, arguments,
                        {{"LD_LIBRARY_PATH", StandinDir(variant)},
                         {"CORVANE_STANDIN_LOG", log},
                         {"CORVANE_STANDIN_SHUTDOWN_AFTER", shutdownAfter}},
                        scratch.Path(), timeLimit);
  // Without a log, calls and logError both stay empty.
  if (std::filesystem::exists(log)) {
    run.calls = ReadCallLog(log, run.logError);
  }
  return run;
}

}  // namespace cv01::test
