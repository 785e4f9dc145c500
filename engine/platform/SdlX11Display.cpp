#include "platform/SdlX11Display.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace corvane::platform {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using ExitHandler = void (*)(Display*, void*);
using IOErrorHandler = int (*)(Display*);

struct X11Calls {
  ErrorHandler (*setErrorHandler)(ErrorHandler) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  void (*setIOErrorExitHandler)(Display*, ExitHandler, void*) = nullptr;
  IOErrorHandler (*setIOErrorHandler)(IOErrorHandler) = nullptr;
  char* (*displayString)(Display*) = nullptr;
};

// The X library that SDL loaded; nothing when it loaded none.
const X11Calls& Calls() {
  static const X11Calls calls = [] {
    X11Calls found;
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return found;
    found.setErrorHandler = reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(library, "XSetErrorHandler"));
    found.sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(library, "XSync"));
    found.setIOErrorExitHandler =
        reinterpret_cast<void (*)(Display*, ExitHandler, void*)>(dlsym(library, "XSetIOErrorExitHandler"));
    found.setIOErrorHandler =
        reinterpret_cast<IOErrorHandler (*)(IOErrorHandler)>(dlsym(library, "XSetIOErrorHandler"));
    found.displayString = reinterpret_cast<char* (*)(Display*)>(dlsym(library, "XDisplayString"));
    return found;
  }();
  return calls;
}

Display* DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

// The first error caught by the trap that is set.
bool gTrapped = false;
unsigned char gErrorCode = 0;
unsigned char gRequestCode = 0;
unsigned char gMinorCode = 0;

int TrapError(Display*, XErrorEvent* error) {
  if (!gTrapped) {
    gTrapped = true;
    gErrorCode = error->error_code;
    gRequestCode = error->request_code;
    gMinorCode = error->minor_code;
  }
  return 0;
}

// In place of the X library's default, which ends the process itself: says
// so and returns, to the connection's exit handler (which still ends the
// process, for a connection that the engine does not watch).
int ConnectionBroken(Display* display) {
  const X11Calls& x = Calls();
  std::fprintf(stderr, "CorvaneEngine: the connection to the X server %s is broken\n",
               x.displayString != nullptr ? x.displayString(display) : "");
  std::fflush(stderr);
  return 0;
}

