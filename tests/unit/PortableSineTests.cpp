// The spawn's sine and cosine, which must give the same bits on every
// system: against the exact values (long double, rounded once to float) over
// whole ranges of angles, at the quadrant edges, and for angles that are not
// finite; and the rotation built from them against ODE's own.
#include <ode/ode.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "core/PortableSine.h"
#include "physics/AxisAngleRotation.h"

namespace corvane::testing {
namespace {

// Distance in units in the last place between two finite floats.
std::int64_t UlpDistance(float a, float b) {
  auto ordered = [](float f) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits < 0 ? std::int64_t{INT32_MIN} - bits : std::int64_t{bits};
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

struct RangeCase {
  const char* name;
  float from;
  float to;
  int samples;
};

TEST(PortableSine, WithinOneUlpOfTheExactValueAcrossEachRange) {
  const RangeCase cases[] = {
      {"the demo's half angles", 0.0f, 3.2f, 200001},
      {"one turn either way", -6.3f, 6.3f, 200001},
      {"a hundred turns", -628.0f, 628.0f, 200001},
      {"up to a million", -1e6f, 1e6f, 100001},
  };
  for (const RangeCase& c : cases) {
    int notCorrectlyRounded = 0;
    for (int i = 0; i < c.samples; ++i) {
      const float angle = c.from + (c.to - c.from) * static_cast<float>(i) / static_cast<float>(c.samples - 1);
      float s = 0;
      float co = 0;
      PortableSinCos(angle, &s, &co);
      const float exactS = static_cast<float>(std::sin(static_cast<long double>(angle)));
      const float exactC = static_cast<float>(std::cos(static_cast<long double>(angle)));
      ASSERT_LE(UlpDistance(s, exactS), 1) << c.name << ": sin(" << angle << ")";
      ASSERT_LE(UlpDistance(co, exactC), 1) << c.name << ": cos(" << angle << ")";
      notCorrectlyRounded += (s != exactS) + (co != exactC);
    }
    // Rounded once from double: all but a rare tie come out exact.
    EXPECT_LE(notCorrectlyRounded, c.samples / 10000) << c.name;
  }
}

TEST(PortableSine, ExactAtZeroAndSymmetricInTheSign) {
  float s = 1;
  float c = 0;
  PortableSinCos(0.0f, &s, &c);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(c, 1.0f);
  for (float angle : {0.1f, 0.785398f, 1.5707964f, 2.5f, 3.1415927f, 4.712389f, 100.0f, 12345.678f}) {
    float sp = 0, cp = 0, sn = 0, cn = 0;
    PortableSinCos(angle, &sp, &cp);
    PortableSinCos(-angle, &sn, &cn);
    EXPECT_EQ(sn, -sp) << angle;
    EXPECT_EQ(cn, cp) << angle;
  }
}

TEST(PortableSine, HugeAnglesGiveAPointOnTheUnitCircle) {
  for (float angle : {1.5e6f, -3.3e7f, 1e20f, 1e38f, -3.4028235e38f}) {
    float s = 0;
    float c = 0;
    PortableSinCos(angle, &s, &c);
    ASSERT_TRUE(std::isfinite(s) && std::isfinite(c)) << angle;
    EXPECT_NEAR(double(s) * s + double(c) * c, 1.0, 1e-6) << angle;
  }
}

TEST(PortableSine, AnglesThatAreNotFiniteGiveNaN) {
  for (float angle : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
    float s = 0;
    float c = 0;
    PortableSinCos(angle, &s, &c);
    EXPECT_TRUE(std::isnan(s)) << angle;
    EXPECT_TRUE(std::isnan(c)) << angle;
  }
}

TEST(AxisAngleRotation, MatchesOdesRotationAndKeepsTheZeroAxisAsNone) {
  struct Case {
    dReal ax, ay, az, angle;
  };
  const Case cases[] = {
      {0, 0, 1, 0.5}, {1, 0, 0, -2.0}, {0.3f, 0.9f, 0.1f, 1.3f}, {5, -2, 7, 6.0}, {0, 0, 0, 1.0}, {0.2f, 0.2f, 0.2f, 0},
  };
  for (const Case& c : cases) {
    dMatrix3 ours;
    dMatrix3 odes;
    physics::RotationFromAxisAndAngle(ours, c.ax, c.ay, c.az, c.angle);
    dRFromAxisAndAngle(odes, c.ax, c.ay, c.az, c.angle);
    for (int i = 0; i < 12; ++i) {
      EXPECT_NEAR(ours[i], odes[i], 1e-6)
          << "axis (" << c.ax << ", " << c.ay << ", " << c.az << "), angle " << c.angle << ", element " << i;
    }
  }
  dMatrix3 none;
  physics::RotationFromAxisAndAngle(none, 0, 0, 0, 1.0);
  const dReal identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(none[i], identity[i]) << i;
}

}  // namespace
}  // namespace corvane::testing
