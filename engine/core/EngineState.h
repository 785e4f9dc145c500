// All state of the engine: one process-wide instance, made when the library
// is loaded and never freed. Members are grouped by the subsystem that owns
// them (the physics groups' types are declared beside the physics, in
// physics/PhysicsScene.h and physics/ObjectTable.h, the drawing state's in
// draw/DrawingState.h); every start value is the value at load.
#pragma once

#include <ode/ode.h>

#include <cstdint>

#include "CorvaneEngine.h"
#include "core/EngineTypes.h"
#include "core/PlatformInUse.h"
#include "draw/DrawingState.h"
#include "physics/ObjectTable.h"
#include "physics/PhysicsScene.h"
#include "platform/Platform.h"

namespace corvane {

constexpr int kKeyCount = 256;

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

struct EngineState {
  // The platform backend; none until first use, then the one this build
  // links (CreateBuildPlatform) unless a test has put its double here.
  platform::Platform* platform = nullptr;

  physics::PhysicsScene physics;
  physics::ObjectTable objects;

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

  draw::DrawingState draw;

  // Notes on standard error about calls made out of order (core/Diagnostics.h).
  struct MisuseNotes {
    bool started = false;               // InitCorvaneEngine has been called
    std::uint32_t saidBeforeStart = 0;  // exports already noted as called before it
  } notes;
};

// The one instance.
EngineState& Engine();

}  // namespace corvane
