/*
 * Building a HeadlessGl runs a chain in which each step needs the ones before it: display, config,
 * pbuffer, API binding, context, make current. The first step that fails leaves its name and EGL
 * code in error_ and returns, so the later handles stay null. There is no separate success flag:
 * MakeCurrent, Release and the destructor test the handles, which lets a half-built object be used
 * and destroyed.
 */
#include "HeadlessGl.h"

// Keep the X11 headers out: only the surfaceless and default displays are used.
#define EGL_NO_X11 1
#define MESA_EGL_NO_X11_HEADERS 1
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace corvane::gltest {

namespace {

// eglGetError reports on the thread's latest EGL call and resets the code, so this has to run
// before any other EGL call follows the failed one.
std::string Failure(const char* step) {
  char text[96];
  std::snprintf(text, sizeof text, "%s failed (EGL error 0x%x)", step, static_cast<unsigned>(eglGetError()));
  return text;
}

// The surfaceless platform needs no display server; the default display is
// the fallback for EGL stacks without it.
EGLDisplay OpenDisplay() {
  const auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay != nullptr) {
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // A display that is returned but does not initialise also falls through to the default one.
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE) {
      return display;
    }
  }
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE) {
    return display;
  }
  return EGL_NO_DISPLAY;
}

}  // namespace

HeadlessGl::HeadlessGl() {
  EGLDisplay display = OpenDisplay();
  if (display == EGL_NO_DISPLAY) {
    error_ = Failure("opening an EGL display");
    return;
  }
  display_ = display;

  // clang-format off
  const EGLint configAttributes[] = {
      EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
      EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
      EGL_BLUE_SIZE,    8,               EGL_DEPTH_SIZE,      16,
      EGL_NONE,
  };
  // clang-format on
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  // eglChooseConfig succeeds even when nothing matches, hence the test of the count; the message
  // then carries 0x3000, EGL's success code.
  if (eglChooseConfig(display, configAttributes, &config, 1, &configCount) != EGL_TRUE || configCount < 1) {
    error_ = Failure("choosing a pbuffer config with desktop OpenGL");
    return;
  }
  config_ = config;

  const EGLint surfaceAttributes[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
  surface_ = eglCreatePbufferSurface(display, config, surfaceAttributes);
  if (surface_ == EGL_NO_SURFACE) {
    error_ = Failure("creating the pbuffer");
    return;
  }

  // EGL's current API starts as OpenGL ES, so desktop OpenGL must be bound before the context is
  // created.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    error_ = Failure("binding desktop OpenGL");
    return;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                      EGL_NONE};
  context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context_ == EGL_NO_CONTEXT) {
    error_ = Failure("creating a compatibility-profile context");
    return;
  }
  if (!MakeCurrent()) {
    error_ = Failure("making the context current");
  }
}

HeadlessGl::~HeadlessGl() {
  if (display_ == nullptr) {
    return;
  }
  // Another context that is current on this thread stays current.
  if (context_ != nullptr && eglGetCurrentContext() == context_) {
    Release();
  }
  if (context_ != nullptr) {
    eglDestroyContext(display_, context_);
  }
  if (surface_ != nullptr) {
    eglDestroySurface(display_, surface_);
  }
}

bool HeadlessGl::MakeCurrent() {
  return context_ != nullptr && eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

void HeadlessGl::Release() {
  if (display_ != nullptr) {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
}

}  // namespace corvane::gltest
