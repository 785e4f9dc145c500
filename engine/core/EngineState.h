// The engine's state: one process-wide instance, made when the library is
// loaded and never freed, composed of the groups of state that the
// subsystems own. Each group's type is declared, data only, beside its
// owner (physics/PhysicsScene.h, physics/ObjectTable.h,
// window/RenderWindow.h, window/FrameCycle.h, draw/DrawingState.h,
// core/Diagnostics.h); every start value there is the value at load.
//
// These includes are the one place where core names the subsystems above
// it: core composes their groups into the one instance and calls nothing
// of them. The state is looked up once, at the exports
// (interface/Exports.cpp), which hand each subsystem function exactly the
// groups it uses; below them only the callbacks that come with no caller's
// state (the physics library's allocator, the window procedure) and the
// platform lookup reach the instance.
//
// Not all of the engine's mutable state is here. Kept apart on purpose:
// - the calling-thread gate and each thread's refusal record
//   (core/CallingThreads.cpp, core/Diagnostics.cpp): they must work before
//   and apart from the engine's state, and per thread;
// - the trace's destination (core/Diagnostics.cpp): CORVANE_TRACE_FILE or
//   cvSetTraceFile, which belong to the process's output rather than to the
//   engine;
// - the SDL backend's X11 error handlers and box-process bookkeeping
//   (platform/SdlX11Display.cpp, platform/SdlBoxProcess.cpp): handlers of
//   the X library and of signals, process-wide.
#pragma once

#include "core/Diagnostics.h"
#include "core/PlatformInUse.h"
#include "draw/DrawingState.h"
#include "physics/ObjectTable.h"
#include "physics/PhysicsScene.h"
#include "platform/Platform.h"
#include "window/FrameCycle.h"
#include "window/RenderWindow.h"

namespace corvane {

struct EngineState {
  // The platform backend; none until first use, then the one this build
  // links (CreateBuildPlatform) unless a test has put its double here.
  platform::Platform* platform = nullptr;

  physics::PhysicsScene physics;
  physics::ObjectTable objects;
  window::RenderWindow window;
  window::FrameCycle frame;
  draw::DrawingState draw;
  MisuseNotes notes;
};

// The one instance.
EngineState& Engine();

}  // namespace corvane
