// No C++ exception leaves an export. The physics library allocates some of
// its arrays with new (a body's auto-disable buffers, at every spawn), past
// the engine's allocator, and the platform layer keeps its records in
// standard containers: when memory runs out there, the export ends the
// process with one line naming itself, as the header promises, instead of
// letting std::bad_alloc unwind into a C, Python or Delphi caller (where the
// C++ runtime of a Windows DLL turns it into terminate()).
//
// This program's operator new fails on demand: from the moment a case arms
// it, every allocation through new throws std::bad_alloc.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "CorvaneEngine.h"
#include "EngineFixture.h"

namespace {
std::atomic<bool> gNewFails{false};

void* Allocate(std::size_t size) {
  if (gNewFails.load()) throw std::bad_alloc();
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return gNewFails.load() ? nullptr : std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return gNewFails.load() ? nullptr : std::malloc(size != 0 ? size : 1);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace corvane::testing {
namespace {

// How the process ends after the line: abort, or on Windows exit code 3.
bool EndedAsPromised(int status) {
#if defined(_WIN32)
  return ::testing::ExitedWithCode(3)(status);
#else
  return ::testing::KilledBySignal(SIGABRT)(status);
#endif
}

struct FailingCase {
  const char* name;
  const char* where;              // what allocates with new in the call
  std::function<void()> prepare;  // before new fails
  std::function<void()> call;     // the export that runs out of memory
};

void World() {
  cvInitPhysics();
  cvCreateGround();
  cvSetObjSize(1.0f, 0.5f, 0.25f);
}

const FailingCase kCases[] = {
    {"cvCreateObjEx", "the physics library's new in dBodyCreate", World, [] { cvCreateObjEx(CV_SHAPE_BOX); }},
    {"cvCreateObj", "the physics library's new in dBodyCreate", World,
     [] { cvCreateObj(CV_SHAPE_CAPSULE, 0, 0, 2, 0, 0, 1, 0, 0.5f, 1, 0); }},
    {"InitCorvaneEngine", "the platform layer's records", [] {}, [] { InitCorvaneEngine(); }},
};

using ExportBarrierDeathTest = EngineFixture;

TEST_F(ExportBarrierDeathTest, OutOfMemoryInsideAnExportEndsTheProcessWithOneLineNamingIt) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  for (const FailingCase& c : kCases) {
    EXPECT_EXIT(
        {
          StdoutOf([&] {
            c.prepare();
            gNewFails.store(true);
            c.call();
            gNewFails.store(false);
          });
          std::fprintf(stderr, "returned\n");
          std::exit(0);
        },
        EndedAsPromised, std::string(c.name) + ": out of memory; ending the process")
        << c.name << ": " << c.where;
  }
}

}  // namespace
}  // namespace corvane::testing
