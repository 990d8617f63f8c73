#include "sigprobe/DisplayNames.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "sigprobe/TypeTable.h"

namespace sigprobe {

namespace {

constexpr std::uintptr_t kLargestStringId = 0xFFFF;
// Texts are copied up to this many bytes, the terminating zero included.
constexpr std::size_t kLongestText = 4096;
const char kInvalidResource[] = "Invalid resource";
const char kFileName[] = "liblangpack.so";

using LangpackStringFn = const char* (*)(unsigned);

// The resource library, held from the moment this library is loaded until it is unloaded, and
// the texts copied from it.
struct ResourceLibrary {
  void* handle = nullptr;
  LangpackStringFn text = nullptr;
  std::mutex mutex;

  // Beside this library first, then by name on the normal search path. (The folder is asked for
  // explicitly: a sanitizer's interception of dlopen hides the caller's own run path.)
  ResourceLibrary() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&loadDisplayNames), &self) && self.dli_fname) {
      std::string beside = self.dli_fname;
      const std::size_t slash = beside.rfind('/');
      if (slash != std::string::npos) {
        beside.replace(slash + 1, std::string::npos, kFileName);
        handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
      }
    }
    if (!handle) handle = dlopen(kFileName, RTLD_NOW | RTLD_LOCAL);
    if (handle) text = reinterpret_cast<LangpackStringFn>(dlsym(handle, "LangpackString"));
  }
  ~ResourceLibrary() {
    freeCopies();
    if (handle) dlclose(handle);
  }
  ResourceLibrary(const ResourceLibrary&) = delete;
  ResourceLibrary& operator=(const ResourceLibrary&) = delete;

  const char* copyOf(std::uintptr_t id) const {
    const char* loaded = text ? text(static_cast<unsigned>(id)) : nullptr;
    if (!loaded) loaded = "";
    const std::size_t length = strnlen(loaded, kLongestText - 1);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return kInvalidResource;
    std::memcpy(copy, loaded, length);
    copy[length] = '\0';
    return copy;
  }

  static void freeName(DisplayName& name) {
    if (name.stringId <= kLargestStringId) return;
    if (name.text != kInvalidResource) std::free(const_cast<char*>(name.text));
    name.stringId = 0;
  }

  void freeCopies() {
    for (FolderInfo& f : gFolders) freeName(f.displayName);
    for (TypeInfo& t : gTypes) freeName(t.displayName);
  }
};

ResourceLibrary& resources() {
  static ResourceLibrary library;
  return library;
}

// Loads the resource library as soon as this library is loaded, as its users expect.
[[maybe_unused]] const bool kResourcesAttached = (resources(), true);

// One table's pass: ends at the first entry that already holds a text.
template <typename Record, int N>
void replaceNumbers(Record (&table)[N], const ResourceLibrary& library) {
  for (Record& r : table) {
    if (r.displayName.stringId > kLargestStringId) return;
    r.displayName.text = library.copyOf(r.displayName.stringId);
  }
}

}  // namespace

void loadDisplayNames() {
  ResourceLibrary& library = resources();
  std::lock_guard<std::mutex> lock(library.mutex);
  replaceNumbers(gFolders, library);
  replaceNumbers(gTypes, library);
}

}  // namespace sigprobe
