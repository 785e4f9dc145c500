/*
 * Checks what ParseCommandLine makes of whole argument lists: the mode, the press count, the
 * progress flag and whether there is an error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace cv01::test {
namespace {

TEST(CommandLine, ProgressIsAskedForAfterThePressCount) {
  EXPECT_TRUE(ParseCommandLine({"--press", "--progress"}).progress);
  // The flag is found both directly after --press and after an explicit count.
  EXPECT_TRUE(ParseCommandLine({"--press", "3", "--progress"}).progress);
  EXPECT_FALSE(ParseCommandLine({"--press", "3"}).progress);
}

TEST(CommandLine, ReadsTheModeAndThePressCount) {
  using Mode = CommandLine::Mode;
  struct Case {
    std::vector<std::string> arguments;
    Mode mode;
    int presses;
  };
  // A count may run from 0 to 2147483647. One more, 2147483648, makes the line Invalid instead of
  // wrapping to a negative number.
  const std::vector<Case> cases = {
      {{}, Mode::Form, 0},
      {{"--press"}, Mode::Press, 1},
      {{"--press", "3"}, Mode::Press, 3},
      {{"--press", "0"}, Mode::Press, 0},
      {{"--press", "2147483647"}, Mode::Press, 2147483647},
      {{"--help"}, Mode::Help, 0},
      {{"--press", "-1"}, Mode::Invalid, 0},
      {{"--press", "2x"}, Mode::Invalid, 0},
      {{"--press", ""}, Mode::Invalid, 0},
      {{"--press", "2147483648"}, Mode::Invalid, 0},
      {{"--press", "1", "2"}, Mode::Invalid, 0},
      {{"--pres"}, Mode::Invalid, 0},
      {{"2"}, Mode::Invalid, 0},
      {{"--press", "--progress"}, Mode::Press, 1},
      {{"--press", "2", "--progress"}, Mode::Press, 2},
      {{"--press", "--progress", "2"}, Mode::Invalid, 0},
      {{"--progress"}, Mode::Invalid, 0},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) {
      shown += " '" + argument + "'";
    }
    SCOPED_TRACE("arguments:" + shown);
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.mode, c.mode);
    // Presses is compared in Press mode only, so the 0 in the other rows asserts nothing.
    if (c.mode == Mode::Press) {
      EXPECT_EQ(line.presses, c.presses);
    }
    // An error text must be there exactly when the mode is Invalid; Form, Help and Press leave it
    // empty.
    EXPECT_EQ(line.error.empty(), c.mode != Mode::Invalid);
  }
}

}  // namespace
}  // namespace cv01::test
