// One bad call must not poison the others. A scene of five objects pressed
// together (contacts in every step) and one object of its own far away (slot
// 1, the one cvAddForcex pushes) is run for 200 steps; one hostile call is
// made after the first 20. Every object the call was not about must end
// bit for bit where a control run without the call leaves it, and every
// object, the call's own included, must stay finite.
//
// The hostile calls: every float parameter of every export with NaN, +inf,
// -inf, -0, the smallest denormal, 1e38, -1 and 0 (the other arguments
// ordinary); every index and shape code outside its range; and every export
// before initialisation, after shutdown and twice in a row. Objects that a
// hostile spawn makes are put far from the scene (no ground exists), so that
// even an accepted one cannot touch it.
#include <ode/ode.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineFixture.h"
#include "WorldInvariants.h"

namespace corvane::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kHostileFloats[] = {kNaN, kInf, -kInf, -0.0f, 1e-45f, 1e38f, -1.0f, 0.0f};
const std::int32_t kBadIndices[] = {-1, kObjectCapacity, INT_MIN, INT_MAX};
const std::int32_t kBadShapes[] = {3, -1, kObjectCapacity, INT_MIN, INT_MAX};

constexpr int kSteps = 200;
constexpr int kStepsBeforeCall = 20;
constexpr int kSceneObjects = 6;  // slots 0..5
constexpr int kLoneSlot = 1;

// The scene's objects: a group of five and the lone object in slot 1.
struct SceneObject {
  int shape;
  float position[3];
  float axisAngle[4];
  float size[3];
};
constexpr dReal kPull = 0.4f;
const SceneObject kScene[kSceneObjects] = {
    {0, {0.0f, 0.0f, 20.0f}, {0, 0, 1, 0.0f}, {1.0f, 1.0f, 1.0f}},
    {1, {200.0f, 0.0f, 20.0f}, {0, 0, 1, 0.0f}, {1.0f, 1.0f, 1.0f}},
    {1, {1.05f, 0.0f, 20.2f}, {1, 0, 0, 0.4f}, {1.0f, 0.0f, 0.0f}},
    {2, {0.0f, 1.1f, 20.0f}, {1, 1, 0, 0.7f}, {0.6f, 1.0f, 0.0f}},
    {0, {-1.0f, 0.3f, 20.4f}, {0, 1, 1, 1.1f}, {0.5f, 2.0f, 0.5f}},
    {1, {0.4f, -1.0f, 19.6f}, {0, 0, 1, 0.0f}, {0.8f, 0.0f, 0.0f}},
};

// Where hostile spawns go: far from the scene and from each other's reach.
constexpr float kFar[3] = {1000.0f, 1000.0f, 500.0f};

// Position, rotation and velocity of every scene object after a run.
constexpr std::size_t kValuesPerObject = 13;
struct Outcome {
  std::vector<dReal> values[kSceneObjects];
};

struct HostileCall {
  std::string name;
  std::function<void()> call;
  bool touchesLoneObject = false;  // a force on slot 1: it alone may differ
};

class Containment : public EngineFixture {
 protected:
  static void BuildScene() {
    cvInitPhysics();
    for (const SceneObject& o : kScene) {
      cvCreateObj(o.shape, o.position[0], o.position[1], o.position[2], o.axisAngle[0], o.axisAngle[1], o.axisAngle[2],
                  o.axisAngle[3], o.size[0], o.size[1], o.size[2]);
    }
  }

  // Each step every object of the group is pulled towards the group's
  // middle, so that they keep pressing on each other.
  static void Step() {
    const physics::ObjectTable& table = Engine().objects;
    dReal middle[3] = {0, 0, 0};
    int members = 0;
    for (int i = 0; i < kSceneObjects; ++i) {
      if (i == kLoneSlot || table.slots[i].body == nullptr) continue;
      const dReal* p = dBodyGetPosition(table.slots[i].body);
      for (int k = 0; k < 3; ++k) middle[k] += p[k];
      ++members;
    }
    for (int i = 0; i < kSceneObjects && members > 0; ++i) {
      if (i == kLoneSlot || table.slots[i].body == nullptr) continue;
      const dReal* p = dBodyGetPosition(table.slots[i].body);
      float f[3];
      for (int k = 0; k < 3; ++k) f[k] = static_cast<float>(kPull * (middle[k] / static_cast<dReal>(members) - p[k]));
      cvAddForce(i, f[0], f[1], f[2]);
    }
    cvSimulationStep(0);
  }

