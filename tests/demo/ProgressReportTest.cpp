// The progress of CV01 --press: at most one line a second on its stream, the
// boxes of 2000, frames, elapsed time and an estimate that grows with the
// pile; a run past the 2000th box says that it does not end by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProgressReport.h"

namespace cv01::test {
namespace {

using Clock = ProgressReport::Clock;
using std::chrono::milliseconds;

class Progress : public testing::Test {
 protected:
  void SetUp() override {
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
  }
  void TearDown() override { std::fclose(file_); }

  std::vector<std::string> Lines() {
    std::fflush(file_);
    std::rewind(file_);
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file_) != nullptr) {
      std::string line(buffer);
      EXPECT_EQ(line.back(), '\n');
      line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  std::FILE* file_ = nullptr;
  const Clock::time_point start_{};
};

// Seconds in "m:ss" or "h:mm:ss".
double Seconds(const std::string& duration) {
  int hours = 0, minutes = 0, seconds = 0;
  if (std::sscanf(duration.c_str(), "%d:%d:%d", &hours, &minutes, &seconds) == 3) {
    return hours * 3600.0 + minutes * 60.0 + seconds;
  }
  EXPECT_EQ(std::sscanf(duration.c_str(), "%d:%d", &minutes, &seconds), 2) << duration;
  return minutes * 60.0 + seconds;
}

// Frames of a whole run from a freshly started program, as CV01 runs them:
// box 1 before frame 1, box k in frame 55 (k - 1), the last frame the one
// that drops box 2000. `frameSeconds(boxes)` gives each frame's time.
// Returns the run's seconds.
template <typename FrameSeconds>
double FeedRun(ProgressReport& report, Clock::time_point start, FrameSeconds frameSeconds, int64_t lastFrame) {
  report.RunStarted(0, start);
  double elapsed = 0;
  int boxes = 1;
  int sinceSpawn = 0;
  for (int64_t frame = 1; frame <= lastFrame; ++frame) {
    if (++sinceSpawn == 55) {
      sinceSpawn = 0;
      ++boxes;
    }
    elapsed += frameSeconds(boxes);
    report.Frame(boxes, sinceSpawn,
                 start + std::chrono::round<Clock::duration>(std::chrono::duration<double>(elapsed)));
  }
  return elapsed;
}

constexpr int64_t kWholeRunFrames = 109945;

TEST_F(Progress, AtMostOneLineASecondWithBoxesFramesElapsedAndEstimate) {
  ProgressReport report(file_);
  // 8.5 s of frames of 10 ms, a box every 55 frames.
  FeedRun(
      report, start_, [](int) { return 0.010; }, 850);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 8U) << "one line for each whole second";
  // Until frames at ten box counts have been measured there is nothing to
  // go on.
  const std::regex estimating(R"(CV01: box (\d+) of 2000, frame (\d+), (\d+:\d\d) elapsed, estimating the time left)");
  const std::regex shape(R"(CV01: box (\d+) of 2000, frame (\d+), (\d+:\d\d) elapsed, about (\d+:\d\d) left)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, estimating)) << lines[0];
  EXPECT_EQ(m[1], "2");
  EXPECT_EQ(m[2], "100");
  EXPECT_EQ(m[3], "0:01");
  for (std::size_t i = 1; i < 4; ++i) EXPECT_TRUE(std::regex_match(lines[i], estimating)) << lines[i];
  ASSERT_TRUE(std::regex_match(lines[4], m, shape)) << lines[4];
  EXPECT_EQ(m[1], "10");
  EXPECT_EQ(m[2], "500");
  EXPECT_EQ(m[3], "0:05");
  // 10 ms a frame for the 109 445 frames left: 1094 s.
  EXPECT_EQ(m[4], "18:14");
  ASSERT_TRUE(std::regex_match(lines[7], m, shape)) << lines[7];
  EXPECT_EQ(m[2], "800");
  EXPECT_EQ(m[3], "0:08");
  EXPECT_EQ(m[4], "18:11");
}

TEST_F(Progress, TheEstimateSumsTheGrowingCostOfEveryFrameLeft) {
  // Each box adds 0.05 ms to a frame of 5 ms. After 30 000 frames (546
  // boxes) the estimate is the cost of every frame still to come at its own
  // box count, which is more than twice what the frames cost now.
  const auto cost = [](int boxes) { return 0.005 + 0.00005 * boxes; };
  ProgressReport report(file_);
  const double elapsed = FeedRun(report, start_, cost, 30000);
  const std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      lines.back(), m, std::regex(R"(CV01: box (\d+) of 2000, frame (\d+), ([\d:]+) elapsed, about ([\d:]+) left)")))
      << lines.back();
  const int boxes = std::stoi(m[1]);
  const int64_t frame = std::stoll(m[2]);
  // The last line came within a second of the last frame fed.
  ASSERT_LE(30000 - frame, 1.0 / cost(546));
  ASSERT_EQ(boxes, 1 + frame / 55);
  double expected = 0;
  for (int64_t later = frame + 1; later <= kWholeRunFrames; ++later) {
    expected += cost(static_cast<int>(1 + later / 55));
  }
  EXPECT_NEAR(Seconds(m[4]), expected, 1.0) << lines.back();
  EXPECT_GT(expected, 2 * cost(boxes) * static_cast<double>(kWholeRunFrames - frame));
  EXPECT_NEAR(Seconds(m[3]), elapsed, 1.0);
}

