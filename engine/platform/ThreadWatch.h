// Watches on the system's threads, shared by the backends and the tests'
// scripted double: what Platform::WatchCurrentThread and its companions do.
#pragma once

#include "platform/Platform.h"

namespace corvane::platform {

Handle WatchCurrentSystemThread();
bool HasSystemThreadEnded(Handle watch);
void CloseSystemThreadWatch(Handle watch);

}  // namespace corvane::platform
