// All state of the engine: one process-wide instance, made when the library
// is loaded and never freed. Members are grouped by the subsystem that owns
// them; every start value here is the value at load.
#pragma once

#include <ode/ode.h>

#include <cstdint>

#include "CorvaneEngine.h"
#include "platform/Platform.h"

namespace corvane {

constexpr int kObjectCapacity = 10000;
static_assert(kObjectCapacity == CV_OBJECT_CAPACITY, "the table holds what the header promises");
constexpr int kGeometriesPerSlot = 3;
constexpr int kKeyCount = 256;

// The contact budget: the most contact joints one step makes between
// objects. Once a step's collision pass has made this many, it tests no
// further pairs of objects in that step (a pair that would pass the budget
// gets only the points left), and one line on standard error, at most once
// a second, names the pairs left out. Pairs with a ground plane are always
// tested, in full, so the ground holds (their joints come on top).
// No ordinary scene comes near it (the benchmark's "settled piles" row gives
// the most joints a step of the densest, 10000 boxes lying in touching
// layers). Objects spawned on top of each other overlap pairwise, and
// without a bound their joints grow with the square of their number (the
// crowding tests hold such a step's memory far below a gibibyte). The
// solver's time grows with the joints, so the budget is not much larger
// than the densest ordinary scene needs. Such a crowd
// is handled apart once it is seen (physics/CrowdPolicy.h): its pairs are
// shared out far below the budget until the objects are pushed apart.
constexpr std::int32_t kContactBudget = 100000;

// Where a world stands with objects crowded on top of each other
// (physics/CrowdPolicy.h): not crowded (every ordinary scene), crowded
// (each object gets a share of its pairs) or thinning out (every pair
// tested again, the last overlaps pushed apart gently).
enum class CrowdPhase : std::int32_t { kNone, kCrowded, kThinning };

// The 32-bit shape code of a spawn.
enum ShapeType : std::int32_t { kShapeBox = 0, kShapeSphere = 1, kShapeCapsule = 2 };
static_assert(int{kShapeBox} == int{CV_SHAPE_BOX} && int{kShapeSphere} == int{CV_SHAPE_SPHERE} &&
                  int{kShapeCapsule} == int{CV_SHAPE_CAPSULE},
              "shape codes as the header gives them");

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// One object: a body and up to three geometries (a spawn fills only the first).
struct ObjectSlot {
  dBodyID body = nullptr;
  dGeomID geometry[kGeometriesPerSlot] = {nullptr, nullptr, nullptr};
};

// The pending values used by cvCreateObjEx.
struct SpawnParams {
  Vec3 position;
  Vec3 rotationAxis;
  float rotationAngle = 0.0f;  // radians
  Vec3 size;
};

struct FrameClock {
  std::uint32_t frameStartTick = 0;
  std::uint32_t previousFrameTick = 0;
  std::uint32_t elapsedMs = 0;
  std::uint32_t fpsWindowStartTick = 0;
  std::int32_t framesCounted = 0;
};

struct Camera {
  Vec3 eye;
  Vec3 lookAt;
  Vec3 up{0.0f, -1.0f, 0.0f};  // the view's up vector (cvSetCameraUp)
};

struct DrawColor {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 0.0f;
};

struct EngineState {
  // The platform backend; none until first use, then the one this build
  // links (CreateBuildPlatform) unless a test has put its double here.
  platform::Platform* platform = nullptr;

  struct PhysicsScene {
    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID contactGroup = nullptr;
    bool reportHooksInstalled = false;
    // The export calling into the physics library, named in the line that a
    // failed allocation of the library writes.
    const char* callingExport = "CorvaneEngine";
    // The contact budget (physics/PhysicsScene.h): joints made and pairs
    // left untested by the collision pass of the current step, and when the
    // last note about a clipped step went out (monotonic nanoseconds; -1
    // for never).
    std::int32_t contactBudget = kContactBudget;  // tests may lower it
    std::int32_t contactsThisStep = 0;
    std::int64_t clippedPairsThisStep = 0;
    std::int64_t lastClipNoteNs = -1;
    // A force has been added since the last step advanced the world: only
    // then are the pending forces checked before the step.
    bool forcesPending = false;
    // Ground planes added to the current world.
    std::int32_t groundPlanes = 0;
    // Whether a body stopped, or forces scaled down, in this world has been said.
    bool runawayNoted = false;
    // Every slot's position and quaternion (w, x, y, z) as the current step
    // found them: where a body that the step could not carry is put back.
    dReal poseBeforeStep[kObjectCapacity][7] = {};

    // The crowd policy's counts (physics/CrowdPolicy.h): the collision
    // passes made in this world, pairs of objects met (in all and by each
    // object's slot) and contacts between objects deeper than an overlap
    // the policy lets pass, in the current pass and the one before, and
    // the joints each object got in the current pass while crowded.
    struct Crowd {
      CrowdPhase phase = CrowdPhase::kNone;
      std::uint32_t passes = 0;
      std::uint32_t thinningSince = 0;  // the pass that began thinning out
      std::int64_t pairsThisStep = 0;
      std::int64_t pairsLastStep = 0;
      std::int64_t deepThisStep = 0;
      std::int64_t deepLastStep = 0;
      std::int64_t clippedLastStep = 0;
      std::int32_t pairsOfObject[2][kObjectCapacity] = {};  // [passes % 2]: this pass's; the other: the last
      std::int32_t jointsOfObject[kObjectCapacity] = {};
    } crowd;
  } physics;

  struct ObjectTable {
    ObjectSlot slots[kObjectCapacity];
    std::int32_t fillCount = 0;
    std::int32_t recycleCursor = 0;
    float density = 0.5f;
    SpawnParams spawn;
  } objects;

  struct RenderWindow {
    platform::Handle instance = platform::kNone;
    platform::Handle window = platform::kNone;
    platform::Handle deviceContext = platform::kNone;
    platform::Handle renderContext = platform::kNone;
    bool fullscreenMode = true;
    std::uint8_t keyDown[kKeyCount] = {};
    platform::PixelFormatRequest pixelFormat;
    bool pixelFormatFilled = false;
    // The class "OpenGL" was unregistered by a teardown and not registered
    // since: a later teardown (cvShutdown's after an opening that failed and
    // took itself down) has no class to unregister and says nothing of it.
    bool classUnregistered = false;
  } window;

  struct FrameCycle {
    std::int32_t shutdownFlag = 0;
    std::int32_t quitFlag = 0;
    platform::Message lastMessage;
    FrameClock clock;
    Camera camera;
    // Between cvBeginScene and cvRender: the back buffer holds the frame
    // being drawn, which cvReadFrame and cvSaveFrame read.
    bool frameOpen = false;
  } frame;

  struct DrawingState {
    DrawColor color;
    std::uint32_t sphereList = 0;  // GL display-list name; 0 for none
    float invLen = 0.0f;
    float stretch = 0.0f;
    bool shadowFactorsReady = false;
  } draw;

  // Notes on standard error about calls made out of order (core/Diagnostics.h).
  struct MisuseNotes {
    bool started = false;               // InitCorvaneEngine has been called
    std::uint32_t saidBeforeStart = 0;  // exports already noted as called before it
  } notes;
};

// The one instance.
EngineState& Engine();

// The platform backend in use (made on first use).
platform::Platform& PlatformInUse();

}  // namespace corvane
