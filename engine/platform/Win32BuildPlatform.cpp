// The library built for Windows runs on the Win32 backend.
#include "platform/Platform.h"

namespace corvane::platform {

Platform* CreateBuildPlatform() { return CreateWin32Platform(); }

}  // namespace corvane::platform
