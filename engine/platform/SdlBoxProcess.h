// SDL shows a message box on X in a child process of its own, and waits for
// it without giving up on interrupted waits. While a BoxProcessTie lives on
// the thread that shows the box, that child belongs to the caller's process:
// - it ends with the caller (it is killed when the thread that made it ends,
//   however the process ends);
// - it keeps the default reaction to Ctrl-C, SIGTERM, SIGHUP and SIGQUIT
//   rather than the caller's handlers (a Python child would note Ctrl-C for
//   a Python that never looks again);
// - when one of those signals reaches the caller, the box is closed first and
//   then the caller's own reaction runs as it would have: the default one
//   ends the process, Python's raises KeyboardInterrupt once the box call has
//   returned. A signal the caller ignores stays ignored, by both.
// The loss of the X server ends the child quietly (without the X library's
// message). Forks made by other threads while the box is open are left alone.
#pragma once

namespace corvane::platform {

class BoxProcessTie {
 public:
  BoxProcessTie();
  ~BoxProcessTie();
  BoxProcessTie(const BoxProcessTie&) = delete;
  BoxProcessTie& operator=(const BoxProcessTie&) = delete;

  // True when a signal closed the box.
  bool Interrupted() const;

 private:
  bool tied_ = false;
};

}  // namespace corvane::platform
