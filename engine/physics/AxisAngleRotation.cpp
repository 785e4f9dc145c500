/*
 * Builds a quaternion from the axis and half the angle, then lets ODE turn it into the matrix.
 */
#include "physics/AxisAngleRotation.h"

#include <cmath>

#include "core/PortableSine.h"

namespace corvane::physics {

void RotationFromAxisAndAngle(dMatrix3 rotation, dReal ax, dReal ay, dReal az, dReal angle) {
  // dQFromAxisAndAngle, with its own arithmetic in dReal.
  dQuaternion q = {1, 0, 0, 0};
  dReal l = ax * ax + ay * ay + az * az;
  if (l > dReal(0.0)) {
    float sine = 0;
    float cosine = 0;
    PortableSinCos(static_cast<float>(angle * dReal(0.5)), &sine, &cosine);
    q[0] = cosine;
    // From here l is the sine over the axis's length: axis (0, 0, 2) gives sine / 2, so q[3] is
    // the sine.
    l = dReal(sine) * (dReal(1.0) / std::sqrt(l));
    q[1] = ax * l;
    q[2] = ay * l;
    q[3] = az * l;
  }
  dQtoR(q, rotation);
}

}  // namespace corvane::physics
