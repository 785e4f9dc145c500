#include "core/CallingThreads.h"

#include <algorithm>

#if !defined(_WIN32)
#include <pthread.h>
#endif

#include "core/Diagnostics.h"
#include "core/PlatformInUse.h"

namespace corvane {

namespace {

constexpr std::uint64_t kNoOwner = 0;

// The owner's system thread number. Read without the lock by every call;
// changed only under it.
std::atomic<std::uint64_t> gOwner{kNoOwner};
// Calls of the owner in progress (more than one while a message dispatch
// runs caller code that calls the engine again).
std::atomic<int> gOwnerCalls{0};

// Guards the owner's watch, the epoch, every change of owner and the
// gates' lists of reported threads: the slow paths, taken by calls that
// are not the owner's.
class SpinLock {
 public:
  void Lock() {
    while (flag_.test_and_set(std::memory_order_acquire)) {
    }
  }
  void Unlock() { flag_.clear(std::memory_order_release); }
  void Reset() { flag_.clear(); }

 private:
  std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};
SpinLock gLock;

class Locked {
 public:
  Locked() { gLock.Lock(); }
  ~Locked() { gLock.Unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Tells whether the owner has ended; closed and replaced with every change
// of owner.
platform::Handle gOwnerWatch = platform::kNone;
// Changes with every change of owner: refusals are reported again.
std::uint32_t gEpoch = 1;

// How long a call waits, at most, for an owner that is not inside a call to
// end, before it refuses: a host's own join of a thread (Python's
// Thread.join, for one) may return while the system's thread is still
// ending. Once per calling thread and owner.
constexpr std::uint32_t kEndingOwnerWaitMs = 500;
constexpr std::uint32_t kEndingOwnerPollMs = 2;

// The epoch in which the calling thread last waited for the owner's end.
thread_local std::uint32_t tWaitedEpoch = 0;

// The calling thread's number, asked of the system once per thread. Each
// thread starts with its own zero here, whatever storage an ended thread
// had, so a new thread never inherits an ended one's number.
thread_local std::uint64_t tThisThread = 0;

#if !defined(_WIN32)
// In a forked child the one thread is the copy of the one that forked, with
// a number of its own: it keeps the engine if the forking thread owned it.
void AfterForkInChild() {
  gLock.Reset();  // another thread of the parent may have held it
  const std::uint64_t parentNumber = tThisThread;
  if (parentNumber == 0) return;
  platform::Platform& platform = PlatformInUse();
  tThisThread = platform.CurrentThreadId();
  if (gOwner.load() == parentNumber) {
    if (gOwnerWatch != platform::kNone) platform.CloseThreadWatch(gOwnerWatch);
    gOwnerWatch = platform.WatchCurrentThread();
    gOwner.store(tThisThread);
  }
}
#endif

std::uint64_t ThisThread() {
  if (tThisThread == 0) {
#if !defined(_WIN32)
    static const bool forkNoted = pthread_atfork(nullptr, nullptr, &AfterForkInChild) == 0;
    static_cast<void>(forkNoted);
#endif
    tThisThread = PlatformInUse().CurrentThreadId();
  }
  return tThisThread;
}

// Counts the caller in as a call of the owner, if it still is the owner.
bool EnterAsOwner(std::uint64_t self, bool& entered) {
  gOwnerCalls.fetch_add(1);
  if (gOwner.load() == self) {
    entered = true;
    return true;
  }
  gOwnerCalls.fetch_sub(1);
  return false;
}

// Under the lock: the calling thread owns the engine from now on.
void BecomeOwner(std::uint64_t self) {
  platform::Platform& platform = PlatformInUse();
  const platform::Handle watch = platform.WatchCurrentThread();
  if (gOwnerWatch != platform::kNone) platform.CloseThreadWatch(gOwnerWatch);
  gOwnerWatch = watch;
  gOwner.store(self);
  ++gEpoch;
}

// Under the lock: the owner has ended. Its calls in progress ended with it.
bool OwnerHasEnded() {
  if (gOwnerWatch == platform::kNone || !PlatformInUse().HasThreadEnded(gOwnerWatch)) return false;
  gOwnerCalls.store(0);
  return true;
}

// Under the lock: true for the first refusal of `caller` by this export
// since the engine last changed hands.
bool FirstReport(ExportGate& gate, std::uint64_t caller) {
  if (gate.reported == nullptr) gate.reported = new std::vector<std::uint64_t>;
  std::vector<std::uint64_t>& reported = *gate.reported;
  if (gate.reportedEpoch != gEpoch) {
    reported.clear();
    gate.reportedEpoch = gEpoch;
  }
  if (std::find(reported.begin(), reported.end(), caller) != reported.end()) return false;
  reported.push_back(caller);
  return true;
}

// Refuses a call of another thread than the owner, with one line per export
// and calling thread: "called on thread N<relation>thread M<rest>". Every
// refusal counts, and is the calling thread's last, line or not.
void Report(bool first, const ExportGate& gate, std::uint64_t caller, std::uint64_t owner, const char* relation,
            const char* rest) {
  const auto report = first ? &Refuse : &RefuseSilently;
  report(gate.name, "called on thread %llu%sthread %llu%s", static_cast<unsigned long long>(caller), relation,
         static_cast<unsigned long long>(owner), rest);
}

}  // namespace

OwnerCall::~OwnerCall() {
  if (entered_) gOwnerCalls.fetch_sub(1);
}

std::uint64_t CallingThreadNumber() { return ThisThread(); }

// Entry of every export. The owner's calls go straight in; under the lock,
// an engine with no owner, or with one that has ended, is taken over. With
// `ownerHoldsWindow` (the claim of InitCorvaneEngine) a live owner also
// gives the engine up when it is not inside a call and has no window open.
//
// An owner that is not inside a call may be ending: a host that has joined
// it (by its own means, which may return before the system's thread has
// gone) and goes on must not be refused. Such a call waits for the owner's
// end, at most kEndingOwnerWaitMs once per calling thread and owner, and
// takes the engine over if it ends.
bool Enter(ExportGate& gate, OwnerCall& call, bool (*ownerHoldsWindow)()) {
  const bool claim = ownerHoldsWindow != nullptr;
  const std::uint64_t self = ThisThread();
  if (gOwner.load() == self && EnterAsOwner(self, call.entered_)) return true;
  std::uint64_t owner = kNoOwner;
  bool first = false;
  for (std::uint32_t waited = 0;; waited += kEndingOwnerPollMs) {
    {
      Locked hold;
      owner = gOwner.load();
      if (owner == self && EnterAsOwner(self, call.entered_)) return true;
      if (owner == kNoOwner || OwnerHasEnded()) {
        call.endedOwner_ = owner;
        BecomeOwner(self);
        return EnterAsOwner(self, call.entered_);
      }
      if (claim) {
        // The old owner's calls from here on wait for the lock or are
        // refused; it keeps the engine if it is inside a call or has its
        // window open.
        gOwner.store(self);
        if (gOwnerCalls.load() == 0 && !ownerHoldsWindow()) {
          BecomeOwner(self);
          return EnterAsOwner(self, call.entered_);
        }
        gOwner.store(owner);
      }
      const bool mayWait =
          (waited == 0 ? tWaitedEpoch != gEpoch : waited < kEndingOwnerWaitMs) && gOwnerCalls.load() == 0;
      if (waited == 0) tWaitedEpoch = gEpoch;
      if (!mayWait) {
        first = FirstReport(gate, self);
        break;
      }
    }
    PlatformInUse().Sleep(kEndingOwnerPollMs);
  }
  if (claim) {
    Report(first, gate, self, owner, " while ",
           " has the engine's window open or is inside a call; that thread closes the window with cvShutdown");
  } else {
    Report(first, gate, self, owner, "; the engine belongs to ",
           ", the one that called InitCorvaneEngine (or, before that, the first to call the engine)");
  }
  return false;
}

bool EnterCall(ExportGate& gate, OwnerCall& call) { return Enter(gate, call, nullptr); }

bool ClaimEngine(ExportGate& gate, OwnerCall& call, bool (*ownerHoldsWindow)()) {
  return Enter(gate, call, ownerHoldsWindow);
}

void ForgetOwner() {
  Locked hold;
  if (gOwnerWatch != platform::kNone) PlatformInUse().CloseThreadWatch(gOwnerWatch);
  gOwnerWatch = platform::kNone;
  gOwner.store(kNoOwner);
  gOwnerCalls.store(0);
  ++gEpoch;
}

}  // namespace corvane
