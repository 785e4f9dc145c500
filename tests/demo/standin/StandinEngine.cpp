// A recording stand-in for the engine library, for testing CV01 without a
// window. It exports the fourteen functions that CV01 calls, with the
// engine's C signatures, and writes one line per call to the file named by
// CORVANE_STANDIN_LOG: the function's name and its arguments, floats with
// nine significant digits (enough to read back the exact value).
//
// It keeps the engine's shut-down flag as the engine does: InitCorvaneEngine
// clears it, cvShutdown sets it, cvIsShutdown returns it. The engine's own
// shutdown (the user pressed Escape) is simulated by
// CORVANE_STANDIN_SHUTDOWN_AFTER: a comma-separated list of frame counts, one
// per run (per InitCorvaneEngine); in a run with a count n > 0 the engine
// shuts down at the n-th cvRender. Runs with 0 or beyond the list never shut
// down by themselves.
//
// Compiled with STANDIN_OMIT_<function> defined, the library lacks that
// function.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "CorvaneEngine.h"

namespace {

struct StandinState {
  std::FILE* log = nullptr;
  bool configured = false;
  std::vector<long> shutdownAfter;
  long runs = 0;
  long framesThisRun = 0;
  int32_t shutdownFlag = 0;
  int32_t nextSlot = 0;

  ~StandinState() {
    if (log != nullptr) {
      std::fclose(log);
    }
  }
};

StandinState& State() {
  static StandinState state;
  if (!state.configured) {
    state.configured = true;
    if (const char* path = std::getenv("CORVANE_STANDIN_LOG")) {
      state.log = std::fopen(path, "a");
    }
    if (const char* list = std::getenv("CORVANE_STANDIN_SHUTDOWN_AFTER")) {
      const std::string text = list;
      size_t start = 0;
      while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        state.shutdownAfter.push_back(std::strtol(item.c_str(), nullptr, 10));
        if (comma == std::string::npos) {
          break;
        }
        start = comma + 1;
      }
    }
  }
  return state;
}

void Record(const char* function) {
  if (std::FILE* log = State().log) {
    std::fprintf(log, "%s\n", function);
  }
}

void Record(const char* function, std::initializer_list<float> values) {
  if (std::FILE* log = State().log) {
    std::fputs(function, log);
    for (float value : values) {
      std::fprintf(log, " %.9g", static_cast<double>(value));
    }
    std::fputc('\n', log);
  }
}

void Record(const char* function, int32_t value) {
  if (std::FILE* log = State().log) {
    std::fprintf(log, "%s %d\n", function, value);
  }
}

}  // namespace

extern "C" {

#ifndef STANDIN_OMIT_InitCorvaneEngine
int32_t InitCorvaneEngine(void) {
  StandinState& state = State();
  Record("InitCorvaneEngine");
  state.runs += 1;
  state.framesThisRun = 0;
  state.shutdownFlag = 0;
  return 1;
}
#endif

#ifndef STANDIN_OMIT_cvInitPhysics
int32_t cvInitPhysics(void) {
  Record("cvInitPhysics");
  State().nextSlot = 0;
  return 1;
}
#endif

#ifndef STANDIN_OMIT_cvCreateGround
int32_t cvCreateGround(void) {
  Record("cvCreateGround");
  return 1;
}
#endif

#ifndef STANDIN_OMIT_cvSetObjPos
int32_t cvSetObjPos(float x, float y, float z) {
  Record("cvSetObjPos", {x, y, z});
  return 1;
}
#endif

#ifndef STANDIN_OMIT_cvSetObjRot
int32_t cvSetObjRot(float ax, float ay, float az, float angle) {
  Record("cvSetObjRot", {ax, ay, az, angle});
  return 1;
}
#endif

#ifndef STANDIN_OMIT_cvSetObjSize
int32_t cvSetObjSize(float sx, float sy, float sz) {
  Record("cvSetObjSize", {sx, sy, sz});
  return 1;
}
#endif

#ifndef STANDIN_OMIT_cvCreateObjEx
int32_t cvCreateObjEx(int32_t shape) {
  Record("cvCreateObjEx", shape);
  StandinState& state = State();
  const int32_t slot = state.nextSlot;
  state.nextSlot = (slot + 1) % CV_OBJECT_CAPACITY;
  return slot;
}
#endif

#ifndef STANDIN_OMIT_cvIsShutdown
int32_t cvIsShutdown(void) {
  Record("cvIsShutdown");
  return State().shutdownFlag;
}
#endif

#ifndef STANDIN_OMIT_cvBeginScene
int32_t cvBeginScene(void) {
  Record("cvBeginScene");
  return 1;
}
#endif

#ifndef STANDIN_OMIT_cvDrawGround
int32_t cvDrawGround(void) {
  Record("cvDrawGround");
  return 1;
}
#endif

#ifndef STANDIN_OMIT_cvDrawObjs
int32_t cvDrawObjs(void) {
  Record("cvDrawObjs");
  return 1;
}
#endif

#ifndef STANDIN_OMIT_cvRender
int32_t cvRender(void) {
  Record("cvRender");
  StandinState& state = State();
  state.framesThisRun += 1;
  const auto run = static_cast<size_t>(state.runs);
  if (run >= 1 && run <= state.shutdownAfter.size()) {
    const long after = state.shutdownAfter[run - 1];
    if (after > 0 && state.framesThisRun == after) {
      state.shutdownFlag = 1;
    }
  }
  return 0;
}
#endif

#ifndef STANDIN_OMIT_cvSimulationStep
int32_t cvSimulationStep(int32_t pause) {
  Record("cvSimulationStep", pause);
  return 1;
}
#endif

#ifndef STANDIN_OMIT_cvShutdown
int32_t cvShutdown(void) {
  Record("cvShutdown");
  StandinState& state = State();
  state.shutdownFlag = 1;
  if (state.log != nullptr) {
    std::fflush(state.log);
  }
  return 0;
}
#endif

}  // extern "C"
