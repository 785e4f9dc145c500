// Finding the engine's functions on Windows: LoadLibraryA on the DLL's file
// name (the system's DLL search, the program's folder first), then
// GetProcAddress.
#include "EngineBinding.h"

#include <windows.h>

#include <cstring>

namespace cv01 {
namespace {

// The system's text for an error code, without its trailing line break.
std::string SystemMessage(DWORD code) {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : message;
}

[[noreturn]] void ThrowCallError(const char* function, const std::string& libraryFile, const std::string& why) {
  throw EngineCallError(function, "cannot call " + std::string(function) + " from " + libraryFile + ": " + why);
}

}  // namespace

void* EngineBinding::Resolve(const char* function) {
  if (library_ == nullptr) {
    HMODULE module = LoadLibraryA(libraryFile_.c_str());
    if (module == nullptr) {
      ThrowCallError(function, libraryFile_, "the library cannot be loaded (" + SystemMessage(GetLastError()) + ")");
    }
    library_ = reinterpret_cast<void*>(module);
  }
  FARPROC address = GetProcAddress(static_cast<HMODULE>(library_), function);
  if (address == nullptr) {
    ThrowCallError(function, libraryFile_, "the library lacks the function");
  }
  void* bits = nullptr;
  static_assert(sizeof(bits) == sizeof(address));
  std::memcpy(&bits, &address, sizeof(bits));
  return bits;
}

}  // namespace cv01
