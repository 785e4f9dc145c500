// The X server behind SDL's x11 video driver: its errors around GL context
// creation are trapped, and its loss is survived. Everything is looked up
// at run time in the X library that SDL has loaded; without the x11 driver
// (offscreen, Wayland) these do nothing.
#pragma once

#include <SDL.h>

#include <type_traits>

namespace corvane::platform {

// Collects the X errors of the calls made while it lives, instead of the X
// library's default handler, which ends the process. `window`, when given,
// names the connection whose requests are waited for at the start.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(SDL_Window* window = nullptr);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // Waits until the X server of `window` has answered every request made so
  // far; true when a request failed since the trap was set. The request and
  // error codes of the first failure are written to `what`.
  bool Failed(SDL_Window* window, char* what, int size);

 private:
  bool set_ = false;
  void* previous_ = nullptr;
};

// From now on, the loss of the X connection of `window` does not end the
// process: `lost` is set, and the X library's calls on that connection fail
// from then on. False
// when this X library cannot do it (before libX11 1.8).
bool WatchX11Connection(SDL_Window* window, volatile bool* lost);

// Runs `step`, a call into SDL's video or the GL that waits for the X
// server (those that open, re-make or close a window, the swap, the event
// polling), so that the loss of the X server inside it
// neither ends the process nor lets the call go on without the answers it
// waits for. Until the engine's handlers are on SDL's connection (while SDL's
// video starts and the first window and its GL are made) the X library's
// default handler would end the process; later, and with them, SDL and the
// GL driver would carry on with what the dead server never answered: they
// crash on a missing reply or wait for an event that never comes. So the
// moment the X library finds the connection broken inside the step, or the
// step faults (SIGSEGV, SIGBUS) and the server no longer takes connections
// (asked again for a while: a dying server may close its clients'
// connections before its listening sockets), the step is left where it is,
// `*lost` is set and false returned. Whatever
// the step had begun in SDL or the GL is abandoned in that state: nothing of
// theirs may be called on that display again, not even to release the GL
// context. A fault while the server still answers is the process's own: it
// goes to the handler that was in place before the step. True when the step
// ran to its end.
bool RunThroughX11Loss(volatile bool* lost, void (*step)(void*), void* data);
template <class Step>
bool RunThroughX11Loss(volatile bool* lost, Step&& step) {
  using StepType = std::remove_reference_t<Step>;
  return RunThroughX11Loss(
      lost, [](void* data) { (*static_cast<StepType*>(data))(); }, &step);
}

// After a step left by RunThroughX11Loss: the GL context that the step may
// have left current on the thread, halfway, is given up without a call into
// the GL driver (whose call was left inside, its locks perhaps held). The GL
// loader's dispatch then takes the thread's GL calls to its table of calls
// that do nothing, and glXGetCurrentContext says none (rather than stopping
// on the loader's own check). Nothing without libglvnd.
void AbandonCurrentGl();

// Waits until the X server of `window` has answered every request made so
// far; on a lost connection the X library's handlers run (and mark it lost)
// here rather than inside the next caller's request.
void SyncX11(SDL_Window* window);

// Whether an X connection to `name` opens. The connection is kept, unread,
// until ReleaseHeldX11Display: an X server started without -noreset resets
// itself whenever its last client leaves, and a client that connects during
// that reset (the box shown next, the window after it) is refused or loses
// its connection. A server that does not answer (not up yet, resetting,
// gone) is tried again for two seconds. The loss of the kept connection never
// ends the process.
bool HoldX11Display(const char* name);

// Closes the connection HoldX11Display kept, once another one (SDL's video)
// keeps the X server from resetting.
void ReleaseHeldX11Display();

// The X library's calls that a forked child makes before it execs nothing
// (SDL's message box process): readied in the parent, since a child of a
// process with several threads must not load libraries. In the child, the
// loss of the X server then ends the child quietly, with exit status 1,
// instead of with the X library's message.
void PrepareX11ForChild();
void QuietX11InChild();

}  // namespace corvane::platform
