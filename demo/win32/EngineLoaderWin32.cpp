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

// A folder the system names through `get` (GetSystemDirectoryA and the like).
template <typename Get>
std::string Folder(Get get) {
  char path[MAX_PATH + 1] = {};
  const UINT length = get(path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string("?");
}

// The full path of a loaded module (nullptr: the program).
std::string ModulePath(HMODULE module) {
  char path[4096] = {};
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The folders of the standard search for a DLL named without a path, in the
// system's order.
std::string SearchedFolders(const std::string& programFolder) {
  return programFolder + " (the program's folder), " +
         Folder([](char* path, UINT size) { return GetSystemDirectoryA(path, size); }) + ", " +
         Folder([](char* path, UINT size) { return GetWindowsDirectoryA(path, size); }) + ", " +
         Folder([](char* path, UINT size) { return static_cast<UINT>(GetCurrentDirectoryA(size, path)); }) +
         " (the current folder) and the folders in PATH";
}

}  // namespace

void* EngineBinding::Resolve(const char* function) {
  if (library_ == nullptr) {
    HMODULE module = LoadLibraryA(libraryFile_.c_str());
    if (module == nullptr) {
      const DWORD code = GetLastError();
      const std::string program = ModulePath(nullptr);
      const std::string folder = FolderOf(program);
      const std::string programName = program.substr(program.find_last_of("\\/") + 1);
      const std::string beside = folder + "\\" + libraryFile_;
      const bool present = GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES;
      const char* bits = sizeof(void*) == 8 ? "64-bit" : "32-bit";
      ThrowLoadError(function, "the library cannot be loaded (" + SystemMessage(code) + ")", SearchedFolders(folder),
                     present ? beside + " is there but does not load: a DLL that it needs is missing, or it is not a " +
                                   bits + " DLL like " + programName
                             : "put " + libraryFile_ + " in " + folder + ", beside " + programName);
    }
    library_ = reinterpret_cast<void*>(module);
  }
  FARPROC address = GetProcAddress(static_cast<HMODULE>(library_), function);
  if (address == nullptr) {
    // Name the file that was loaded: another program's DLL of that name may
    // have been found first.
    const std::string loaded = ModulePath(static_cast<HMODULE>(library_));
    ThrowCallError(function, loaded.empty() ? libraryFile_ : loaded, "the library lacks the function");
  }
  void* bits = nullptr;
  static_assert(sizeof(bits) == sizeof(address));
  std::memcpy(&bits, &address, sizeof(bits));
  return bits;
}

}  // namespace cv01
