// libFuzzer target: each input is a sequence of calls of every export, with
// platform events and faults between them, run against a fresh engine on the
// scripted platform (headless: GL calls find no current context).
//
// Input format, read front to back until it runs out. An input whose first
// byte is 0xF7 is of the second form: then each operation is one byte,
// taken modulo 43: the exports by ordinal (0 is ordinal 1, ... 36 is
// ordinal 37, from the interface's table interface/ExportTable.h), then a
// platform event, a platform fault switched on or off, the clock moved on,
// many spawns at once, a run of world steps, a few spawns of shapes of
// extreme but valid sizes near the ground. Any other input is of the first
// form, which the kept regression inputs are written in: each operation one
// byte modulo 29, the 24 exports by ordinal, then the first five of those.
// Arguments follow their operation, by type. A float argument is one tag
// byte: below 0xA0 it picks a value from a table of hard cases,
// otherwise four raw bytes follow, least significant first, taken as the
// float's 32-bit pattern (NaN payloads, infinities, denormals and extremes
// all occur). An integer argument likewise: a tag below 0xC0 picks from -1,
// 10000, INT_MIN, INT_MAX and the like, otherwise four raw bytes. A buffer
// is one byte that picks none (null), an empty one, a short one, one just
// as large as the call needs, or a large one; a capacity one byte that
// picks the buffer's true size, zero, a negative one, or (for a large
// buffer) INT_MAX; a path one byte that picks none, "", a new file, the same
// file again, a folder, a file in a missing folder, a name too long, a
// symbolic link. InitCorvaneEngine first reads the answer to its question.
// tests/fuzz/make_seeds.py writes inputs of the second form.
//
// After every operation the invariants of WorldInvariants.h are checked, and
// every call that is not about an object must leave every object exactly as
// it was (a force only changes its own slot, a spawn only the slot it
// returns). What a read-back hands out must be finite, within the world and
// a unit quaternion, after every step as well. A broken invariant ends the
// process through abort(), which libFuzzer reports as a crash with the
// input that caused it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "CorvaneEngine.h"
#include "EngineReset.h"
#include "ScriptedPlatform.h"
#include "WorldInvariants.h"
#include "core/EngineState.h"
#include "interface/ExportTable.h"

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

// The operations besides the exports, after them: the first five in both
// forms of input, the last in the second form only.
enum Special { kPostEvent, kFault, kClock, kSpawnMany, kSteps, kSpawnShapes, kSpecials };
constexpr int kFirstFormSpecials = kSpawnShapes;

// The sizes kSpawnShapes picks from: every one within the limits, the
// extremes among them as likely as the ordinary ones.
const float kValidSizes[] = {0.01f, 0.02f, 0.05f, 0.1f,  0.2f,   0.5f,   1.0f,
                             2.0f,  5.0f,  10.0f, 50.0f, 100.0f, 500.0f, 1000.0f};
constexpr std::uint8_t kSecondForm = 0xF7;
constexpr int kFirstFormExports = 24;

// The buffers of one call (freed after it) and their sizes.
class Buffers {
 public:
  // A buffer for `count` elements ("7", or "capacity": as many as the
  // capacity argument after it says): none, empty, short, just as large as
  // the call needs, or large.
  template <typename T>
  T* Take(Input& in, const char* count) {
    const bool fixed = std::strcmp(count, "capacity") != 0;
    const std::uint8_t choice = in.Byte();
    large_ = false;
    std::size_t elements = 0;
    if (fixed) {
      if ((choice & 1) == 0) return Null<T>();
      elements = static_cast<std::size_t>(std::atoi(count));
    } else {
      switch (choice % 5) {
        case 0: return Null<T>();
        case 1: elements = 0; break;
        case 2: elements = 1 + in.Byte() % 16; break;
        case 3: elements = Needed<T>(in); break;
        default:
          elements = Largest<T>();
          large_ = true;
          break;
      }
    }
    elements_ = static_cast<std::int32_t>(elements);
    // Exactly as many elements as said, so that AddressSanitizer sees a
    // write past the end (new T[0] is a block of its own too).
    std::shared_ptr<T> block(new T[elements](), std::default_delete<T[]>());
    held_.push_back(block);
    return block.get();
  }

