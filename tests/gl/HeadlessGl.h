// A desktop OpenGL compatibility context without any display: Mesa's
// surfaceless EGL platform (or the default EGL display) with a 640 by 480
// pbuffer carrying RGB colour and a 16-bit depth buffer, like the engine's
// window.
#pragma once

#include <string>

namespace corvane::gltest {

class HeadlessGl {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  // Creates the context and makes it current on the calling thread.
  HeadlessGl();
  // Releases the context from the thread if current, then destroys it and
  // its pbuffer; every GL object made in it goes with it.
  ~HeadlessGl();
  HeadlessGl(const HeadlessGl&) = delete;
  HeadlessGl& operator=(const HeadlessGl&) = delete;

  // Empty when the context is current; otherwise what failed.
  const std::string& error() const { return error_; }

  bool MakeCurrent();
  // Leaves the thread with no current context.
  void Release();

 private:
  void* display_ = nullptr;
  void* config_ = nullptr;
  void* surface_ = nullptr;
  void* context_ = nullptr;
  std::string error_;
};

}  // namespace corvane::gltest