// The exit handler of a watched connection: the process goes on.
void ConnectionLost(Display*, void* lost) {
  if (!*static_cast<volatile bool*>(lost)) {
    std::fprintf(stderr, "CorvaneEngine: closing the window of the lost X server; the process goes on\n");
    std::fflush(stderr);
  }
  *static_cast<volatile bool*>(lost) = true;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(SDL_Window* window) {
  const X11Calls& x = Calls();
  if (x.setErrorHandler == nullptr || x.sync == nullptr) return;
  if (Display* display = DisplayOf(window)) x.sync(display, False);
  gTrapped = false;
  previous_ = reinterpret_cast<void*>(x.setErrorHandler(TrapError));
  set_ = true;
}

X11ErrorTrap::~X11ErrorTrap() {
  if (set_) Calls().setErrorHandler(reinterpret_cast<ErrorHandler>(previous_));
}

bool X11ErrorTrap::Failed(SDL_Window* window, char* what, int size) {
  if (!set_) return false;
  if (Display* display = DisplayOf(window)) Calls().sync(display, False);
  if (gTrapped && what != nullptr && size > 0) {
    std::snprintf(what, static_cast<std::size_t>(size), "X error %d on request %d.%d", gErrorCode, gRequestCode,
                  gMinorCode);
  }
  return gTrapped;
}

void AbandonCurrentGl() {
  void* dispatch = dlopen("libGLdispatch.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (dispatch == nullptr) return;
  const auto current = reinterpret_cast<void* (*)()>(dlsym(dispatch, "__glDispatchGetCurrentThreadState"));
  const auto lose = reinterpret_cast<void (*)()>(dlsym(dispatch, "__glDispatchLoseCurrent"));
  if (current != nullptr && lose != nullptr && current() != nullptr) lose();
  dlclose(dispatch);
}

void SyncX11(SDL_Window* window) {
  Display* display = DisplayOf(window);
  if (display != nullptr && Calls().sync != nullptr) Calls().sync(display, False);
}

bool WatchX11Connection(SDL_Window* window, volatile bool* lost) {
  const X11Calls& x = Calls();
  Display* display = DisplayOf(window);
  if (display == nullptr || x.setIOErrorExitHandler == nullptr || x.setIOErrorHandler == nullptr) return false;
  x.setIOErrorExitHandler(display, ConnectionLost, const_cast<bool*>(lost));
  x.setIOErrorHandler(ConnectionBroken);
  return true;
}

namespace {

// The step of RunThroughX11Loss under way on this thread.
struct LossGuard {
  sigjmp_buf jump;
  volatile bool* lost = nullptr;
  // The local sockets of the display's X server (a name in the abstract
  // namespace, then the file), made before the step: a fault handler may
  // only try to connect.
  sockaddr_un addresses[2] = {};
  socklen_t lengths[2] = {};
  int addressCount = 0;
};
thread_local LossGuard* tGuard = nullptr;

struct sigaction gFaultActionBefore[2];  // SIGSEGV, SIGBUS
IOErrorHandler gIOHandlerBeforeStep = nullptr;

// The local sockets of the X server named by DISPLAY (":N", ":N.S",
// "unix:N"); none for a server reached over the network, whose loss is then
// known only through the X library.
void FindServerSockets(LossGuard& guard) {
  const char* display = std::getenv("DISPLAY");
  const char* colon = display != nullptr ? std::strrchr(display, ':') : nullptr;
  if (colon == nullptr) return;
  const std::size_t hostLength = static_cast<std::size_t>(colon - display);
  if (hostLength != 0 && !(hostLength == 4 && std::strncmp(display, "unix", 4) == 0)) return;
  char number[16] = "";
  std::size_t digits = 0;
  for (const char* c = colon + 1; *c >= '0' && *c <= '9' && digits + 1 < sizeof number; ++c) number[digits++] = *c;
  if (digits == 0) return;
  for (int i = 0; i < 2; ++i) {
    sockaddr_un& address = guard.addresses[i];
    address.sun_family = AF_UNIX;
    const int written =
        std::snprintf(address.sun_path + (i == 0 ? 1 : 0), sizeof address.sun_path - 1, "/tmp/.X11-unix/X%s", number);
    guard.lengths[i] = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (i == 0 ? 1 : 0) + written);
  }
  guard.addressCount = 2;
}

// Whether the X server takes a connection now; true when that cannot be
// told. Only calls that a signal handler may make.
bool ServerTakesConnection(const LossGuard& guard) {
  if (guard.addressCount == 0) return true;
  for (int i = 0; i < guard.addressCount; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;
    const int result = connect(fd, reinterpret_cast<const sockaddr*>(&guard.addresses[i]), guard.lengths[i]);
    const bool taken = result == 0 || errno == EAGAIN || errno == EINPROGRESS;  // a full queue is a live server
    close(fd);
    if (taken) return true;
  }
  return false;
}

// Whether the X server has gone away. A dying server closes the connections
// of its clients and its listening sockets one after another, so a client
// may meet the loss while the server still takes connections: it is asked
// again for a while before the fault is taken for the process's own.
bool ServerGone(const LossGuard& guard) {
  constexpr int kAttempts = 30;
  const timespec pause = {0, 10 * 1000 * 1000};
  const int savedErrno = errno;
  bool gone = false;
  for (int attempt = 0; attempt < kAttempts && !gone; ++attempt) {
    if (attempt > 0) nanosleep(&pause, nullptr);
    gone = !ServerTakesConnection(guard);
  }
  errno = savedErrno;
  return gone;
}

// The X library found a connection broken: inside a step, the step is left
// at once (the X library itself would end the process, or its callers go on
// without the answers).
int ConnectionBrokenInStep(Display* display) {
  LossGuard* guard = tGuard;
  if (guard == nullptr) {
    return gIOHandlerBeforeStep != nullptr ? gIOHandlerBeforeStep(display) : 0;  // another thread's connection
  }
  *guard->lost = true;
  siglongjmp(guard->jump, 1);
}

void FaultInStep(int signal, siginfo_t* info, void*) {
  LossGuard* guard = tGuard;
  if (guard != nullptr && (*guard->lost || ServerGone(*guard))) {
    *guard->lost = true;
    siglongjmp(guard->jump, 2);
  }
  // Not the loss of the server: the fault goes where it would have gone
  // without the step (the faulting instruction runs again under that
  // handler; a signal that was sent is sent again).
  sigaction(signal, &gFaultActionBefore[signal == SIGSEGV ? 0 : 1], nullptr);
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

// While it lives on a thread, a write of that thread to the socket of an X
// server that has gone away fails (the X library then finds the connection
// broken) instead of ending the process with SIGPIPE, whose default a C host
// keeps. A SIGPIPE that was pending before stays pending.
class X11PipeGuard {
 public:
  X11PipeGuard();
  ~X11PipeGuard();
  X11PipeGuard(const X11PipeGuard&) = delete;
  X11PipeGuard& operator=(const X11PipeGuard&) = delete;

 private:
  sigset_t previousMask_;
  bool pendingBefore_ = false;
};

X11PipeGuard::X11PipeGuard() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &previousMask_);
  sigset_t pending;
  pendingBefore_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

X11PipeGuard::~X11PipeGuard() {
  sigset_t pending;
  if (!pendingBefore_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
    // Raised by a write to the lost server while it was blocked: taken here.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec none = {0, 0};
    sigtimedwait(&pipe, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

}  // namespace

bool RunThroughX11Loss(volatile bool* lost, void (*step)(void*), void* data) {
  const X11Calls& x = Calls();
  if (tGuard != nullptr || x.setIOErrorHandler == nullptr || x.setErrorHandler == nullptr) {
    step(data);  // inside a step already, or no X library: nothing to watch
    return true;
  }
  // Set before the jump's point, so that a step left halfway keeps SIGPIPE
  // blocked until the guard has taken what the step raised.
  const X11PipeGuard pipeGuard;
  LossGuard guard;
  guard.lost = lost;
  FindServerSockets(guard);
  struct sigaction onFault = {};
  onFault.sa_sigaction = FaultInStep;
  onFault.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&onFault.sa_mask);
  sigaction(SIGSEGV, &onFault, &gFaultActionBefore[0]);
  sigaction(SIGBUS, &onFault, &gFaultActionBefore[1]);
  const ErrorHandler errorHandler = x.setErrorHandler(nullptr);
  x.setErrorHandler(errorHandler);
  gIOHandlerBeforeStep = x.setIOErrorHandler(ConnectionBrokenInStep);
  const bool lostBefore = *lost;
  tGuard = &guard;
  const bool finished = sigsetjmp(guard.jump, 1) == 0;
  if (finished) step(data);
  tGuard = nullptr;
  x.setIOErrorHandler(gIOHandlerBeforeStep);
  // A trap set inside a step that was left put its handler in place for good.
  x.setErrorHandler(errorHandler);
  sigaction(SIGSEGV, &gFaultActionBefore[0], nullptr);
  sigaction(SIGBUS, &gFaultActionBefore[1], nullptr);
  if (!finished && !lostBefore) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "CorvaneEngine: the connection to the X server %s is broken\n",
                 display != nullptr ? display : "");
    std::fflush(stderr);
  }
  return finished;
}

namespace {

// The connection HoldX11Display keeps, and its X library (loaded for good:
// SDL loads the same one).
Display* gHeld = nullptr;
int (*gCloseDisplay)(Display*) = nullptr;
volatile bool gHeldLost = false;
// The X library's XSetIOErrorHandler, found once libX11 is loaded (by
// HoldX11Display, or for a box by PrepareX11ForChild).
IOErrorHandler (*gSetIOErrorHandler)(IOErrorHandler) = nullptr;

int QuietChildExit(Display*) { _exit(1); }

// The exit handler of the kept connection: the process goes on.
void HeldConnectionLost(Display*, void*) { gHeldLost = true; }

// The process's handler of lost connections while one is kept: the X
// library's default writes "X connection to ... broken" and ends the process
// before a connection's exit handler is reached. The kept connection's loss
// is not news (the display is said to be gone where it is used), so it only
// returns, to HeldConnectionLost; any other connection gets the handler that
// was in place before.
IOErrorHandler gHandlerBeforeHold = nullptr;
int HeldConnectionBroken(Display* display) {
  if (display == gHeld) return 0;
  return gHandlerBeforeHold != nullptr ? gHandlerBeforeHold(display) : 0;
}

}  // namespace

bool HoldX11Display(const char* name) {
  if (gHeld != nullptr && !gHeldLost) return true;
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  const auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(library, "XOpenDisplay"));
  const auto setExitHandler =
      reinterpret_cast<void (*)(Display*, ExitHandler, void*)>(dlsym(library, "XSetIOErrorExitHandler"));
  gSetIOErrorHandler = reinterpret_cast<IOErrorHandler (*)(IOErrorHandler)>(dlsym(library, "XSetIOErrorHandler"));
  gCloseDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(library, "XCloseDisplay"));
  if (open == nullptr || gCloseDisplay == nullptr) return false;
  // A server started together with its first client (Xvfb started in the
  // background just before the program, on a busy machine) may take a
  // moment to accept connections, and one that resets refuses them meanwhile.
  constexpr int kAttempts = 21;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) usleep(100 * 1000);
    Display* display = open(name);
    if (display == nullptr) continue;
    if (setExitHandler == nullptr) {
      // Before libX11 1.8 the loss of a kept connection would end the
      // process: it is only tried, as before.
      gCloseDisplay(display);
      return true;
    }
    setExitHandler(display, HeldConnectionLost, nullptr);
    gHeld = display;
    gHeldLost = false;
    if (gSetIOErrorHandler != nullptr) {
      const IOErrorHandler previous = gSetIOErrorHandler(HeldConnectionBroken);
      if (previous != HeldConnectionBroken) gHandlerBeforeHold = previous;
    }
    return true;
  }
  return false;
}

void ReleaseHeldX11Display() {
  if (gHeld == nullptr) return;
  // Closing a connection whose server is gone would wait for nothing.
  if (!gHeldLost) gCloseDisplay(gHeld);
  gHeld = nullptr;
}

void PrepareX11ForChild() {
  if (gSetIOErrorHandler != nullptr) return;
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return;
  gSetIOErrorHandler = reinterpret_cast<IOErrorHandler (*)(IOErrorHandler)>(dlsym(library, "XSetIOErrorHandler"));
}

void QuietX11InChild() {
  if (gSetIOErrorHandler != nullptr) gSetIOErrorHandler(QuietChildExit);
}

}  // namespace corvane::platform
