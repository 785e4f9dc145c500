// Watches on the system's threads, shared by the backends and the tests'
// scripted double: what Platform::WatchCurrentThread and its companions do.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

namespace corvane::platform {

Handle WatchCurrentSystemThread();
bool HasSystemThreadEnded(Handle watch);
void CloseSystemThreadWatch(Handle watch);
void SleepSystemThread(std::uint32_t milliseconds);

// Has the calling thread, when it ends, call action(context) before any
// watch sees it ended (replacing what an earlier call set; null: nothing).
// The copy of the thread in a forked child calls nothing: what the action
// would touch (the GL, the X connection) is the parent's. For the SDL
// backend (Linux).
#if !defined(_WIN32)
void CallAtSystemThreadEnd(void (*action)(void*), void* context);
#endif

}  // namespace corvane::platform
