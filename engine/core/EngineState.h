// All state of the engine: one process-wide instance, made when the library
// is loaded and never freed. Members are grouped by the subsystem that owns
// them; every start value here is the value at load.
#pragma once

#include <ode/ode.h>

#include <cstdint>

#include "platform/Platform.h"

namespace corvane {

constexpr int kObjectCapacity = 10000;
constexpr int kGeometriesPerSlot = 3;
constexpr int kKeyCount = 256;

// The 32-bit shape code of a spawn.
enum ShapeType : std::int32_t { kShapeBox = 0, kShapeSphere = 1, kShapeCapsule = 2 };

struct Vec3f {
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
  Vec3f position;
  Vec3f rotationAxis;
  float rotationAngle = 0.0f;  // radians
  Vec3f size;
};

struct FrameClock {
  std::uint32_t frameStartTick = 0;
  std::uint32_t previousFrameTick = 0;
  std::uint32_t elapsedMs = 0;
  std::uint32_t fpsWindowStartTick = 0;
  std::int32_t framesCounted = 0;
};

struct Camera {
  Vec3f eye;
  Vec3f lookAt;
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
  } window;

  struct FrameCycle {
    std::int32_t shutdownFlag = 0;
    std::int32_t quitFlag = 0;
    platform::Message lastMessage;
    FrameClock clock;
    Camera camera;
  } frame;

  struct DrawingState {
    DrawColor color;
    std::uint32_t sphereList = 0;  // GL display-list name; 0 for none
    float invLen = 0.0f;
    float stretch = 0.0f;
    bool shadowFactorsReady = false;
    // Skipping GL calls that cannot change anything (draw/DrawState.cpp):
    // within one cvDrawObjs walk, the material already made from the same
    // colour is not set again. Off, every call is made (the tests compare).
    bool skipRedundantCalls = true;
    bool inObjectWalk = false;     // a cvDrawObjs walk is running
    bool materialKnown = false;    // the walk has set the material from materialColor
    DrawColor materialColor;
  } draw;

  // Notes on standard error about calls made out of order (core/Diagnostics.h).
  struct MisuseNotes {
    bool started = false;                // InitCorvaneEngine has been called
    std::uint32_t saidBeforeStart = 0;   // exports already noted as called before it
  } notes;
};

// The one instance.
EngineState& Engine();

// The platform backend in use (made on first use).
platform::Platform& PlatformInUse();

}  // namespace corvane
