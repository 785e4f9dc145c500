#include "ParentConsole.h"

#include <windows.h>

#include <fcntl.h>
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

// Points `stream` (standard output or error, descriptor `number`) at the
// console: the console's handle becomes the descriptor. A windowed program's
// streams may have no descriptor at all (and then freopen refuses them), so
// such a stream is given its number back.
void Reopen(std::FILE* stream, int number, DWORD which) {
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) {
    return;
  }
  const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_TEXT);
  if (opened < 0) {
    CloseHandle(console);
    return;
  }
  const bool moved = _dup2(opened, number) == 0;
  _close(opened);
  if (!moved) {
    return;
  }
  if (_fileno(stream) < 0) {
    stream->_file = number;
    stream->_flag = _IOWRT;
  }
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(number)));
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
  // Refused as "access denied" when this process has a console already
  // (a system may hand a windowed program its starter's): that one is used.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
    return;  // started from Explorer, or from a program without a console
  }
  if (!haveOutput) {
    Reopen(stdout, 1, STD_OUTPUT_HANDLE);
  }
  if (!haveError) {
    Reopen(stderr, 2, STD_ERROR_HANDLE);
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
