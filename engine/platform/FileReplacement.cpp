/*
 * Open settles what the target path names, then creates a uniquely named file in the same folder
 * and hands out a stream on it; Commit flushes, closes and renames it over the target. The member
 * temporary_ carries ownership between the calls: while it holds a name, the destructor deletes
 * that file, so a failed Commit or an abandoned write needs no cleanup by the caller. Windows and
 * POSIX have separate target checks and creation loops but share the naming scheme and the closing
 * steps of Commit.
 */
#include "platform/FileReplacement.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include "platform/WindowsHeader.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane::platform {

namespace {

// Numbers the new files of this process.
std::atomic<unsigned> gNextFile{0};

// The folder part of `path`, with its last separator ("" for a bare name).
std::string FolderOf(const std::string& path) {
#if defined(_WIN32)
  const std::size_t end = path.find_last_of("/\\:");
#else
  const std::size_t end = path.rfind('/');
#endif
  // The separator stays, so a name can be appended directly: "out/log.txt" gives "out/", and
  // "/log.txt" gives "/".
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// A name of its own in the folder, short whatever the file's name is (so
// that a name near the system's longest still has room beside it).
std::string NewFileName(const std::string& folder, unsigned long process) {
  // The process number keeps concurrent processes apart and the atomic counter keeps threads
  // apart. Each call uses up a number, so a retry gets a different name: process 4711 tries
  // ".corvane-4711-0.tmp", then ".corvane-4711-1.tmp".
  return folder + ".corvane-" + std::to_string(process) + "-" + std::to_string(gNextFile.fetch_add(1)) + ".tmp";
}

#if defined(_WIN32)

std::string WindowsProblem(DWORD error) {
  char text[256] = "";
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      text, sizeof text, nullptr);
  std::string problem(text, length);
  // System messages end in a full stop and a line break, which would break up the caller's
  // sentence. When FormatMessageA finds no text, length is 0 and the number is reported instead.
  while (!problem.empty() && (problem.back() == '\n' || problem.back() == '\r' || problem.back() == '.')) {
    problem.pop_back();
  }
  return problem.empty() ? "error " + std::to_string(static_cast<unsigned long>(error)) : problem;
}

// True when the path names a regular file or nothing; else false, with what it names.
bool CheckTarget(const char* path, std::string& problem) {
  // Access 0 asks only for attributes. The reparse flag opens a link itself instead of its target,
  // and backup semantics are needed to open a folder at all.
  const HANDLE found = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (found == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return true;  // a new name
    problem = WindowsProblem(error);
    return false;
  }
  const DWORD type = GetFileType(found);
  BY_HANDLE_FILE_INFORMATION information = {};
  const bool known = GetFileInformationByHandle(found, &information) != 0;
  CloseHandle(found);
  const char* kind = nullptr;
  if (type == FILE_TYPE_CHAR) {
    kind = "a device";
  } else if (type == FILE_TYPE_PIPE) {
    kind = "a pipe";
  } else if (type != FILE_TYPE_DISK || !known) {
    kind = "not a regular file";
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    kind = "a symbolic link";
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    kind = "a folder";
  }
  if (kind == nullptr) return true;
  problem = std::string("it is ") + kind + ", not a regular file";
  return false;
}

#else

const char* KindOf(mode_t mode) {
  // Can only match because Open uses lstat; stat would follow the link and report its target.
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

#endif

}  // namespace

FileReplacement::~FileReplacement() {
  // Closed before the removal, since Windows opens the file without sharing and would refuse to
  // delete it while open.
  if (stream_ != nullptr) std::fclose(stream_);
  if (!temporary_.empty()) std::remove(temporary_.c_str());
}

bool FileReplacement::Open(const char* path, std::string& problem) {
  path_ = path;
  const std::string folder = FolderOf(path_);
#if defined(_WIN32)
  if (!CheckTarget(path, problem)) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = NewFileName(folder, GetCurrentProcessId());
    const HANDLE file =
        CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      problem = WindowsProblem(error);
      return false;
    }
    temporary_ = name;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    stream_ = descriptor != -1 ? _fdopen(descriptor, "wb") : nullptr;
    if (stream_ == nullptr) {
      problem = std::strerror(errno);
      // Once _open_osfhandle succeeds, the descriptor owns the handle, so exactly one of the two
      // is closed.
      if (descriptor != -1) {
        _close(descriptor);
      } else {
        CloseHandle(file);
      }
      return false;
    }
    return true;
  }
  problem = "no new file name free in the folder";
  return false;
#else
  struct stat found = {};
  const bool exists = lstat(path, &found) == 0;
  // ENOENT also covers a missing folder; the open below then fails and reports it.
  if (!exists && errno != ENOENT) {
    problem = std::strerror(errno);
    return false;
  }
  if (exists && !S_ISREG(found.st_mode)) {
    problem = std::string("it is ") + KindOf(found.st_mode) + ", not a regular file";
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = NewFileName(folder, static_cast<unsigned long>(getpid()));
    // O_EXCL makes creation fail on any existing name, a symbolic link included, so a leftover
    // file is skipped, not overwritten.
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      problem = std::strerror(errno);
      return false;
    }
    temporary_ = name;
    // The replaced file's permissions go on with its name.
    if (exists) static_cast<void>(fchmod(descriptor, found.st_mode & 07777));
    stream_ = fdopen(descriptor, "wb");
    if (stream_ == nullptr) {
      problem = std::strerror(errno);
      close(descriptor);
      return false;
    }
    return true;
  }
  problem = "no new file name free in the folder";
  return false;
#endif
}

bool FileReplacement::Commit(std::string& problem) {
  if (stream_ == nullptr) {
    problem = "the file is not open";
    return false;
  }
  // ferror also catches an earlier write that failed, which a successful final flush would hide.
  // errno is saved at once because fclose may change it.
  const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
  const int writeError = errno;
  const bool closed = std::fclose(stream_) == 0;
  const int closeError = errno;
  // fclose ends the stream even when it fails, so the pointer is dropped before any return to keep
  // the destructor from closing it twice.
  stream_ = nullptr;
  if (!written || !closed) {
    problem = std::strerror(written ? closeError : writeError);
    return false;
  }
#if defined(_WIN32)
  if (MoveFileExA(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    problem = WindowsProblem(GetLastError());
    return false;
  }
#else
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    problem = std::strerror(errno);
    return false;
  }
#endif
  // The name now belongs to the target, so the destructor has nothing left to remove.
  temporary_.clear();
  return true;
}

}  // namespace corvane::platform
