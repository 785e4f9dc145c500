#include "platform/SdlBoxProcess.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <new>

#include "platform/SdlX11Display.h"

namespace corvane::platform {

namespace {

// The signals that end a program when nothing else is said.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// Shared by the caller and the box's child (a page mapped before the fork):
// the child's process id once it is known, and whether the caller has
// already asked for the box to go. Each side writes its own first and then
// reads the other's, so that at least one of them sees both.
struct BoxChild {
  std::atomic<int> pid;
  std::atomic<int> cancelled;
};
static_assert(std::atomic<int>::is_always_lock_free, "the shared page needs lock-free atomics");

BoxChild* gChild = nullptr;
pid_t gCaller = 0;
bool gTied = false;
struct sigaction gPrevious[kSignalCount];
bool gForwarding[kSignalCount] = {};
volatile sig_atomic_t gInterrupted = 0;
// Set on the thread that shows the box; a forked child inherits the value
// of the thread that forked.
thread_local bool tShowingBox = false;

std::size_t IndexOf(int signal) {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kEndingSignals[i] == signal) return i;
  }
  return 0;
}

// The caller received an ending signal while the box is open: the box goes,
// then the caller's own reaction runs.
void CloseBoxThenForward(int signal, siginfo_t* info, void* context) {
  gInterrupted = 1;
  gChild->cancelled.store(1);
  const int child = gChild->pid.load();
  if (child > 0) kill(child, SIGKILL);
  const struct sigaction& previous = gPrevious[IndexOf(signal)];
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    if (previous.sa_sigaction != nullptr) previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler == SIG_DFL) {
    // Delivered again, with the default action, when this handler returns.
    sigaction(signal, &previous, nullptr);
    raise(signal);
  } else if (previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  }
}

// In the child of a fork made by the thread that shows the box.
void TieChild() {
  if (!tShowingBox) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != gCaller) _exit(1);  // the caller ended before the line above
  sigset_t ending;
  sigemptyset(&ending);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (gForwarding[i]) {
      signal(kEndingSignals[i], SIG_DFL);
      sigaddset(&ending, kEndingSignals[i]);
    }
  }
  pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
  gChild->pid.store(static_cast<int>(getpid()));
  if (gChild->cancelled.load() != 0) _exit(1);
  QuietX11InChild();
}

bool Prepare() {
  static const bool ready = [] {
    void* page = mmap(nullptr, sizeof(BoxChild), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return false;
    gChild = new (page) BoxChild{};
    return pthread_atfork(nullptr, nullptr, TieChild) == 0;
  }();
  return ready;
}

}  // namespace

BoxProcessTie::BoxProcessTie() {
  if (gTied || !Prepare()) return;
  PrepareX11ForChild();
  gTied = tied_ = true;
  gCaller = getpid();
  gInterrupted = 0;
  gChild->pid.store(0);
  gChild->cancelled.store(0);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    gForwarding[i] = false;
    if (sigaction(kEndingSignals[i], nullptr, &gPrevious[i]) != 0) continue;
    if ((gPrevious[i].sa_flags & SA_SIGINFO) == 0 && gPrevious[i].sa_handler == SIG_IGN) continue;
    struct sigaction forward = {};
    forward.sa_sigaction = CloseBoxThenForward;
    forward.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&forward.sa_mask);
    for (const int other : kEndingSignals) sigaddset(&forward.sa_mask, other);
    gForwarding[i] = sigaction(kEndingSignals[i], &forward, nullptr) == 0;
  }
  tShowingBox = true;
}

BoxProcessTie::~BoxProcessTie() {
  if (!tied_) return;
  tShowingBox = false;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (gForwarding[i]) sigaction(kEndingSignals[i], &gPrevious[i], nullptr);
    gForwarding[i] = false;
  }
  gTied = false;
}

bool BoxProcessTie::Interrupted() const { return tied_ && gInterrupted != 0; }

}  // namespace corvane::platform
