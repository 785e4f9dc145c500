// Placeholder until the SDL2 backend lands.
#include "interface/Platform.h"
namespace corvane::platform {
Platform* CreateSdlPlatform() { return nullptr; }
}  // namespace corvane::platform
