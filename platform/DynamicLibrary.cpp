/*
 * Wraps dlopen handles in a move-only owner that closes its library on destruction or reload,
 * preferring a copy beside the running program.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <utility>

namespace bravik::platform {

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

// Unloads the library this object held before taking over the other's, so no handle leaks.
DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    unload();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

DynamicLibrary::~DynamicLibrary() { unload(); }

bool DynamicLibrary::load(const std::string& fileName) {
  unload();
  error_.clear();
  if (fileName.find('/') == std::string::npos) {
    const std::string beside = programDirectory();
    if (!beside.empty()) handle_ = dlopen((beside + "/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  // RTLD_NOW makes unresolved symbols fail here rather than at first call; RTLD_LOCAL keeps the
  // library's symbols out of lookups made for other libraries.
  if (!handle_) handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : "cannot load " + fileName;
  }
  return handle_ != nullptr;
}

void DynamicLibrary::unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* DynamicLibrary::symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

std::string programDirectory() {
  char path[4096];
  // readlink adds no terminator, hence the length-based string; "/opt/app/prog" yields "/opt/app".
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return {};
  std::string exe(path, static_cast<std::size_t>(n));
  const auto slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

}  // namespace bravik::platform
