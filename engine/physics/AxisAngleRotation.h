// The spawn's rotation from an axis and an angle: ODE's dRFromAxisAndAngle,
// step for step (the same quaternion, the same dQtoR), with one sine and
// cosine for every system (core/PortableSine.h), so that a spawn places its
// body identically on Linux and Windows.
#pragma once

#include <ode/ode.h>

namespace corvane::physics {

void RotationFromAxisAndAngle(dMatrix3 rotation, dReal ax, dReal ay, dReal az, dReal angle);

}  // namespace corvane::physics