  // The capacity that goes with the buffer before it: its true size, zero,
  // a negative one, or INT_MAX for a large buffer (which holds whatever the
  // engine can write).
  std::int32_t Capacity(Input& in) {
    switch (in.Byte() % 4) {
      case 0: return elements_;
      case 1: return 0;
      case 2: return (in.Byte() & 1) != 0 ? -1 : INT_MIN;
      default: return large_ ? INT_MAX : elements_;
    }
  }

  void Clear() {
    held_.clear();
    elements_ = 0;
    large_ = false;
  }

 private:
  template <typename T>
  T* Null() {
    elements_ = 0;
    return nullptr;
  }
  template <typename T>
  static std::size_t Needed(Input& in) {
    if constexpr (std::is_same_v<T, CvObjRecord>) {
      return static_cast<std::size_t>(Engine().objects.fillCount);
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
      const std::int64_t bytes = std::int64_t{cvGetFrameWidth()} * cvGetFrameHeight() * 3;
      return bytes > 0 && bytes <= std::int64_t{Largest<T>()} ? static_cast<std::size_t>(bytes) : 0;
    } else if constexpr (std::is_same_v<T, float>) {
      // Floats by the capacity: three sizes an object (cvGetAllSizes).
      return 3 * static_cast<std::size_t>(Engine().objects.fillCount);
    } else {
      return 1 + in.Byte();
    }
  }
  // Room for whatever the engine can write into a buffer of T.
  template <typename T>
  static constexpr std::size_t Largest() {
    if constexpr (std::is_same_v<T, CvObjRecord>) return corvane::kObjectCapacity;
    if constexpr (std::is_same_v<T, std::uint8_t>) return 2048 * 2048 * 3;
    if constexpr (std::is_same_v<T, float>) return 3 * std::size_t{corvane::kObjectCapacity};
    return 4096;
  }

  std::vector<std::shared_ptr<void>> held_;
  std::int32_t elements_ = 0;
  bool large_ = false;
};

// The paths cvSaveFrame is given, in a folder of this process's own.
class Paths {
 public:
  const char* Pick(Input& in) {
    if (folder_.empty()) Make();
    switch (in.Byte() % 8) {
      case 0: return nullptr;
      case 1: return "";
      case 2: last_ = folder_ + "/frame" + std::to_string(++made_) + ".png"; break;
      case 3: last_ = folder_ + "/frame" + std::to_string(made_) + ".png"; break;
      case 4: last_ = folder_; break;
      case 5: last_ = folder_ + "/missing/frame.png"; break;
      case 6: last_ = folder_ + "/" + std::string(5000, 'f') + ".png"; break;
      default: last_ = folder_ + "/link.png"; break;
    }
    return last_.c_str();
  }

 private:
  void Make() {
    char name[] = "/tmp/corvane-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) Broken(-1, "cannot make a folder for the frame files");
    folder_ = name;
    static std::string made;
    made = folder_;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    const std::string target = folder_ + "/target.txt";
    if (FILE* file = std::fopen(target.c_str(), "w")) {
      std::fputs("not a frame\n", file);
      std::fclose(file);
    }
    if (symlink(target.c_str(), (folder_ + "/link.png").c_str()) != 0) Broken(-1, "cannot make a link");
  }
  std::string folder_;
  std::string last_;
  int made_ = 0;
};

// Whether the function pointers A and B are the same export.
template <auto A, auto B>
constexpr bool Is() {
  if constexpr (std::is_same_v<decltype(A), decltype(B)>) {
    return A == B;
  } else {
    return false;
  }
}

using hardening::AllFinite;
using hardening::ReadBackPoseFault;

