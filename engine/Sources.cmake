# The engine's sources, listed once: the library, the tests, the fuzzer and
# the benchmarks all build from these lists. Paths are relative to engine/.
#
# Everything above the platform layer: the exports, the subsystems and the
# core state. It runs on whichever backend the program links.
set(CORVANE_ENGINE_SOURCES
  interface/Exports.cpp
  physics/PhysicsScene.cpp
  physics/CrowdPolicy.cpp
  physics/ObjectTable.cpp
  physics/AxisAngleRotation.cpp
  physics/ObjectQueries.cpp
  window/RenderWindow.cpp
  window/FrameCycle.cpp
  draw/DrawingState.cpp
  draw/ShapeMeshes.cpp
  draw/ShapeDrawing.cpp
  draw/SceneDrawing.cpp
  draw/ScreenFootprint.cpp
  draw/FrameCapture.cpp
  core/EngineState.cpp
  core/CallingThreads.cpp
  core/FloatingPointState.cpp
  core/Diagnostics.cpp
  core/PortableSine.cpp)

# The PNG writer of cvSaveFrame: libpng on Linux; zlib (linked statically)
# on Windows, where the DLL needs no DLL beside the system's. With either,
# the file replacement it writes through (portable, Linux and Windows).
set(CORVANE_PNG_LIBPNG_SOURCES draw/PngFileLibpng.cpp platform/FileReplacement.cpp)
set(CORVANE_PNG_ZLIB_SOURCES draw/PngFileZlib.cpp platform/FileReplacement.cpp)

# The SDL2 backend of the platform layer, with the factory that makes it the
# backend of the build.
set(CORVANE_PLATFORM_SDL_SOURCES
  platform/PlatformSdl.cpp
  platform/SdlKeyMap.cpp
  platform/SdlX11Display.cpp
  platform/SdlBoxProcess.cpp
  platform/ThreadWatch.cpp
  platform/DialogAnswer.cpp
  platform/SdlBuildPlatform.cpp)

# The Win32 backend (the Windows build), with its factory.
set(CORVANE_PLATFORM_WIN32_SOURCES
  platform/PlatformWin32.cpp
  platform/DialogAnswer.cpp
  platform/ThreadWatch.cpp
  platform/Win32BuildPlatform.cpp)
