// Which thread may call the engine. The window, its message queue and its GL
// context belong to the thread that called InitCorvaneEngine, and so does
// the rest of the engine: every export made on another thread is refused
// (nothing changes; one line on standard error names the function and both
// threads, once per function and calling thread). Before any
// InitCorvaneEngine the first thread that calls the engine at all owns it; a
// later InitCorvaneEngine on another thread takes the engine over, unless
// the owner has its window open or is inside a call.
#pragma once

#include <atomic>
#include <cstdint>

namespace corvane {

// One per export: what it has already reported.
struct ExportGate {
  const char* name;
  std::atomic<std::uint64_t> reportedCaller{0};
  std::atomic<std::uint32_t> reportedEpoch{0};
};

// While it lives, the calling thread is inside a call of the owner.
class OwnerCall {
 public:
  OwnerCall() = default;
  OwnerCall(const OwnerCall&) = delete;
  OwnerCall& operator=(const OwnerCall&) = delete;
  ~OwnerCall();

 private:
  friend bool EnterCall(ExportGate& gate, OwnerCall& call);
  friend bool ClaimEngine(ExportGate& gate, OwnerCall& call);
  bool entered_ = false;
};

// Entry of an export: true when the calling thread owns the engine (or has
// just become its first owner); false when the call is refused, after the
// line has been written.
bool EnterCall(ExportGate& gate, OwnerCall& call);

// Entry of InitCorvaneEngine: as EnterCall, but a thread other than the
// owner takes the engine over when the owner has no window open and is not
// inside a call.
bool ClaimEngine(ExportGate& gate, OwnerCall& call);

// No owner, and every refusal may be reported again: as at load.
void ForgetOwner();

}  // namespace corvane
