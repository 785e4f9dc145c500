// Test programs are built on the scripted double: an engine call that needs
// the platform before a test has put its own double in place gets this one
// (boxes answered No, nothing failing, no window system touched). It lives as
// long as the program, so a test that replaces it leaks nothing.
#include "ScriptedPlatform.h"

namespace corvane::platform {

Platform* CreateBuildPlatform() {
  static testing::ScriptedPlatform platform;
  return &platform;
}

}  // namespace corvane::platform
