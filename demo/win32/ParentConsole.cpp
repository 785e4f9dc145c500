#include "ParentConsole.h"

#include <windows.h>

#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace cv01 {
namespace {

// Whether `handle` leads somewhere: a console, file, pipe or device. A
// windowed program started from a console without redirection has none, or
// handles copied from its starter that mean nothing in this process.
bool Leads(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void Reopen(std::FILE* stream, DWORD which) {
  if (std::freopen("CONOUT$", "w", stream) == nullptr) {
    return;
  }
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

// The pipes that MSYS2 and Cygwin terminals (mintty) give their programs.
bool IsShellTerminalPipe(HANDLE handle) {
  constexpr DWORD kNameBytes = 1024;
  alignas(FILE_NAME_INFO) unsigned char buffer[sizeof(FILE_NAME_INFO) + kNameBytes] = {};
  auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer);
  if (!GetFileInformationByHandleEx(handle, FileNameInfo, info, sizeof buffer)) {
    return false;
  }
  const std::wstring name(info->FileName, info->FileNameLength / sizeof(WCHAR));
  const bool shell = name.find(L"msys-") != std::wstring::npos || name.find(L"cygwin-") != std::wstring::npos;
  return shell && name.find(L"-pty") != std::wstring::npos;
}

}  // namespace

void UseParentConsole() {
  // Looked at before attaching: attaching may change what the process's
  // standard handles say.
  const bool haveOutput = Leads(GetStdHandle(STD_OUTPUT_HANDLE));
  const bool haveError = Leads(GetStdHandle(STD_ERROR_HANDLE));
  if (haveOutput && haveError) {
    return;
  }
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
    return;  // started from Explorer, or from a program without a console
  }
  if (!haveOutput) {
    Reopen(stdout, STD_OUTPUT_HANDLE);
  }
  if (!haveError) {
    Reopen(stderr, STD_ERROR_HANDLE);
  }
}

bool StandardErrorIsTerminal() {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
  if (!Leads(handle)) {
    return false;
  }
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: {
      DWORD mode = 0;
      return GetConsoleMode(handle, &mode) != FALSE;  // NUL is a character device too
    }
    case FILE_TYPE_PIPE: return IsShellTerminalPipe(handle);
    default: return false;
  }
}

}  // namespace cv01
