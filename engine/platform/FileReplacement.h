// Writing a file whole or not at all. What is written goes to a new file in
// the same folder, which then takes the file's name in one step: a reader
// of that name sees the old file or the new one, never a part of either,
// and a write that fails leaves the old file as it was. An existing regular
// file of that name is replaced; a name that holds anything else (a
// symbolic link, a folder, a FIFO, a device, a socket) is refused, so that
// nothing is written through it and nothing waits on it. Linux and Windows
// (where the rename over an existing file is MoveFileEx's).
#pragma once

#include <cstdio>
#include <string>

namespace corvane::platform {

class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Removes the new file unless it has taken the name.
  ~FileReplacement();

  // Checks what `path` names now and opens the new file beside it; false,
  // with `problem` saying why, when the path is not a new name or a regular
  // file, or the folder takes no new file.
  bool Open(const char* path, std::string& problem);
  // The new file, open for writing (binary) after Open.
  std::FILE* Stream() const { return stream_; }
  // Closes the new file and gives it the path's name; false, with
  // `problem`, when it could not be written whole or renamed (the new file
  // is removed, the old one left as it was).
  bool Commit(std::string& problem);

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};

}  // namespace corvane::platform
