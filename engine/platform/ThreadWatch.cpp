#include "platform/ThreadWatch.h"

#if defined(_WIN32)
#include "platform/WindowsHeader.h"
#else
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#endif

namespace corvane::platform {

#if defined(_WIN32)

// A handle of the thread itself: the thread's number stays its own while the
// handle is open, and the handle is signalled once the thread has ended.
Handle WatchCurrentSystemThread() {
  HANDLE thread = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0);
  return reinterpret_cast<Handle>(thread);
}

bool HasSystemThreadEnded(Handle watch) {
  return WaitForSingleObject(reinterpret_cast<HANDLE>(watch), 0) == WAIT_OBJECT_0;
}

void CloseSystemThreadWatch(Handle watch) { CloseHandle(reinterpret_cast<HANDLE>(watch)); }

void SleepSystemThread(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

#else

namespace {

// One per watched thread, shared by the thread itself and its watches.
struct WatchedThread {
  WatchedThread(pid_t p, pid_t t) : process(p), thread(t) {}
  const pid_t process;
  const pid_t thread;
  std::atomic<bool> ended{false};
};

// Marks the thread's record as ended when the thread ends, after the
// thread's own last action (CallAtSystemThreadEnd). The C++ runtime runs
// this before pthread_join sees the thread's end, so a thread that has
// joined the watched one always finds it ended (the kernel alone still lets
// an exiting thread be signalled for a moment after the join returns).
struct EndOfThread {
  std::shared_ptr<WatchedThread> record;
  void (*lastAction)(void*) = nullptr;
  void* lastActionContext = nullptr;
  pid_t lastActionProcess = 0;  // a forked child's copy of the thread runs none
  ~EndOfThread() {
    if (lastAction != nullptr && lastActionProcess == getpid()) lastAction(lastActionContext);
    if (record) record->ended.store(true);
  }
};
thread_local EndOfThread tEndOfThread;

using Watch = std::shared_ptr<WatchedThread>;

}  // namespace

Handle WatchCurrentSystemThread() {
  const pid_t process = getpid();
  // After fork the child's thread has a number of its own.
  if (!tEndOfThread.record || tEndOfThread.record->process != process) {
    tEndOfThread.record = std::make_shared<WatchedThread>(process, gettid());
  }
  return reinterpret_cast<Handle>(new Watch(tEndOfThread.record));
}

bool HasSystemThreadEnded(Handle watch) {
  const WatchedThread& watched = **reinterpret_cast<Watch*>(watch);
  if (watched.ended.load()) return true;
  if (watched.process != getpid()) return true;
  // Gone without the C++ runtime's end of thread.
  return syscall(SYS_tgkill, watched.process, watched.thread, 0) != 0 && errno == ESRCH;
}

void CloseSystemThreadWatch(Handle watch) { delete reinterpret_cast<Watch*>(watch); }

void SleepSystemThread(std::uint32_t milliseconds) {
  timespec wait{static_cast<time_t>(milliseconds / 1000u), static_cast<long>(milliseconds % 1000u) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void CallAtSystemThreadEnd(void (*action)(void*), void* context) {
  tEndOfThread.lastAction = action;
  tEndOfThread.lastActionContext = context;
  tEndOfThread.lastActionProcess = getpid();
}

#endif

}  // namespace corvane::platform
