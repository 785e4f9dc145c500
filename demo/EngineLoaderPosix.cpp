// Finding the engine's functions on Linux: the library is opened with
// dlopen by its plain file name, the functions looked up with dlsym.
#include "EngineBinding.h"

#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace cv01 {
namespace {

// The folders that a plain file name is looked for in, in the loader's order
// (LD_LIBRARY_PATH, the program's run path with $ORIGIN filled in, the
// system's folders), and the loader's cache.
std::string SearchedFolders() {
  void* self = dlopen(nullptr, RTLD_NOW);
  Dl_serinfo size{};
  if (self == nullptr || dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0) {
    return "the system's library search";
  }
  std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
  auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
  if (dlinfo(self, RTLD_DI_SERINFOSIZE, info) != 0 || dlinfo(self, RTLD_DI_SERINFO, info) != 0) {
    return "the system's library search";
  }
  std::string folders;
  for (unsigned i = 0; i < info->dls_cnt; ++i) {
    folders += std::string(info->dls_serpath[i].dls_name) + ", ";
  }
  return folders + "and the ldconfig cache";
}

}  // namespace

void* EngineBinding::Resolve(const char* function) {
  if (library_ == nullptr) {
    // A plain file name makes dlopen search LD_LIBRARY_PATH, the program's
    // run path and the system's directories, in that order.
    library_ = dlopen(libraryFile_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
      const char* loaderReport = dlerror();
      const std::string reason = loaderReport != nullptr ? loaderReport : "the library cannot be loaded";
      ThrowLoadError(function, reason, SearchedFolders(),
                     "set LD_LIBRARY_PATH to the folder that holds " + libraryFile_);
    }
  }
  dlerror();  // clear an earlier report so that the one below is this lookup's
  void* address = dlsym(library_, function);
  if (address == nullptr) {
    const char* lookupReport = dlerror();
    const std::string reason = lookupReport != nullptr ? lookupReport : "the library lacks the function";
    // Name the file that was loaded: another program's library of that name
    // may have been found first.
    std::string loaded = libraryFile_;
    struct link_map* map = nullptr;
    if (dlinfo(library_, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
        map->l_name[0] != '\0') {
      loaded = map->l_name;
    }
    ThrowCallError(function, loaded, reason);
  }
  return address;
}

}  // namespace cv01
