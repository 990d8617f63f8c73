#pragma once
// A shared library loaded by name: first from the folder of the running program, then through
// the system's usual search. Unloaded when the object goes away.
#include <string>

namespace bravik::platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  ~DynamicLibrary();

  // Loads `fileName` (a bare file name such as "liblangpack.so", or a path). Returns false and
  // keeps the reason in error() when it cannot be loaded.
  bool load(const std::string& fileName);
  void unload();
  bool loaded() const { return handle_ != nullptr; }
  // The address of an exported symbol, or nullptr.
  void* symbol(const char* name) const;
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// The folder that holds the running program, without a trailing slash; empty when unknown.
std::string programDirectory();

}  // namespace bravik::platform
