// The run-time binding, in this process: nothing is loaded before the first
// call, functions are found by name and called with their exact arguments,
// and a missing library or function fails the call with a report that names
// both, every time it is called.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "EngineBinding.h"
#include "EngineCallLog.h"
#include "StandinRun.h"

namespace cv01::test {

using namespace corvane::testing;
namespace {

bool Loaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) {
    dlclose(handle);  // drops only the reference just taken
  }
  return handle != nullptr;
}

TEST(EngineBinding, LoadsAtTheFirstCallAndResolvesEachFunctionByName) {
  const TempDir scratch;
  const std::string log = scratch.Path() + "/calls.log";
  ASSERT_EQ(setenv("CORVANE_STANDIN_LOG", log.c_str(), 1), 0);
  const std::string library = StandinDir("no-cvIsShutdown") + "/libCorvaneEngine.so";

  EngineBinding engine(library);
  EXPECT_FALSE(Loaded(library)) << "the binding must load nothing before its first call";
  EXPECT_EQ(engine.InitCorvaneEngine(), 1);
  EXPECT_TRUE(Loaded(library));

  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      engine.cvIsShutdown();
      ADD_FAILURE() << "cvIsShutdown is not in the library";
    } catch (const EngineCallError& error) {
      EXPECT_EQ(error.Function(), "cvIsShutdown");
      const std::string message = error.what();
      EXPECT_NE(message.find("cvIsShutdown"), std::string::npos) << message;
      EXPECT_NE(message.find("libCorvaneEngine.so"), std::string::npos) << message;
    }
  }

  // Every argument arrives as passed; the slot comes back as the result.
  EXPECT_EQ(engine.cvSetObjPos(0.1F, -2.5F, 10.25F), 1);
  EXPECT_EQ(engine.cvSetObjRot(0.125F, 0.7F, 1e-7F, 359.99F), 1);
  EXPECT_EQ(engine.cvSetObjSize(0.999999940F, 0.2F, 3.0F), 1);
  EXPECT_EQ(engine.cvCreateObjEx(0), 0);
  EXPECT_EQ(engine.cvCreateObjEx(0), 1);
  EXPECT_EQ(engine.cvSimulationStep(7), 1);
  engine.cvShutdown();  // the stand-in writes its log out here

  std::string error;
  const std::vector<EngineCall> calls = ReadCallLog(log, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(CallNames(calls),
            "InitCorvaneEngine cvSetObjPos cvSetObjRot cvSetObjSize cvCreateObjEx cvCreateObjEx cvSimulationStep "
            "cvShutdown");
  EXPECT_EQ(calls[1].reals, (std::array<float, 4>{0.1F, -2.5F, 10.25F, 0.0F}));
  EXPECT_EQ(calls[2].reals, (std::array<float, 4>{0.125F, 0.7F, 1e-7F, 359.99F}));
  EXPECT_EQ(calls[3].reals, (std::array<float, 4>{0.999999940F, 0.2F, 3.0F, 0.0F}));
  EXPECT_EQ(calls[4].integer, 0);
  EXPECT_EQ(calls[6].integer, 7);
  unsetenv("CORVANE_STANDIN_LOG");
}

TEST(EngineBinding, MissingLibraryFailsEveryCallNamingTheLibraryAndTheFunction) {
  EngineBinding engine("libCorvaneEngine.so.missing-for-test");
  for (const auto& [name, call] : std::vector<std::pair<std::string, std::function<void()>>>{
           {"InitCorvaneEngine", [&] { engine.InitCorvaneEngine(); }},
           {"cvRender", [&] { engine.cvRender(); }},
           {"InitCorvaneEngine", [&] { engine.InitCorvaneEngine(); }},
       }) {
    try {
      call();
      ADD_FAILURE() << name << " was called without a library";
    } catch (const EngineCallError& error) {
      EXPECT_EQ(error.Function(), name);
      EXPECT_NE(std::string(error.what()).find("libCorvaneEngine.so.missing-for-test"), std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace cv01::test
