/*
 * Looks for the first broken rule in the engine's state and returns it as text, "" when there is
 * none. CheckWorld goes from the table's counters to the scene handles, the slots and last the
 * collision space, so that the later stages index only with values the earlier ones have bounded.
 * CheckWindow sets the engine's handles against what the scripted platform still records.
 * SnapshotBodies and CompareUntouched belong around a single call: one copy before it, one after,
 * then the comparison.
 */
#include "WorldInvariants.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "ScriptedPlatform.h"
#include "core/EngineState.h"
#include "physics/PhysicsScene.h"

namespace corvane::hardening {

namespace {

std::string SlotFault(int index, const char* what) {
  std::ostringstream out;
  out << "slot " << index << ": " << what;
  return out.str();
}

bool IsObjectClass(int geometryClass) {
  return geometryClass == dBoxClass || geometryClass == dSphereClass || geometryClass == dCapsuleClass;
}

// Null handles are ruled out first, because the physics calls further down need a real body and
// geometry. Reports name the slot through SlotFault, and the first failing test ends the check.
std::string CheckLiveSlot(int index, const ObjectSlot& slot, dSpaceID space) {
  if (slot.body == nullptr) return SlotFault(index, "below the fill count but has no body");
  if (slot.geometry[0] == nullptr) return SlotFault(index, "below the fill count but has no geometry");
  if (slot.geometry[1] != nullptr || slot.geometry[2] != nullptr) {
    return SlotFault(index, "has a second or third geometry");
  }
  // The user data pointer holds the index itself, not an address. CheckWorld's walk over the space
  // depends on it to get from a geometry back to its slot.
  if (reinterpret_cast<std::intptr_t>(dBodyGetData(slot.body)) != index) {
    return SlotFault(index, "body user data is not the slot index");
  }
  const dGeomID geometry = slot.geometry[0];
  if (dGeomGetBody(geometry) != slot.body) return SlotFault(index, "geometry not attached to the slot's body");
  if (dGeomGetSpace(geometry) != space) return SlotFault(index, "geometry not in the current space");
  if (!IsObjectClass(dGeomGetClass(geometry))) return SlotFault(index, "geometry is not a box, sphere or capsule");

  const dBodyID body = slot.body;
  if (!AllFinite(dBodyGetPosition(body), 3)) return SlotFault(index, "position not finite");
  if (!AllFinite(dBodyGetQuaternion(body), 4)) return SlotFault(index, "rotation not finite");
  if (!AllFinite(dBodyGetLinearVel(body), 3)) return SlotFault(index, "linear velocity not finite");
  if (!AllFinite(dBodyGetAngularVel(body), 3)) return SlotFault(index, "angular velocity not finite");
  if (!AllFinite(dBodyGetForce(body), 3)) return SlotFault(index, "force not finite");
  if (!AllFinite(dBodyGetTorque(body), 3)) return SlotFault(index, "torque not finite");
  dMass mass;
  dBodyGetMass(body, &mass);
  if (!(std::isfinite(mass.mass) && mass.mass > 0)) return SlotFault(index, "mass not finite and positive");
  dReal box[6];
  // The box is derived from pose and size together, so it can overflow even where the position and
  // rotation tested above are finite.
  dGeomGetAABB(geometry, box);
  if (!AllFinite(box, 6)) return SlotFault(index, "bounding box not finite");
  return "";
}

}  // namespace

std::string ReadBackPoseFault(int slot, const float* position, const float* orientation) {
  for (int k = 0; k < 3; ++k) {
    // The finite test is needed beside the range test: a NaN compares false with 1e6 and would
    // pass as inside.
    if (!std::isfinite(position[k]) || std::fabs(double(position[k])) > 1e6) {
      return SlotFault(slot, "position read back outside the world");
    }
  }
  double norm = 0.0;
  for (int k = 0; k < 4; ++k) norm += double(orientation[k]) * orientation[k];
  // The norm is the squared length, so the length itself may be off by about 5e-5: (1.00004, 0, 0,
  // 0) gives about 1.00008 and passes, (1.0001, 0, 0, 0) gives about 1.0002 and fails. All zeros
  // give 0 and fail too.
  if (!AllFinite(orientation, 4) || !(std::fabs(norm - 1.0) <= 1e-4)) {
    return SlotFault(slot, "orientation read back not a unit quaternion");
  }
  return "";
}

std::string CheckWorld() {
  const EngineState& state = Engine();
  const physics::ObjectTable& table = state.objects;
  std::ostringstream out;
  // Equal to the capacity is allowed here, as that is a full table, whereas the cursor below names
  // a slot and must stay under it. A larger count would let the walk over the space read past the
  // slots.
  if (table.fillCount < 0 || table.fillCount > kObjectCapacity) {
    out << "fill count " << table.fillCount << " outside 0.." << kObjectCapacity;
    return out.str();
  }
  if (table.recycleCursor < 0 || table.recycleCursor >= kObjectCapacity) {
    out << "recycle cursor " << table.recycleCursor << " outside 0.." << kObjectCapacity - 1;
    return out.str();
  }
  if (table.fillCount < kObjectCapacity && table.recycleCursor != 0) {
    out << "recycle cursor " << table.recycleCursor << " moved before the table was full";
    return out.str();
  }
  if (!(std::isfinite(table.density) && table.density > 0)) return "spawn density not finite and positive";
  const Camera& camera = state.frame.camera;
  const float cameraValues[6] = {camera.eye.x,    camera.eye.y,    camera.eye.z,
                                 camera.lookAt.x, camera.lookAt.y, camera.lookAt.z};
  for (float v : cameraValues) {
    if (!std::isfinite(v)) return "camera not finite";
  }

  const dSpaceID space = state.physics.space;
  // Without a scene all three handles must be null and the table empty. The slot loop still runs
  // then, and with a fill count of 0 it requires every slot to be empty.
  if (!physics::HasScene(Engine().physics)) {
    if (state.physics.world != nullptr || space != nullptr || state.physics.contactGroup != nullptr) {
      return "half a physics scene";
    }
    if (table.fillCount != 0) return "objects without a physics world";
  }
  // Runs over the whole capacity, not just the fill count, so that a handle left behind in an
  // unused slot is found.
  for (int i = 0; i < kObjectCapacity; ++i) {
    const ObjectSlot& slot = table.slots[i];
    if (i < table.fillCount) {
      std::string fault = CheckLiveSlot(i, slot, space);
      if (!fault.empty()) return fault;
    } else if (slot.body != nullptr || slot.geometry[0] != nullptr || slot.geometry[1] != nullptr ||
               slot.geometry[2] != nullptr) {
      return SlotFault(i, "at or past the fill count but not empty");
    }
  }
  if (space == nullptr) return "";

  // The space holds the table's geometries, each once, and ground planes.
  int objectGeometries = 0;
  const int count = dSpaceGetNumGeoms(space);
  for (int i = 0; i < count; ++i) {
    const dGeomID geometry = dSpaceGetGeom(space, i);
    if (dGeomGetClass(geometry) == dPlaneClass) {
      if (dGeomGetBody(geometry) != nullptr) return "a ground plane has a body";
      continue;
    }
    const dBodyID body = dGeomGetBody(geometry);
    if (body == nullptr) return "the space holds a geometry that is neither ground nor object";
    const std::intptr_t index = reinterpret_cast<std::intptr_t>(dBodyGetData(body));
    // The range is tested before the lookup, since the index comes from user data and could point
    // outside the table. The comparison also catches an extra geometry attached to a body whose
    // slot holds another one.
    if (index < 0 || index >= table.fillCount || table.slots[index].geometry[0] != geometry) {
      return "the space holds an object geometry that no slot holds";
    }
    ++objectGeometries;
  }
  // Each geometry counted matched its own slot, so equal numbers make the match one to one.
  if (objectGeometries != table.fillCount) {
    out << "the space holds " << objectGeometries << " object geometries for a fill count of " << table.fillCount;
    return out.str();
  }
  return "";
}

std::string CheckWindow(const testing::ScriptedPlatform& os, bool releasesRefused) {
  const window::RenderWindow& rw = Engine().window;
  if (rw.window != platform::kNone && os.windows.count(rw.window) == 0) return "the engine holds a window that is gone";
  if (rw.renderContext != platform::kNone && os.contexts.count(rw.renderContext) == 0) {
    return "the engine holds a GL context that is gone";
  }
  if (rw.deviceContext != platform::kNone && os.dcWindow.count(rw.deviceContext) == 0) {
    return "the engine holds a device context that is gone";
  }
  // After a refused release, leftovers on the platform are expected, so only the handles the
  // engine holds are checked.
  if (releasesRefused) return "";
  const auto held = [](platform::Handle handle) { return handle != platform::kNone ? 1u : 0u; };
  // The held handle is known to exist by now, so a size equal to 0 or 1 as held leaves no room for
  // another window.
  if (os.windows.size() != held(rw.window)) return "a window exists that the engine does not hold";
  if (os.contexts.size() != held(rw.renderContext)) return "a GL context exists that the engine does not hold";
  if (os.dcWindow.size() != held(rw.deviceContext)) return "a device context exists that the engine does not hold";
  return "";
}

bool BodyState::operator==(const BodyState& other) const {
  // Compares bits, not numbers: an unchanged NaN counts as equal, while 0.0 turning into -0.0
  // counts as a change.
  return body == other.body && std::memcmp(values, other.values, sizeof values) == 0;
}

void SnapshotBodies(std::vector<BodyState>& out) {
  const physics::ObjectTable& table = Engine().objects;
  // Cleared before the early return, so a world without a scene gives an empty snapshot and not
  // the previous one.
  out.clear();
  if (!physics::HasScene(Engine().physics)) return;
  out.reserve(static_cast<std::size_t>(table.fillCount));
  for (int i = 0; i < table.fillCount; ++i) {
    // A new entry starts with zeroed values, so two snapshots of a slot without a body compare
    // equal.
    BodyState& s = out.emplace_back();
    s.body = table.slots[i].body;
    if (s.body != nullptr) {
      dReal* v = s.values;
      std::memcpy(v, dBodyGetPosition(s.body), 3 * sizeof(dReal));
      std::memcpy(v + 3, dBodyGetQuaternion(s.body), 4 * sizeof(dReal));
      std::memcpy(v + 7, dBodyGetLinearVel(s.body), 3 * sizeof(dReal));
      std::memcpy(v + 10, dBodyGetAngularVel(s.body), 3 * sizeof(dReal));
      std::memcpy(v + 13, dBodyGetForce(s.body), 3 * sizeof(dReal));
      std::memcpy(v + 16, dBodyGetTorque(s.body), 3 * sizeof(dReal));
    }
  }
}

std::string CompareUntouched(const std::vector<BodyState>& before, const std::vector<BodyState>& after,
                             AllowedChange allowed) {
  std::ostringstream out;
  const int changedSlot = allowed.slot;
  // With 5 slots before, a spawn into slot 5 grows the table to 6, while one into slot 2 recycles
  // and leaves it at 5. The default slot of -1 turns into a huge unsigned number, but `spawned`
  // already rules that case out.
  const bool grew = allowed.spawned && static_cast<std::size_t>(changedSlot) == before.size();
  const std::size_t expectedSize = before.size() + (grew ? 1 : 0);
  if (after.size() != expectedSize) {
    out << "the fill count went from " << before.size() << " to " << after.size();
    return out.str();
  }
  // The sizes tested above make `after` at least as long as `before`. A slot added by a spawn lies
  // past the end of this loop and is not compared.
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (static_cast<int>(i) == changedSlot) continue;
    if (!(before[i] == after[i])) {
      out << "slot " << i << " changed although the call was not about it";
      return out.str();
    }
  }
  return "";
}

}  // namespace corvane::hardening
