// Test programs are built on the scripted double: an engine call that needs
// the platform before a test has put its own double in place gets a fresh
// one (boxes answered No, nothing failing, no window system touched).
#include "ScriptedPlatform.h"

namespace corvane::platform {

Platform* CreateBuildPlatform() { return new testing::ScriptedPlatform(); }

}  // namespace corvane::platform
