#include "core/PortableSine.h"

#include <cmath>
#include <cstddef>

namespace corvane {

namespace {

// pi/2 in three parts of 33 bits each (the first two with trailing zeros),
// so that k times the first two is exact for |k| < 2^20 (fdlibm's split).
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kPiOver2Part1 = 1.57079632673412561417e+00;
constexpr double kPiOver2Part2 = 6.07710050630396597660e-11;
constexpr double kPiOver2Part3 = 2.02226624871116645580e-21;
constexpr double kTwoPi = 6.28318530717958647693;
constexpr double kReduceFirstAbove = 1e6;

// Taylor series on |r| <= pi/4 (plus rounding): the first omitted terms
// (r^17/17!, r^18/18!) are below 1e-16 there. Coefficients from the highest
// power of r^2 down: sin r = r - r^3 P(r^2), cos r = 1 + r^2 Q(r^2).
constexpr double kSinCoefficients[] = {1.0 / 1307674368000.0, -1.0 / 6227020800.0, 1.0 / 39916800.0, -1.0 / 362880.0,
                                       1.0 / 5040.0,          -1.0 / 120.0,        1.0 / 6.0};
constexpr double kCosCoefficients[] = {
    1.0 / 20922789888000.0, -1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0,
    1.0 / 40320.0,          -1.0 / 720.0,         1.0 / 24.0,        -1.0 / 2.0};

template <std::size_t N>
double Horner(const double (&coefficients)[N], double x) {
  double p = 0.0;
  for (double c : coefficients) p = p * x + c;
  return p;
}

double SinPolynomial(double r) { return r - r * (r * r) * Horner(kSinCoefficients, r * r); }

double CosPolynomial(double r) { return 1.0 + (r * r) * Horner(kCosCoefficients, r * r); }

}  // namespace

void PortableSinCos(float angle, float* sine, float* cosine) {
  double x = angle;
  if (!std::isfinite(x)) {
    *sine = *cosine = static_cast<float>(x - x);
    return;
  }
  // Past a million the reduction below runs out of digits: first bring the
  // angle into one turn of the double nearest 2 pi. std::fmod is exact (its
  // result is exactly representable, so every correct C library gives the
  // same bits); such an angle is a valid one, if not the exact sine of one
  // whose float spacing is itself beyond a turn.
  if (std::fabs(x) > kReduceFirstAbove) x = std::fmod(x, kTwoPi);
  // k: the nearest multiple of pi/2 (std::nearbyint and std::floor are
  // exact operations); r: what is left, in [-pi/4, pi/4] give or take.
  const double k = std::nearbyint(x * kTwoOverPi);
  const double r = ((x - k * kPiOver2Part1) - k * kPiOver2Part2) - k * kPiOver2Part3;
  const double quadrant = k - 4.0 * std::floor(k * 0.25);  // 0, 1, 2 or 3, exactly
  const double s = SinPolynomial(r);
  const double c = CosPolynomial(r);
  double sinX = s;
  double cosX = c;
  if (quadrant == 1.0) {
    sinX = c;
    cosX = -s;
  } else if (quadrant == 2.0) {
    sinX = -s;
    cosX = -c;
  } else if (quadrant == 3.0) {
    sinX = -c;
    cosX = s;
  }
  *sine = static_cast<float>(sinX);
  *cosine = static_cast<float>(cosX);
}

}  // namespace corvane
