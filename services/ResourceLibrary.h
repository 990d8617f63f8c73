#pragma once
// The resource library that holds every numbered user-visible text. The program loads it once at
// start; every lookup by number goes to it. A number it does not hold gives an empty text, which
// callers show unchanged.
#include <cstdint>
#include <string>

#include "platform/DynamicLibrary.h"

namespace bravik {

inline constexpr const char* kResourceLibraryName = "liblangpack.so";
// Shown (caption "Bravik") when the library cannot be loaded; the program then ends.
inline constexpr const char* kResourceLibraryMissing = "Error: langpack.dll not found.";

class ResourceLibrary {
 public:
  // Loads the library; false when it is missing or does not export the expected interface.
  bool load(const std::string& fileName = kResourceLibraryName);
  // Start-up step: loads the library or, when it is missing, tells the user through the
  // Prompter seam. Returns false when the program must end.
  bool loadOrExplain(const std::string& fileName = kResourceLibraryName);
  void unload();
  bool loaded() const { return lookup_ != nullptr; }
  std::string text(std::uint32_t id) const;

 private:
  platform::DynamicLibrary library_;
  const char* (*lookup_)(unsigned) = nullptr;
};

// The program's resource library (process-wide, loaded by start-up).
ResourceLibrary& resources();
// Shorthand for resources().text(id).
std::string resourceText(std::uint32_t id);

}  // namespace bravik
