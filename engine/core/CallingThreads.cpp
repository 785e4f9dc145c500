#include "core/CallingThreads.h"

#include "core/Diagnostics.h"
#include "core/EngineState.h"

namespace corvane {

namespace {

// A thread is known by the address of its own copy of a thread-local byte:
// unique among the threads alive, and found without a system call.
std::uintptr_t ThisThread() {
  static thread_local char marker;
  return reinterpret_cast<std::uintptr_t>(&marker);
}

constexpr std::uintptr_t kNoOwner = 0;

std::atomic<std::uintptr_t> gOwner{kNoOwner};
// The owner's number as the system shows it, for the refusal lines.
std::atomic<std::uint64_t> gOwnerNumber{0};
// Calls of the owner in progress (more than one while a message dispatch
// runs caller code that calls the engine again).
std::atomic<int> gOwnerCalls{0};
// Changes with every change of owner: refusals are reported again.
std::atomic<std::uint32_t> gEpoch{1};

unsigned long long ThreadNumber() { return static_cast<unsigned long long>(PlatformInUse().CurrentThreadId()); }

// Keyed by the system's number of the caller: a thread that replaces an
// ended one may get its thread-local storage, but not its number.
bool FirstReport(ExportGate& gate, std::uint64_t caller) {
  const std::uint32_t epoch = gEpoch.load();
  const bool sameCaller = gate.reportedCaller.exchange(caller) == caller;
  const bool sameEpoch = gate.reportedEpoch.exchange(epoch) == epoch;
  return !(sameCaller && sameEpoch);
}

// Refuses a call of another thread than the owner, with one line per export
// and calling thread: "called on thread N<relation>thread M<rest>".
void RefuseOnce(ExportGate& gate, const char* relation, const char* rest) {
  const unsigned long long caller = ThreadNumber();
  if (FirstReport(gate, caller)) {
    Refuse(gate.name, "called on thread %llu%sthread %llu%s", caller, relation,
           static_cast<unsigned long long>(gOwnerNumber.load()), rest);
  }
}

// The owner's window, or what is left of it, still exists.
bool WindowHeld() {
  const EngineState::RenderWindow& renderWindow = Engine().window;
  return renderWindow.window != platform::kNone || renderWindow.renderContext != platform::kNone;
}

// Counts the caller in as a call of the owner, if it still is the owner.
bool EnterAsOwner(std::uintptr_t self, bool& entered) {
  gOwnerCalls.fetch_add(1);
  if (gOwner.load() == self) {
    entered = true;
    return true;
  }
  gOwnerCalls.fetch_sub(1);
  return false;
}

}  // namespace

OwnerCall::~OwnerCall() {
  if (entered_) gOwnerCalls.fetch_sub(1);
}

bool EnterCall(ExportGate& gate, OwnerCall& call) {
  const std::uintptr_t self = ThisThread();
  std::uintptr_t owner = gOwner.load();
  if (owner == kNoOwner) {
    // The first thread to call the engine owns it.
    std::uint64_t number = ThreadNumber();
    if (gOwner.compare_exchange_strong(owner, self)) {
      gOwnerNumber.store(number);
      gEpoch.fetch_add(1);
      owner = self;
    }
  }
  if (owner == self && EnterAsOwner(self, call.entered_)) return true;
  RefuseOnce(gate, "; the engine belongs to ",
             ", the one that called InitCorvaneEngine (or, before that, the first to call the engine)");
  return false;
}

bool ClaimEngine(ExportGate& gate, OwnerCall& call) {
  const std::uintptr_t self = ThisThread();
  std::uintptr_t owner = gOwner.load();
  if (owner == self) {
    if (EnterAsOwner(self, call.entered_)) return true;
    owner = gOwner.load();
  }
  const std::uint64_t previousNumber = gOwnerNumber.load();
  if (gOwner.compare_exchange_strong(owner, self)) {
    // The engine is this thread's now: the old owner's calls from here on
    // are refused. Take it back if the old owner is inside a call, or has
    // its window open.
    gOwnerCalls.fetch_add(1);
    call.entered_ = true;
    if (gOwnerCalls.load() == 1 && (owner == kNoOwner || !WindowHeld())) {
      gOwnerNumber.store(ThreadNumber());
      gEpoch.fetch_add(1);
      return true;
    }
    gOwnerCalls.fetch_sub(1);
    call.entered_ = false;
    std::uintptr_t mine = self;
    gOwner.compare_exchange_strong(mine, owner);
    gOwnerNumber.store(previousNumber);
  }
  RefuseOnce(gate, " while ",
             " has the engine's window open or is inside a call; that thread closes the window with cvShutdown");
  return false;
}

void ForgetOwner() {
  gOwner.store(kNoOwner);
  gOwnerNumber.store(0);
  gOwnerCalls.store(0);
  gEpoch.fetch_add(1);
}

}  // namespace corvane