  static Outcome Take() {
    Outcome out;
    for (int i = 0; i < kSceneObjects; ++i) {
      const dBodyID body = Engine().objects.slots[i].body;
      if (body == nullptr) continue;
      const dReal* position = dBodyGetPosition(body);
      const dReal* rotation = dBodyGetQuaternion(body);
      const dReal* linear = dBodyGetLinearVel(body);
      const dReal* angular = dBodyGetAngularVel(body);
      std::vector<dReal>& v = out.values[i];
      v.insert(v.end(), position, position + 3);
      v.insert(v.end(), rotation, rotation + 4);
      v.insert(v.end(), linear, linear + 3);
      v.insert(v.end(), angular, angular + 3);
    }
    return out;
  }

  // A whole run on a fresh engine: `before` runs before the scene is built,
  // `call` after the first steps.
  Outcome Run(const std::function<void()>& before, const std::function<void()>& call) {
    ResetEngine(&os);
    os.answers.assign(16, platform::IDNO);
    Outcome outcome;
    StderrOf([&] {
      StdoutOf([&] {
        if (before) before();
        BuildScene();
        for (int i = 0; i < kStepsBeforeCall; ++i) Step();
        if (call) call();
        for (int i = kStepsBeforeCall; i < kSteps; ++i) Step();
      });
    });
    return Take();
  }

  void ExpectContained(const HostileCall& c, const Outcome& control, const Outcome& outcome) {
    const std::string fault = hardening::CheckWorld();
    EXPECT_EQ(fault, "") << c.name;
    for (int i = 0; i < kSceneObjects; ++i) {
      if (i == kLoneSlot && c.touchesLoneObject) continue;
      ASSERT_EQ(outcome.values[i].size(), kValuesPerObject) << c.name << ": object " << i << " is gone";
      EXPECT_EQ(std::memcmp(outcome.values[i].data(), control.values[i].data(), kValuesPerObject * sizeof(dReal)), 0)
          << c.name << ": object " << i << " ends elsewhere than in the control run";
    }
  }

  void CheckAll(const std::vector<HostileCall>& calls) {
    const Outcome control = Run(nullptr, nullptr);
    // The control run itself: the group has been pressed together, the
    // lone object has only fallen.
    ASSERT_EQ(hardening::CheckWorld(), "");
    for (const HostileCall& c : calls) {
      const Outcome outcome = Run(nullptr, c.call);
      ExpectContained(c, control, outcome);
    }
  }
};

// The name of a case: export, parameter and value.
std::string Name(const char* exportName, int parameter, float value) {
  return std::string(exportName) + " parameter " + std::to_string(parameter) + " = " + std::to_string(value);
}

TEST_F(Containment, TheControlRunIsAPressedGroupAndALoneFallingObject) {
  const Outcome control = Run(nullptr, nullptr);
  ASSERT_EQ(hardening::CheckWorld(), "");
  // The group still presses together at the end: pairs of it touch.
  const ObjectSlot* slots = Engine().objects.slots;
  int touching = 0;
  for (int a = 0; a < kSceneObjects; ++a) {
    for (int b = a + 1; b < kSceneObjects; ++b) {
      dContactGeom contacts[8];
      if (dCollide(slots[a].geometry[0], slots[b].geometry[0], 8, contacts, sizeof(dContactGeom)) > 0) ++touching;
    }
  }
  EXPECT_GE(touching, 3);
  // Four seconds of free fall under 1.5, in steps of 0.02: 12.06 down.
  const dReal* lone = dBodyGetPosition(slots[kLoneSlot].body);
  EXPECT_NEAR(lone[2], 20.0 - 1.5 * 0.02 * 0.02 * kSteps * (kSteps + 1) / 2, 1e-5);
  // A second control run ends bit for bit the same: the comparisons are fair.
  const Outcome again = Run(nullptr, nullptr);
  for (int i = 0; i < kSceneObjects; ++i) EXPECT_EQ(again.values[i], control.values[i]) << i;
}

TEST_F(Containment, SpawnsWithHostileValuesInEveryParameter) {
  std::vector<HostileCall> calls;
  for (int shape = 0; shape < 3; ++shape) {
    for (int parameter = 0; parameter < 10; ++parameter) {
      for (float value : kHostileFloats) {
        float a[10] = {kFar[0], kFar[1], kFar[2], 0.3f, 0.2f, 1.0f, 0.5f, 1.0f, 0.7f, 0.8f};
        a[parameter] = value;
        calls.push_back({"cvCreateObj shape " + std::to_string(shape) + " " + Name("", parameter, value),
                         [=] { cvCreateObj(shape, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]); }});
      }
    }
  }
  for (std::int32_t shape : kBadShapes) {
    calls.push_back({"cvCreateObj shape " + std::to_string(shape),
                     [=] { cvCreateObj(shape, kFar[0], kFar[1], kFar[2], 0, 0, 1, 0, 1, 1, 1); }});
    calls.push_back({"cvCreateObjEx shape " + std::to_string(shape), [=] {
                       cvSetObjPos(kFar[0], kFar[1], kFar[2]);
                       cvSetObjSize(1, 1, 1);
                       cvCreateObjEx(shape);
                     }});
  }
  CheckAll(calls);
}

