# The unit tests' sources, listed once for the Linux build and the Windows
# one (tests/windows). The thread tests need std::thread, which MinGW's
# win32 thread model lacks; they run on Linux only. FloatingPointTests
# replays the demo's schedule: it needs the demo's generator and the
# benchmarks' copy of the schedule (CORVANE_UNIT_TEST_SHARED_SOURCES and
# _INCLUDES, relative to the project).
set(CORVANE_UNIT_TEST_SOURCES
  PhysicsWorldTests.cpp
  ObjectTableTests.cpp
  PortableSineTests.cpp
  RefusalTests.cpp
  WorldLimitTests.cpp
  MisuseTests.cpp
  RenderWindowTests.cpp
  FrameCycleTests.cpp
  FloatingPointTests.cpp
  ExportBarrierTests.cpp
  ReadBackTests.cpp)
set(CORVANE_UNIT_THREAD_TEST_SOURCES
  CallingThreadTests.cpp)
set(CORVANE_UNIT_TEST_SHARED_SOURCES demo/UniformRandom.cpp)
set(CORVANE_UNIT_TEST_SHARED_INCLUDES demo bench)
