// libFuzzer target: each input is a sequence of calls of the 24 exports,
// with platform events and faults between them, run against a fresh engine
// on the scripted platform (headless: GL calls find no current context).
//
// Input format, read front to back until it runs out: one byte picks the
// operation (modulo 29: the 24 exports in ordinal order, then a platform
// event, a platform fault switched on or off, the clock moved on, many
// spawns at once, a run of world steps), then its arguments follow. A float
// argument is one tag byte: below 0xA0 it picks a value from a table of hard
// cases, otherwise four raw bytes follow, least significant first, taken as
// the float's 32-bit pattern (NaN payloads, infinities, denormals and
// extremes all occur). An integer argument likewise: a tag below 0xC0 picks
// from -1, 10000, INT_MIN, INT_MAX and the like, otherwise four raw bytes.
// tests/fuzz/make_seeds.py writes inputs in this format.
//
// After every operation the invariants of WorldInvariants.h are checked, and
// every call that is not about an object must leave every object exactly as
// it was (a force only changes its own slot, a spawn only the slot it
// returns). A broken invariant ends the process through abort(), which
// libFuzzer reports as a crash with the input that caused it.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineReset.h"
#include "ScriptedPlatform.h"
#include "WorldInvariants.h"
#include "core/EngineState.h"

