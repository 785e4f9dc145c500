// What must hold after every export call, whatever its arguments: the
// object table's invariants, every live object finite, the collision space
// holding exactly the table's geometries and the ground planes, and at most
// one window with one context on the platform. Shared by the hardening
// tests and the call-sequence fuzzer; each check returns "" when everything
// holds, otherwise a description of the first fault found.
#pragma once

#include <ode/ode.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvane::testing {
class ScriptedPlatform;
}

namespace corvane::hardening {

// The table: fill count 0..10000, cursor 0..9999; every slot below the fill
// count holds a body and its one geometry (body user data = slot index,
// geometry in the current space, attached to the slot's body); every slot
// from the fill count on is empty; every other geometry of the space is a
// ground plane. Every live body and geometry is finite.
std::string CheckWorld();

// The window model: the window, device context and GL context the engine
// holds exist; and unless the platform has refused to release one
// (`releasesRefused`), nothing else exists (none leaked).
std::string CheckWindow(const testing::ScriptedPlatform& os, bool releasesRefused = false);

// Whether every one of `count` values is finite.
template <typename Real>
bool AllFinite(const Real* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

// A pose as the read-backs hand it out (`position`, then `orientation`, a
// quaternion w, x, y, z): "" when it is finite, within 1e6 of the origin and
// a unit quaternion (its squared length within 1e-4 of 1), otherwise which
// of them `slot` is not.
std::string ReadBackPoseFault(int slot, const float* position, const float* orientation);

// The complete dynamic state of one slot's body.
struct BodyState {
  dBodyID body = nullptr;
  dReal values[19] = {};  // position, quaternion, linear and angular velocity, force, torque

  bool operator==(const BodyState& other) const;
};

// Every slot below the fill count, in slot order, into `out` (its storage
// is reused: a full table is 1.6 MB).
void SnapshotBodies(std::vector<BodyState>& out);

// What one call may change: nothing, the state of one slot's body, or one
// slot that a spawn filled (the next one, or a recycled one).
struct AllowedChange {
  int slot = -1;  // -1: no slot
  bool spawned = false;
};

// "" when every slot kept its body and that body's state, except the one
// the call was about; else which slot changed.
std::string CompareUntouched(const std::vector<BodyState>& before, const std::vector<BodyState>& after,
                             AllowedChange allowed);

}  // namespace corvane::hardening
