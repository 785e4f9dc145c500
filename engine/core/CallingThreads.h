// Which thread may call the engine. The window, its message queue and its GL
// context belong to the thread that called InitCorvaneEngine, and so does
// the rest of the engine: every export made on another thread is refused
// (nothing changes; one line on standard error names the function and both
// threads, once per function and calling thread). Before any
// InitCorvaneEngine the first thread that calls the engine at all owns it; a
// later InitCorvaneEngine on another thread takes the engine over, unless
// the owner has its window open or is inside a call.
//
// Threads are known by the system's thread numbers. An owner that has ended
// owns nothing: the next thread to call the engine takes it over, and its
// call goes on (the caller of EnterCall or ClaimEngine is told, to deal with
// what the ended thread left behind). A call that finds the owner outside
// any call first waits a moment for it to end (once per calling thread and
// owner): a host's join may return before the system's thread has gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace corvane {

// One per export: which calling threads it has already reported since the
// engine last changed hands. Guarded by one lock for all exports (reporting
// is the slow path).
struct ExportGate {
  const char* name;
  std::vector<std::uint64_t>* reported = nullptr;
  std::uint32_t reportedEpoch = 0;
};

// While it lives, the calling thread is inside a call of the owner.
class OwnerCall {
 public:
  OwnerCall() = default;
  OwnerCall(const OwnerCall&) = delete;
  OwnerCall& operator=(const OwnerCall&) = delete;
  ~OwnerCall();

  // The number of the ended thread that this call took the engine over
  // from, or 0.
  std::uint64_t EndedOwner() const { return endedOwner_; }

 private:
  friend bool Enter(ExportGate& gate, OwnerCall& call, bool (*ownerHoldsWindow)());
  bool entered_ = false;
  std::uint64_t endedOwner_ = 0;
};

// Entry of an export: true when the calling thread owns the engine (or has
// just become its owner, the first to call or the successor of an ended
// owner); false when the call is refused, after the line has been written.
bool EnterCall(ExportGate& gate, OwnerCall& call);

// Entry of InitCorvaneEngine: as EnterCall, but a thread other than the
// owner takes the engine over when the owner has no window open and is not
// inside a call. `ownerHoldsWindow` tells whether the window (or what is
// left of it) still exists; it is asked with the owner's calls held off.
bool ClaimEngine(ExportGate& gate, OwnerCall& call, bool (*ownerHoldsWindow)());

// The system's number of the calling thread.
std::uint64_t CallingThreadNumber();

// No owner, and every refusal may be reported again: as at load.
void ForgetOwner();

}  // namespace corvane
