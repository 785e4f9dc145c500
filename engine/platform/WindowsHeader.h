// windows.h for the Win32 backend and its tests. windows.h maps many names
// to their A or W variants with macros; the contract's method names are the
// plain ones, so those macros are taken back. Include the contract first:
// windows.h also defines its message and key names as macros (with the same
// values as the contract's constants).
#pragma once

#include <windows.h>

#undef MessageBox
#undef GetModuleHandle
#undef LoadIcon
#undef LoadCursor
#undef RegisterClass
#undef UnregisterClass
#undef CreateWindowEx
#undef DefWindowProc
#undef PeekMessage
#undef DispatchMessage
#undef ChangeDisplaySettings
