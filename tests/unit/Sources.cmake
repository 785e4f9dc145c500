# The unit tests' sources, listed once for the Linux build and the Windows
# one (tests/windows). The thread tests need std::thread, which MinGW's
# win32 thread model lacks; they run on Linux only.
set(CORVANE_UNIT_TEST_SOURCES
  PhysicsWorldTests.cpp
  ObjectTableTests.cpp
  RefusalTests.cpp
  WorldLimitTests.cpp
  MisuseTests.cpp
  RenderWindowTests.cpp
  FrameCycleTests.cpp)
set(CORVANE_UNIT_THREAD_TEST_SOURCES
  CallingThreadTests.cpp)
