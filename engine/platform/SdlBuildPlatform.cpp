// The library built on SDL2 runs on the SDL2 backend.
#include "platform/Platform.h"

namespace corvane::platform {

Platform* CreateBuildPlatform() { return CreateSdlPlatform(); }

}  // namespace corvane::platform