// Frame costs that grow with the pile (straight, and a little faster than
// straight), each frame off by up to 30 % and the whole machine's pace
// changing every half minute between 0.8 and 1.25 times: from a tenth of the
// run on, every line's elapsed time plus estimate is within a factor of 1.5
// of what the whole run takes, and the lines say "estimating" only in the
// run's first minute.
TEST_F(Progress, FromATenthOfTheRunOnTheEstimateIsWithinAHalfOfTheWholeRun) {
  struct CostCase {
    const char* name;
    double (*seconds)(int boxes);
  };
  const CostCase cases[] = {
      // The frame costs measured on the project's build machine (docs/times.md):
      // about 18 ms with 250 boxes, 30 with 500, 51 with 1000.
      {"straight", [](int n) { return 0.006 + 0.000045 * n; }},
      {"quadratic", [](int n) { return 0.004 + 0.00002 * n + 1.5e-8 * n * n; }},
      {"power 1.3", [](int n) { return 0.005 + 0.0000035 * std::pow(n, 1.3); }},
  };
  for (const CostCase& c : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      std::FILE* file = std::tmpfile();
      ASSERT_NE(file, nullptr);
      ProgressReport report(file);
      std::mt19937 random(seed);
      std::uniform_real_distribution<double> frameNoise(0.7, 1.3);
      std::uniform_real_distribution<double> pace(0.8, 1.25);
      double machine = 1.0;
      double run = 0;
      double nextPaceChange = 0;
      const double total = FeedRun(
          report, start_,
          [&](int boxes) {
            if (run >= nextPaceChange) {
              machine = pace(random);
              nextPaceChange = run + 30;
            }
            const double seconds = c.seconds(boxes) * machine * frameNoise(random);
            run += seconds;
            return seconds;
          },
          kWholeRunFrames);
      std::fflush(file);
      std::rewind(file);
      const std::regex estimate(R"(, ([\d:]+) elapsed, about ([\d:]+) left)");
      char buffer[512];
      int estimating = 0;
      int checked = 0;
      while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        std::cmatch m;
        if (!std::regex_search(buffer, m, estimate)) {
          ASSERT_NE(std::strstr(buffer, "estimating the time left"), nullptr) << buffer;
          EXPECT_EQ(checked, 0) << "no estimate after the first: " << buffer;
          ++estimating;
          continue;
        }
        const double elapsed = Seconds(m[1]);
        if (elapsed < total / 10) {
          continue;
        }
        ++checked;
        const double estimatedTotal = elapsed + Seconds(m[2]);
        EXPECT_LT(estimatedTotal, total * 1.5) << buffer;
        EXPECT_GT(estimatedTotal, total / 1.5) << buffer;
      }
      std::fclose(file);
      EXPECT_LE(estimating, 60) << "estimating for more than the first minute";
      EXPECT_GT(checked, total * 0.85);
    }
  }
}

TEST_F(Progress, ARunPastTheLastBoxSaysItDoesNotEndByItselfAndEveryRunEndsWithALine) {
  ProgressReport report(file_);
  report.RunStarted(2000, start_);
  for (int frame = 1; frame <= 120; ++frame) report.Frame(2001, frame, start_ + milliseconds(10 * frame));
  report.RunEnded(2001, start_ + milliseconds(1300));
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0],
            "CV01: box 2001 (past 2000: this run ends only when the engine window is closed), frame 100, 0:01 elapsed");
  EXPECT_EQ(lines[1], "CV01: run ended at box 2001, frame 120, after 0:01");
}

TEST(ProgressDuration, MinutesAndSecondsThenHours) {
  EXPECT_EQ(ProgressReport::Duration(0), "0:00");
  EXPECT_EQ(ProgressReport::Duration(59.6), "1:00");
  EXPECT_EQ(ProgressReport::Duration(754), "12:34");
  EXPECT_EQ(ProgressReport::Duration(3725), "1:02:05");
  EXPECT_EQ(ProgressReport::Duration(-3), "0:00");
}

}  // namespace
}  // namespace cv01::test