TEST_F(Containment, PendingValuesAndDensityWithHostileValues) {
  std::vector<HostileCall> calls;
  const auto pendingBase = [] {
    cvSetObjPos(kFar[0], kFar[1], kFar[2]);
    cvSetObjRot(0.3f, 0.2f, 1.0f, 0.5f);
    cvSetObjSize(1.0f, 0.7f, 0.8f);
  };
  for (float value : kHostileFloats) {
    for (int p = 0; p < 3; ++p) {
      float v[3] = {kFar[0], kFar[1], kFar[2]};
      v[p] = value;
      calls.push_back({Name("cvSetObjPos", p, value), [=] {
                         pendingBase();
                         cvSetObjPos(v[0], v[1], v[2]);
                         cvCreateObjEx(0);
                       }});
      for (int shape = 0; shape < 3; ++shape) {
        float s[3] = {1.0f, 0.7f, 0.8f};
        s[p] = value;
        calls.push_back({Name("cvSetObjSize", p, value) + " shape " + std::to_string(shape), [=] {
                           pendingBase();
                           cvSetObjSize(s[0], s[1], s[2]);
                           cvCreateObjEx(shape);
                         }});
      }
    }
    for (int p = 0; p < 4; ++p) {
      float r[4] = {0.3f, 0.2f, 1.0f, 0.5f};
      r[p] = value;
      calls.push_back({Name("cvSetObjRot", p, value), [=] {
                         pendingBase();
                         cvSetObjRot(r[0], r[1], r[2], r[3]);
                         cvCreateObjEx(0);
                       }});
    }
    for (int shape = 0; shape < 3; ++shape) {
      calls.push_back({Name("cvSetDensity", 0, value) + " shape " + std::to_string(shape), [=] {
                         pendingBase();
                         cvSetDensity(value);
                         cvCreateObjEx(shape);
                       }});
    }
  }
  CheckAll(calls);
}

TEST_F(Containment, ForcesCameraColourAndTestBoxWithHostileValues) {
  std::vector<HostileCall> calls;
  for (float value : kHostileFloats) {
    for (int p = 0; p < 3; ++p) {
      float v[3] = {0.5f, 0.5f, 0.5f};
      v[p] = value;
      calls.push_back({Name("cvAddForce", p + 1, value), [=] { cvAddForce(kLoneSlot, v[0], v[1], v[2]); }, true});
      calls.push_back({Name("cvAddForcex", p + 1, value), [=] { cvAddForcex(0, v[0], v[1], v[2]); }, true});
      calls.push_back({Name("cvSetCameraPos", p, value), [=] { cvSetCameraPos(v[0], v[1], v[2]); }});
      calls.push_back({Name("cvSetCameraLookAt", p, value), [=] { cvSetCameraLookAt(v[0], v[1], v[2]); }});
      calls.push_back({Name("cvIncCameraPos", p, value), [=] {
                         cvBeginScene();
                         cvIncCameraPos(v[0], v[1], v[2]);
                       }});
      calls.push_back({Name("cvDSetColor", p, value), [=] {
                         cvDSetColor(v[0], v[1], v[2]);
                         cvDrawObjs();
                       }});
    }
    calls.push_back({Name("cvSetObjPosx", 0, value), [=] { cvSetObjPosx(value); }});
  }
  for (std::int32_t index : kBadIndices) {
    calls.push_back({"cvAddForce index " + std::to_string(index), [=] { cvAddForce(index, 1e3f, 1e3f, 1e3f); }});
    calls.push_back(
        {"cvAddForcex first argument " + std::to_string(index), [=] { cvAddForcex(index, 0.5f, 0.0f, 0.0f); }, true});
    calls.push_back({"cvSimulationStep pause " + std::to_string(index), [=] { cvSimulationStep(index); }});
    for (int p = 0; p < 7; ++p) {
      std::int32_t v[7] = {0, 0, 0, 0, 0, 0, 0};
      v[p] = index;
      calls.push_back({"cvCreateBox argument " + std::to_string(p) + " = " + std::to_string(index),
                       [=] { cvCreateBox(v[0], v[1], v[2], v[3], v[4], v[5], v[6]); }});
    }
  }
  CheckAll(calls);
}