namespace {

using corvane::Engine;
using corvane::testing::ScriptedPlatform;
namespace hardening = corvane::hardening;
namespace platform = corvane::platform;

// At most this many operations per input, so that one input stays quick.
constexpr int kMaxOperations = 256;
// At most this much work per input (spawns, the objects of every world step,
// a quarter of them for every check): a full table costs 11000 to fill and
// 10000 a step, so that one input stays within a second or two.
constexpr long kWorkPerInput = 100000;

constexpr hardening::AllowedChange kNothing{};

float FloatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// clang-format off
const float kHardFloats[] = {
    0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 0.2f, 10.25f, 100.0f, 1e3f, 1e6f, -1e6f, 1e-3f, 1e-6f, 1e-30f,
    1e-45f,                                     // the smallest denormal
    std::numeric_limits<float>::min(),          // the smallest normal
    std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1e38f, -1e38f, 1e19f, 1e-19f, 1e10f,
    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
    FloatFromBits(0x7FC00000u),  // quiet NaN
    FloatFromBits(0xFFC00000u),  // negative quiet NaN
    FloatFromBits(0x7F800001u),  // signalling NaN
    FloatFromBits(0x7FA12345u),  // NaN with a payload
    3.1415927f, 6.2831855f, 0.001f, 1000.0f, 5.0f, 0.1f,
    // Where single precision runs out: denormals, the floats past which
    // integers are no longer exact (2^24 to 2^26), tiny solids at the default
    // density, huge solids, densities and forces, and axes whose squared
    // length leaves the range of floats.
    1e-40f, FloatFromBits(0x00400000u), 1e-38f, 16777216.0f, 16777218.0f, 33554432.0f, 33554436.0f, 67108864.0f,
    2097152.0f, 0.002f, 0.003f, 0.004f, 0.005f, 0.01f, 2e4f, 3e4f, 1e5f, 1e9f, 1e12f, 1e17f, 2e19f, 1e-20f,
    1.0001e6f, 1e8f, 3.4e7f,
};
// clang-format on

const std::int32_t kHardInts[] = {0, 1, 2, 3, -1, -2, 4, 9999, 10000, 10001, INT_MIN, INT_MAX, 5000, 255, 256};

const char* const kFailableOperations[] = {
    "RegisterClass", "UnregisterClass", "ChangeDisplaySettings", "CreateWindowEx", "DestroyWindow",
    "GetDC",         "ReleaseDC",       "ChoosePixelFormat",     "SetPixelFormat", "CreateGlContext",
    "MakeCurrent",   "MakeCurrentNone", "DeleteGlContext",
};

// Reads the input front to back; past its end every byte reads as 0.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return next_ >= size_; }
  std::uint8_t Byte() { return next_ < size_ ? data_[next_++] : 0; }
  std::uint32_t Bits32() {
    std::uint32_t bits = 0;
    for (int shift = 0; shift < 32; shift += 8) bits |= static_cast<std::uint32_t>(Byte()) << shift;
    return bits;
  }
  float Float() {
    const std::uint8_t tag = Byte();
    if (tag < 0xA0) return kHardFloats[tag % std::size(kHardFloats)];
    return FloatFromBits(Bits32());
  }
  std::int32_t Int() {
    const std::uint8_t tag = Byte();
    if (tag < 0xC0) return kHardInts[tag % std::size(kHardInts)];
    return static_cast<std::int32_t>(Bits32());
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

[[noreturn]] void Broken(int operation, const std::string& what) {
  std::fprintf(stderr, "invariant broken after operation %d: %s\n", operation, what.c_str());
  std::fflush(stderr);
  std::abort();
}

struct Fuzzer {
  std::unique_ptr<ScriptedPlatform> os;
  // Once the platform has refused to release a window or context, what it
  // kept is its own.
  bool releasesRefused = false;
  // Spawns and object-steps done for this input.
  long work = 0;

  void Step(std::int32_t pause) {
    work += Engine().objects.fillCount + 1;
    cvSimulationStep(pause);
  }

  // The state of every object before and after one operation.
  std::vector<hardening::BodyState> before;
  std::vector<hardening::BodyState> after;

  void Reset() {
    auto fresh = std::make_unique<ScriptedPlatform>();
    corvane::testing::ResetEngine(fresh.get());
    os = std::move(fresh);
    releasesRefused = false;
    work = 0;
  }

  // The platform's record grows with every call; only its model matters.
  void TrimRecord() {
    os->calls.clear();
    os->boxes.clear();
  }

  // Runs one operation; says what it may change in the table (nullopt:
  // anything, as a world step does).
  std::optional<hardening::AllowedChange> Run(int operation, Input& in) {
    switch (operation) {
      case 0:
        os->answers.push_back((in.Byte() & 1) != 0 ? platform::IDYES : platform::IDNO);
        InitCorvaneEngine();
        return kNothing;
      case 1: cvSetObjPosx(in.Float()); return kNothing;
      case 2: cvShutdown(); return kNothing;
      case 3: cvRender(); return kNothing;
      case 4: cvBeginScene(); return kNothing;
      case 5: {
        std::int32_t v[7];
        for (std::int32_t& x : v) x = in.Int();
        if (cvCreateBox(v[0], v[1], v[2], v[3], v[4], v[5], v[6]) != 1) Broken(operation, "cvCreateBox not 1");
        return kNothing;
      }
      case 6: {
        const std::int32_t shape = in.Int();
        float f[10];
        for (float& x : f) x = in.Float();
        return Spawned(operation, cvCreateObj(shape, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]));
      }
      case 7: Step(in.Int()); return std::nullopt;
      case 8: cvInitPhysics(); return std::nullopt;
      case 9: cvDrawObjs(); return kNothing;
      case 10: {
        const float x = in.Float(), y = in.Float(), z = in.Float();
        cvSetCameraPos(x, y, z);
        return kNothing;
      }
      case 11: {
        const float x = in.Float(), y = in.Float(), z = in.Float();
        cvSetCameraLookAt(x, y, z);
        return kNothing;
      }
      case 12: {
        const float x = in.Float(), y = in.Float(), z = in.Float();
        cvIncCameraPos(x, y, z);
        return kNothing;
      }
      case 13: cvDrawGround(); return kNothing;
      case 14: {
        const std::int32_t index = in.Int();
        const float x = in.Float(), y = in.Float(), z = in.Float();
        cvAddForce(index, x, y, z);
        return hardening::AllowedChange{index >= 0 && index < corvane::kObjectCapacity ? index : -1, false};
      }
      case 15: {
        const float r = in.Float(), g = in.Float(), b = in.Float();
        cvDSetColor(r, g, b);
        return kNothing;
      }
      case 16: {
        const std::int32_t flag = cvIsShutdown();
        if (flag != 0 && flag != 1) Broken(operation, "cvIsShutdown neither 0 nor 1");
        return kNothing;
      }
      case 17: {
        const float x = in.Float(), y = in.Float(), z = in.Float();
        cvSetObjPos(x, y, z);
        return kNothing;
      }
      case 18: {
        const float x = in.Float(), y = in.Float(), z = in.Float(), a = in.Float();
        cvSetObjRot(x, y, z, a);
        return kNothing;
      }
      case 19: {
        const float x = in.Float(), y = in.Float(), z = in.Float();
        cvSetObjSize(x, y, z);
        return kNothing;
      }
      case 20: return Spawned(operation, cvCreateObjEx(in.Int()));
      case 21: cvCreateGround(); return kNothing;
      case 22: cvSetDensity(in.Float()); return kNothing;
      case 23: {
        const std::int32_t ignored = in.Int();
        const float x = in.Float(), y = in.Float(), z = in.Float();
        cvAddForcex(ignored, x, y, z);
        return hardening::AllowedChange{1, false};
      }
      case 24: PostEvent(in); return kNothing;
      case 25: {
        const char* name = kFailableOperations[in.Byte() % std::size(kFailableOperations)];
        if (os->failing.count(name) != 0) {
          os->failing.erase(name);
        } else {
          os->failing.insert(name);
          const std::string failed = name;
          releasesRefused =
              releasesRefused || failed == "DestroyWindow" || failed == "ReleaseDC" || failed == "DeleteGlContext";
        }
        return kNothing;
      }
      case 26: os->ticks += static_cast<std::uint32_t>(in.Int()); return kNothing;
      case 27:
        // Many valid spawns at once: the table fills and recycles.
        return SpawnMany(in.Byte(), in.Byte());
      default: {
        // A run of world steps: a poisoned body shows within a few.
        const int steps = 1 + in.Byte() % 32;
        for (int i = 0; i < steps; ++i) Step(0);
        return std::nullopt;
      }
    }
  }

  hardening::AllowedChange Spawned(int operation, std::int32_t result) {
    if (result != -1 && (result < 0 || result >= corvane::kObjectCapacity)) {
      Broken(operation, "a spawn returned " + std::to_string(result));
    }
    return hardening::AllowedChange{result, result != -1};
  }

  std::optional<hardening::AllowedChange> SpawnMany(std::uint8_t shapeByte, std::uint8_t countByte) {
    // 0xFF fills the table and recycles part of it (slow: kept rare);
    // anything else spawns a few.
    const int count = countByte == 0xFF ? corvane::kObjectCapacity + 1000 : 1 + countByte % 16;
    work += count;
    for (int i = 0; i < count; ++i) {
      const float x = static_cast<float>(i % 100) * 3.0f;
      const float y = static_cast<float>((i / 100) % 100) * 3.0f;
      cvCreateObj((shapeByte + i) % 3, x, y, 1.0f, 0.0f, 0.0f, 1.0f, 0.3f, 0.5f, 0.4f, 0.3f);
    }
    return std::nullopt;
  }

  void PostEvent(Input& in) {
    const platform::Handle window = os->LiveWindow();
    switch (in.Byte() % 6) {
      case 0:
        os->Post(window, platform::WM_KEYDOWN, (in.Byte() & 1) != 0 ? platform::VK_F1 : platform::VK_ESCAPE);
        break;
      case 1: os->Post(window, platform::WM_KEYUP, (in.Byte() & 1) != 0 ? platform::VK_F1 : platform::VK_ESCAPE); break;
      case 2: os->Post(window, platform::WM_CLOSE); break;
      case 3: os->Post(window, platform::WM_SIZE, 0, static_cast<std::intptr_t>(in.Int())); break;
      case 4:
        os->Post(window, platform::WM_KEYDOWN, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(in.Int())));
        break;
      default:
        os->Post(window, platform::WM_SYSCOMMAND, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(in.Int())));
        break;
    }
  }
};

