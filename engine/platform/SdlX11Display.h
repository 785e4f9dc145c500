// The X server behind SDL's x11 video driver: its errors around GL context
// creation are trapped, and its loss is survived. Everything is looked up
// at run time in the X library that SDL has loaded; without the x11 driver
// (offscreen, Wayland) these do nothing.
#pragma once

#include <SDL.h>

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

// Whether an X connection to `name` opens (it is closed again at once).
bool X11DisplayOpens(const char* name);

}  // namespace corvane::platform
