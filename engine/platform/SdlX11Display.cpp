#include "platform/SdlX11Display.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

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