// Every export with ordinary arguments, in the three places where a caller
// may get the order wrong.
struct ExportCall {
  const char* name;
  std::function<void()> call;
  bool touchesLoneObject;
};

std::vector<ExportCall> EveryExport() {
  // Each spawn goes to a place of its own: two objects in one place would
  // touch, and their contacts take numbers from the physics library's random
  // sequence, which the scene's contacts share.
  auto farAway = std::make_shared<float>(kFar[0]);
  const auto nextPlace = [farAway] { return *farAway += 10.0f; };
  return {
      {"InitCorvaneEngine", [] { InitCorvaneEngine(); }, false},
      {"cvSetObjPosx", [] { cvSetObjPosx(1.5f); }, false},
      {"cvShutdown", [] { cvShutdown(); }, false},
      {"cvRender", [] { cvRender(); }, false},
      {"cvBeginScene", [] { cvBeginScene(); }, false},
      {"cvCreateBox", [] { cvCreateBox(1, 2, 3, 4, 5, 6, 7); }, false},
      {"cvCreateObj", [=] { cvCreateObj(1, nextPlace(), kFar[1], kFar[2], 0, 0, 1, 0, 1, 1, 1); }, false},
      {"cvSimulationStep", [] { cvSimulationStep(1); }, false},
      {"cvDrawObjs", [] { cvDrawObjs(); }, false},
      {"cvSetCameraPos", [] { cvSetCameraPos(1, 2, 3); }, false},
      {"cvSetCameraLookAt", [] { cvSetCameraLookAt(1, 2, 3); }, false},
      {"cvIncCameraPos", [] { cvIncCameraPos(1, 2, 3); }, false},
      {"cvDrawGround", [] { cvDrawGround(); }, false},
      {"cvAddForce", [] { cvAddForce(kLoneSlot, 0.5f, 0.0f, 0.0f); }, true},
      {"cvDSetColor", [] { cvDSetColor(0.1f, 0.2f, 0.3f); }, false},
      {"cvIsShutdown", [] { cvIsShutdown(); }, false},
      {"cvSetObjPos", [] { cvSetObjPos(kFar[0], kFar[1], kFar[2]); }, false},
      {"cvSetObjRot", [] { cvSetObjRot(0, 0, 1, 0.5f); }, false},
      {"cvSetObjSize", [] { cvSetObjSize(1, 1, 1); }, false},
      {"cvCreateObjEx",
       [=] {
         cvSetObjPos(nextPlace(), kFar[1], kFar[2]);
         cvCreateObjEx(0);
       },
       false},
      // A ground far below: the scene falls 12 in the run and never reaches it.
      {"cvCreateGround", [] { cvCreateGround(); }, false},
      // The density at load: the scene's own spawns keep their masses.
      {"cvSetDensity", [] { cvSetDensity(0.5f); }, false},
      {"cvAddForcex", [] { cvAddForcex(0, 0.5f, 0.0f, 0.0f); }, true},
  };
}

TEST_F(Containment, EveryExportBeforeInitialisationAfterShutdownAndTwiceInARow) {
  std::vector<HostileCall> midRun;
  for (const ExportCall& e : EveryExport()) {
    // After a shutdown: the window opened and closed before the call.
    midRun.push_back({std::string(e.name) + " after shutdown",
                      [=] {
                        InitCorvaneEngine();
                        cvShutdown();
                        e.call();
                      },
                      e.touchesLoneObject});
    midRun.push_back({std::string(e.name) + " twice in a row",
                      [=] {
                        e.call();
                        e.call();
                      },
                      e.touchesLoneObject});
  }
  CheckAll(midRun);

  // Before initialisation: on a fresh engine, before the window and the
  // world exist; the scene is then built as usual. cvInitPhysics itself
  // counts here too (called before, and twice in a row, since the scene
  // starts with it).
  const Outcome control = Run(nullptr, nullptr);
  std::vector<ExportCall> all = EveryExport();
  all.push_back({"cvInitPhysics", [] { cvInitPhysics(); }, false});
  for (const ExportCall& e : all) {
    const Outcome outcome = Run(
        [&] {
          e.call();
          e.call();
        },
        nullptr);
    ExpectContained({std::string(e.name) + " twice before initialisation", nullptr, false}, control, outcome);
  }
}

}  // namespace
}  // namespace corvane::testing