Fuzzer* TheFuzzer() {
  static Fuzzer* fuzzer = new Fuzzer;
  return fuzzer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzzer& fuzzer = *TheFuzzer();
  fuzzer.Reset();
  Input in(data, size);
  for (int done = 0; done < kMaxOperations && !in.Empty() && fuzzer.work < kWorkPerInput; ++done) {
    const int operation = in.Byte() % 29;
    hardening::SnapshotBodies(fuzzer.before);
    const std::optional<hardening::AllowedChange> allowed = fuzzer.Run(operation, in);
    fuzzer.TrimRecord();
    std::string fault = hardening::CheckWorld();
    if (fault.empty()) fault = hardening::CheckWindow(*fuzzer.os, fuzzer.releasesRefused);
    if (fault.empty() && allowed.has_value()) {
      hardening::SnapshotBodies(fuzzer.after);
      fault = hardening::CompareUntouched(fuzzer.before, fuzzer.after, *allowed);
    }
    if (!fault.empty()) Broken(operation, fault);
    // The checks themselves cost about a quarter of a step.
    fuzzer.work += Engine().objects.fillCount / 4;
  }
  // Everything the input made is released, so that a leak shows at once.
  corvane::testing::ResetEngine(nullptr);
  fuzzer.os.reset();
  return 0;
}