// The ordinal of an export, from the interface's table.
#define CORVANE_ORDINAL_CASE(ordinal, name, ...) \
  if (std::string_view(#name) == exportName) return ordinal;
constexpr int OrdinalOf(std::string_view exportName) {
  CORVANE_EXPORTS(CORVANE_ORDINAL_CASE)
  return 0;
}
#undef CORVANE_ORDINAL_CASE
constexpr int kStepOrdinal = OrdinalOf("cvSimulationStep");
constexpr int kSpawnOrdinal = OrdinalOf("cvCreateObj");
static_assert(kStepOrdinal != 0 && kSpawnOrdinal != 0, "both exports are in the table");

// What the run reached, over all its inputs, as one line: written to the
// file that CORVANE_FUZZ_FIGURES names (libFuzzer closes the target's
// standard error), every few seconds and at the end, so that a run that
// ends in a crash says how far it came; to standard error without it.
struct Figures {
  long long inputs = 0;
  long long calls = 0;  // export calls, the fuzzer's own spawns and steps included
  long long callsByOrdinal[CORVANE_EXPORT_COUNT + 1] = {};
  long long steps = 0;        // world steps that were not paused
  long long objectSteps = 0;  // objects in the world, summed over those steps
  long long spawned = 0;      // spawns accepted
  int mostObjects = 0;        // the most objects in the world at once

  void Print() const {
    int reached = 0;
    for (int ordinal = 1; ordinal <= CORVANE_EXPORT_COUNT; ++ordinal) reached += callsByOrdinal[ordinal] > 0 ? 1 : 0;
    const char* path = std::getenv("CORVANE_FUZZ_FIGURES");
    FILE* out = path != nullptr ? std::fopen(path, "w") : stderr;
    if (out == nullptr) return;
    std::fprintf(out,
                 "fuzz figures: %lld inputs, %lld calls (%d of the %d exports called), %lld world steps, %lld "
                 "object-steps, %lld objects spawned, at most %d at once\n",
                 inputs, calls, reached, CORVANE_EXPORT_COUNT, steps, objectSteps, spawned, mostObjects);
    if (out != stderr) std::fclose(out);
  }
  // Writes the line when a few seconds have passed since it was last written.
  void PrintNowAndThen() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPrinted < std::chrono::seconds(5)) return;
    lastPrinted = now;
    Print();
  }
  std::chrono::steady_clock::time_point lastPrinted = std::chrono::steady_clock::now();
  void NoteStep(std::int32_t pause) {
    if (pause != 0) return;
    ++steps;
    objectSteps += GetObjCountNow();
  }
  void NoteObjects() { mostObjects = std::max(mostObjects, GetObjCountNow()); }
  static int GetObjCountNow() { return Engine().objects.fillCount; }
};
Figures& TheFigures() {
  static Figures* figures = [] {
    auto* made = new Figures;
    std::atexit([] { TheFigures().Print(); });
    return made;
  }();
  return *figures;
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
    TheFigures().calls += 1;
    TheFigures().callsByOrdinal[kStepOrdinal] += 1;
    TheFigures().NoteStep(pause);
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

  Buffers buffers;
  Paths paths;

  // Runs one operation; says what it may change in the table (nullopt:
  // anything, as a world step does).
  std::optional<hardening::AllowedChange> Run(int operation, Input& in, bool secondForm) {
    const int exports = secondForm ? CORVANE_EXPORT_COUNT : kFirstFormExports;
    if (operation < exports) return CallExport(operation + 1, in);
    switch (operation - exports) {
      case kPostEvent: PostEvent(in); return kNothing;
      case kFault: {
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
      case kClock: os->ticks += static_cast<std::uint32_t>(in.Int()); return kNothing;
      case kSpawnMany:
        // Many valid spawns at once: the table fills and recycles.
        return SpawnMany(in.Byte(), in.Byte());
      case kSteps: {
        // A run of world steps: a poisoned body shows within a few.
        const int steps = 1 + in.Byte() % 32;
        for (int i = 0; i < steps; ++i) Step(0);
        return std::nullopt;
      }
      default: return SpawnShapes(in);
    }
  }

  // A few spawns of shapes that the limits take, thin, long, flat or huge
  // ones as likely as ordinary ones, near the ground, turned any way: the
  // scenes where a stiff solve may turn first.
  std::optional<hardening::AllowedChange> SpawnShapes(Input& in) {
    const int count = 1 + in.Byte() % 4;
    work += count;
    for (int i = 0; i < count; ++i) {
      const std::int32_t shape = in.Byte() % 3;
      float size[3];
      for (float& value : size) value = kValidSizes[in.Byte() % std::size(kValidSizes)];
      const float x = static_cast<float>(static_cast<std::int8_t>(in.Byte())) / 16.0f;
      const float y = static_cast<float>(static_cast<std::int8_t>(in.Byte())) / 16.0f;
      const float z = static_cast<float>(static_cast<std::int8_t>(in.Byte())) / 16.0f;
      const float axis[3] = {static_cast<float>(static_cast<std::int8_t>(in.Byte())),
                             static_cast<float>(static_cast<std::int8_t>(in.Byte())), 1.0f};
      const float angle = static_cast<float>(in.Byte()) * (3.1415927f / 128.0f);
      const std::int32_t slot =
          cvCreateObj(shape, x, y, z, axis[0], axis[1], axis[2], angle, size[0], size[1], size[2]);
      TheFigures().calls += 1;
      TheFigures().callsByOrdinal[kSpawnOrdinal] += 1;
      Spawned(kSpawnShapes, slot);
    }
    return std::nullopt;
  }

  // The export of this ordinal, with arguments read from the input, in
  // order (a braced list is evaluated left to right).
  std::optional<hardening::AllowedChange> CallExport(int ordinal, Input& in) {
    if (ordinal == 1) os->answers.push_back((in.Byte() & 1) != 0 ? platform::IDYES : platform::IDNO);
    buffers.Clear();
#define CORVANE_ARG_INT32(name) in.Int()
#define CORVANE_ARG_FLOAT(name) in.Float()
#define CORVANE_ARG_BUFFER(type, count, name) buffers.Take<type>(in, #count)
#define CORVANE_ARG_CAPACITY(type, name) buffers.Capacity(in)
#define CORVANE_ARG_STRING(name) paths.Pick(in)
#define CORVANE_BRACED(...) \
  { __VA_ARGS__ }
#define CORVANE_FUZZ_CASE(ordinal, name, gate, refused, parameters, arguments, makers) \
  case ordinal: {                                                                      \
    auto values = std::tuple CORVANE_BRACED makers;                                    \
    TheFigures().calls += 1;                                                           \
    TheFigures().callsByOrdinal[ordinal] += 1;                                         \
    const std::int32_t result = std::apply(name, values);                              \
    return After<&name>(ordinal, result, values);                                      \
  }
    switch (ordinal) {
      CORVANE_EXPORTS(CORVANE_FUZZ_CASE)
      default: Broken(ordinal, "no export has this ordinal");
    }
#undef CORVANE_FUZZ_CASE
#undef CORVANE_BRACED
#undef CORVANE_ARG_STRING
#undef CORVANE_ARG_CAPACITY
#undef CORVANE_ARG_BUFFER
#undef CORVANE_ARG_FLOAT
#undef CORVANE_ARG_INT32
  }

  // What an export's result must be, and what the call may change.
  template <auto Export, typename Values>
  std::optional<hardening::AllowedChange> After(int ordinal, std::int32_t result, const Values& values) {
    const auto fail = [&](const std::string& what) {
      Broken(ordinal, what + " (result " + std::to_string(result) + ")");
    };
    if constexpr (Is<Export, &cvCreateObj>() || Is<Export, &cvCreateObjEx>()) {
      return Spawned(ordinal, result);
    } else if constexpr (Is<Export, &cvSimulationStep>() || Is<Export, &cvInitPhysics>()) {
      if constexpr (Is<Export, &cvSimulationStep>()) {
        work += Engine().objects.fillCount + 1;
        if (result == 1) TheFigures().NoteStep(std::get<0>(values));
      }
      return std::nullopt;
    } else if constexpr (Is<Export, &cvAddForce>()) {
      const std::int32_t index = std::get<0>(values);
      return hardening::AllowedChange{index >= 0 && index < corvane::kObjectCapacity ? index : -1, false};
    } else if constexpr (Is<Export, &cvAddForcex>()) {
      return hardening::AllowedChange{1, false};
    } else if constexpr (Is<Export, &cvCreateBox>()) {
      if (result != 1) fail("cvCreateBox not 1");
    } else if constexpr (Is<Export, &cvIsShutdown>()) {
      if (result != 0 && result != 1) fail("cvIsShutdown neither 0 nor 1");
    } else if constexpr (Is<Export, &cvGetObjCount>()) {
      if (result != Engine().objects.fillCount) fail("cvGetObjCount is not the table's count");
    } else if constexpr (Is<Export, &cvGetObjShape>()) {
      if (result < CV_REFUSED_QUERY || result > CV_SHAPE_CAPSULE) fail("cvGetObjShape out of range");
    } else if constexpr (Is<Export, &cvIsObjAsleep>()) {
      if (result < CV_REFUSED_QUERY || result > 1) fail("cvIsObjAsleep out of range");
    } else if constexpr (Is<Export, &cvGetObjPose>()) {
      if (result != 0 && result != 1) fail("cvGetObjPose neither 0 nor 1");
      const float* pose = std::get<1>(values);
      if (result == 1) {
        const std::string fault = ReadBackPoseFault(std::get<0>(values), pose, pose + 3);
        if (!fault.empty()) fail(fault);
      }
    } else if constexpr (Is<Export, &cvGetObjVelocity>()) {
      if (result != 0 && result != 1) fail("cvGetObjVelocity neither 0 nor 1");
      if (result == 1 && !AllFinite(std::get<1>(values), 6)) fail("velocity read back not finite");
    } else if constexpr (Is<Export, &cvGetAllPoses>()) {
      const std::int32_t capacity = std::get<1>(values);
      if (result < -1 || (result >= 0 && result > capacity)) fail("cvGetAllPoses wrote more than its capacity");
      const CvObjRecord* written = std::get<0>(values);
      for (std::int32_t i = 0; i < result; ++i) {
        const CvObjRecord& record = written[i];
        std::string fault = ReadBackPoseFault(record.slot, record.position, record.orientation);
        if (fault.empty() && (!AllFinite(record.linearVelocity, 3) || !AllFinite(record.angularVelocity, 3))) {
          fault = "a record's velocity is not finite";
        }
        if (!fault.empty()) fail(fault);
      }
    } else if constexpr (Is<Export, &cvGetFrameWidth>() || Is<Export, &cvGetFrameHeight>()) {
      if (result < 0) fail("a frame size below 0");
    } else if constexpr (Is<Export, &cvReadFrame>()) {
      if (result < 0 || (result > 0 && result > std::get<1>(values))) fail("cvReadFrame wrote more than its capacity");
    } else if constexpr (Is<Export, &cvGetRefusalCount>()) {
      if (result < 0) fail("a refusal count below 0");
    } else if constexpr (Is<Export, &cvGetLastRefusal>()) {
      const char* text = std::get<0>(values);
      const std::int32_t capacity = std::get<1>(values);
      if (result < 0) fail("a refusal line's length below 0");
      if (text != nullptr && capacity > 0 && text[std::min(result, capacity - 1)] != '\0') {
        fail("cvGetLastRefusal's text not ended where it should be");
      }
    }
    return kNothing;
  }

  // After every step: every object as the read-backs hand it out.
  void CheckReadBack(int operation) {
    records.resize(corvane::kObjectCapacity);
    const std::int32_t count = cvGetAllPoses(records.data(), corvane::kObjectCapacity);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::string fault = ReadBackPoseFault(records[i].slot, records[i].position, records[i].orientation);
      if (!fault.empty()) Broken(operation, fault + ", after a step");
    }
  }
  std::vector<CvObjRecord> records;

  hardening::AllowedChange Spawned(int operation, std::int32_t result) {
    if (result >= 0) TheFigures().spawned += 1;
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
      if (cvCreateObj((shapeByte + i) % 3, x, y, 1.0f, 0.0f, 0.0f, 1.0f, 0.3f, 0.5f, 0.4f, 0.3f) >= 0) {
        TheFigures().spawned += 1;
      }
    }
    TheFigures().calls += count;
    TheFigures().callsByOrdinal[kSpawnOrdinal] += count;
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
  TheFigures().inputs += 1;
  fuzzer.Reset();
  Input in(data, size);
  const bool secondForm = size > 0 && data[0] == kSecondForm;
  if (secondForm) in.Byte();
  const int operations = secondForm ? CORVANE_EXPORT_COUNT + kSpecials : kFirstFormExports + kFirstFormSpecials;
  for (int done = 0; done < kMaxOperations && !in.Empty() && fuzzer.work < kWorkPerInput; ++done) {
    const int operation = in.Byte() % operations;
    hardening::SnapshotBodies(fuzzer.before);
    const std::optional<hardening::AllowedChange> allowed = fuzzer.Run(operation, in, secondForm);
    fuzzer.buffers.Clear();
    fuzzer.TrimRecord();
    std::string fault = hardening::CheckWorld();
    if (fault.empty()) fault = hardening::CheckWindow(*fuzzer.os, fuzzer.releasesRefused);
    if (fault.empty() && allowed.has_value()) {
      hardening::SnapshotBodies(fuzzer.after);
      fault = hardening::CompareUntouched(fuzzer.before, fuzzer.after, *allowed);
    }
    if (!fault.empty()) Broken(operation, fault);
    if (!allowed.has_value()) fuzzer.CheckReadBack(operation);
    TheFigures().NoteObjects();
    // The checks themselves cost about half a step.
    fuzzer.work += Engine().objects.fillCount / 2;
  }
  TheFigures().PrintNowAndThen();
  // Everything the input made is released, so that a leak shows at once.
  corvane::testing::ResetEngine(nullptr);
  fuzzer.os.reset();
  return 0;
}
